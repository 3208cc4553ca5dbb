/*
 * Turns amount texts into the machine form and the display form. formatRubles() builds on
 * normalizeMoneyAmount(), whose result has a point and two decimals even for unreadable input, so
 * it can split the text without further checks.
 */
#include "billing/payments/money_formats.h"

#include "billing/payments/decimal_number.h"

namespace tavin {

QString normalizeMoneyAmount(const QString &text)
{
    QString candidate = text.trimmed();
    candidate.replace(u',', u'.');
    const auto number = DecimalNumber::read(candidate);
    if (!number)
        return QStringLiteral("0.00");
    return number->toFixed2(DecimalNumber::Rounding::towardZero).value_or(QStringLiteral("0.00"));
}

QString formatRubles(const QString &text)
{
    const QString normalized = normalizeMoneyAmount(text);
    const qsizetype point = normalized.indexOf(u'.');
    QStringView integerPart = QStringView(normalized).left(point);
    QString grouped;
    // The sign is set aside so that it is not counted as a digit when grouping.
    if (integerPart.startsWith(u'-')) {
        grouped += u'-';
        integerPart = integerPart.mid(1);
    }
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        grouped += integerPart.at(i);
        // A space follows a digit when a non-zero multiple of three digits is still to come: in
        // "1234" three follow the 1, giving "1 234".
        const qsizetype following = integerPart.size() - i - 1;
        if (following > 0 && following % 3 == 0)
            grouped += u' ';
    }
    return grouped + u',' + normalized.mid(point + 1);
}

} // namespace tavin
