/*
 * Parses a decimal text into a sign, significant digits and a point position, and prints it with
 * two decimals, working on digit text throughout. read() strips the outer zeros and counts the
 * point from the first kept digit, so "12.5" becomes "125" with point 2. toFixed2() relies on that
 * form: the first digit of a non-zero number is never 0.
 */
#include "billing/payments/decimal_number.h"

#include <QRegularExpression>

#include <algorithm>

namespace tavin {

namespace {

// Beyond this the point lies so far out that only "zero" or "too large" can follow.
constexpr qint64 kPointLimit = qint64(1) << 40;
constexpr qint64 kMaxIntegerDigits = 30;

// Expects an optional sign and ASCII digits, as the pattern in read() ensures. Capping at every
// digit keeps value * 10 far inside 64 bits however long the exponent is.
qint64 readExponent(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 value = 0;
    for (QChar c : text) {
        value = std::min(value * 10 + (c.unicode() - u'0'), kPointLimit);
    }
    return negative ? -value : value;
}

} // namespace

std::optional<DecimalNumber> DecimalNumber::read(const QString &text)
{
    // \z matches only at the very end, whereas $ would also accept a trailing line break.
    static const QRegularExpression pattern(
        QStringLiteral("\\A([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?\\z"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringView integerDigits = match.capturedView(2);
    const QStringView fractionDigits = match.capturedView(3);
    // The pattern lets both digit groups be absent, so "-", "." and "e5" match it and are refused
    // here.
    if (integerDigits.isEmpty() && fractionDigits.isEmpty())
        return std::nullopt;

    DecimalNumber number;
    number.m_negative = match.capturedView(1) == u"-";
    QString digits = integerDigits.toString() + fractionDigits.toString();
    qint64 point = integerDigits.size();
    if (match.capturedLength(4) > 0)
        point += readExponent(match.capturedView(4));

    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits.at(firstSignificant) == u'0')
        ++firstSignificant;
    if (firstSignificant == digits.size())
        return number; // zero
    // A non-zero digit is known to exist here, so the loop stops before the front of the text.
    qsizetype last = digits.size();
    while (digits.at(last - 1) == u'0')
        --last;
    number.m_digits = digits.mid(firstSignificant, last - firstSignificant);
    // Each stripped leading zero moves the point left: "0.05" has digits "005" and point 1, and
    // becomes "5" with point -1.
    number.m_point = std::clamp(point - firstSignificant, -kPointLimit, kPointLimit);
    return number;
}

DecimalNumber DecimalNumber::abs() const
{
    DecimalNumber copy = *this;
    copy.m_negative = false;
    return copy;
}

std::optional<QString> DecimalNumber::toFixed2(Rounding rounding) const
{
    // The magnitude in hundredths as a digit text: the digits up to the second
    // decimal, zero-padded (bounded: at most 30 integer digits).
    if (isZero())
        return QStringLiteral("0.00");
    // Checked before the padding below, which would otherwise append zeros up to a huge exponent.
    if (m_point > kMaxIntegerDigits)
        return std::nullopt;
    // For "12.345" the point is 2, so four digits are kept, "1234"; the next digit, 5, decides the
    // rounding and may give 12.35.
    const qint64 kept = m_point + 2; // digits of m_digits that lie before the third decimal
    QString hundredths;
    bool roundUp = false;
    if (kept <= 0) {
        // With kept at 0 the first digit is the third decimal, so 0.005 can still round up to
        // 0.01; below 0 the value is too small to round up.
        roundUp = rounding == Rounding::halfAwayFromZero && kept == 0 && m_digits.at(0) >= u'5';
    } else {
        hundredths = m_digits.left(kept);
        hundredths += QString(kept - hundredths.size(), u'0');
        roundUp = rounding == Rounding::halfAwayFromZero && kept < m_digits.size() && m_digits.at(kept) >= u'5';
    }
    if (roundUp) {
        // Carries through trailing nines: 9.995 keeps "999", which turns into "000" and then
        // "1000", printed as 10.00.
        qsizetype i = hundredths.size() - 1;
        while (i >= 0 && hundredths.at(i) == u'9')
            hundredths[i--] = u'0';
        if (i >= 0)
            hundredths[i] = QChar(hundredths.at(i).unicode() + 1);
        else
            hundredths.prepend(u'1');
    }
    // Checked again because a carry can add a digit, as with thirty nines before the point.
    if (hundredths.size() > kMaxIntegerDigits + 2)
        return std::nullopt;
    // Nothing is left above the third decimal. Returning before the sign is added keeps -0.001
    // from printing as "-0.00".
    if (hundredths.isEmpty())
        return QStringLiteral("0.00");
    // Leaves at least one digit before the point: "5" becomes "005" and prints as 0.05.
    if (hundredths.size() < 3)
        hundredths = QString(3 - hundredths.size(), u'0') + hundredths;
    const QString sign = m_negative ? QStringLiteral("-") : QString();
    return sign + hundredths.left(hundredths.size() - 2) + u'.' + hundredths.right(2);
}

} // namespace tavin
