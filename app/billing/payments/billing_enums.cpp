/*
 * Reads a flow state's name from Qt's meta-object data, for log lines.
 */
#include "billing/payments/billing_enums.h"

#include <QMetaEnum>

namespace tavin {

QString paymentFlowStateName(PaymentFlowState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<PaymentFlowState>().valueToKey(static_cast<int>(state)));
}

} // namespace tavin
