/*
 * Maps an accent name to its palette colour; "card" and unknown names both get the card colour.
 */
#include "billing/payment_sheet_texts_qml.h"

namespace tavin {

QColor PaymentPalette::accent(const QString &name)
{
    if (name == QLatin1String("balance"))
        return balance();
    if (name == QLatin1String("crypto"))
        return crypto();
    if (name == QLatin1String("stars"))
        return stars();
    return card();
}

} // namespace tavin
