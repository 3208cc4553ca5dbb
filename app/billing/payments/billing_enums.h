#pragma once

#include <QObject>
#include <QString>

namespace tavin {

class BillingEnums {
    Q_GADGET
public:
    // The state of the deposit the user is making.
    enum class PaymentFlowState { idle, submitting, awaitingPayment, success, insufficientFunds, error };
    Q_ENUM(PaymentFlowState)
};

using PaymentFlowState = BillingEnums::PaymentFlowState;

// The value's name as written in the enumeration ("awaitingPayment").
QString paymentFlowStateName(PaymentFlowState state);

} // namespace tavin
