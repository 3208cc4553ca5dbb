#pragma once

#include <QString>

#include <optional>

namespace tavin {

// A decimal number read exactly from its text: an optional sign, ASCII digits
// with an optional fractional part ("5.", ".5") and an optional exponent.
// Nothing is computed in binary floating point, and the work is linear in the
// text: a large exponent only moves the decimal point.
class DecimalNumber {
public:
    // The text as it stands (no trimming, no decimal comma); none when it is
    // not such a number ("", "1.2.3", "Infinity", "NaN", non-ASCII digits).
    static std::optional<DecimalNumber> read(const QString &text);

    bool isZero() const { return m_digits.isEmpty(); }
    // Below zero (a negative zero is not).
    bool isNegative() const { return m_negative && !isZero(); }
    DecimalNumber abs() const;

    enum class Rounding { towardZero, halfAwayFromZero };
    // Plain notation with "." and exactly two decimals, "-" before a negative
    // value, never "-0.00". None when the integer part has more than 30 digits.
    std::optional<QString> toFixed2(Rounding rounding) const;

private:
    DecimalNumber() = default;

    bool m_negative = false;
    // The significant digits without leading or trailing zeros; empty for zero.
    QString m_digits;
    // The place of the decimal point counted from the first digit of m_digits
    // (it may lie far before or after them).
    qint64 m_point = 0;
};

} // namespace tavin
