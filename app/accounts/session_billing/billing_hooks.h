#pragma once

// Where the billing core plugs into the session: the payment controller's
// reset and account load. Every member may be empty; an empty one does
// nothing.

#include <QCoroTask>

#include <functional>

namespace tavin {

struct BillingHooks {
    // PaymentController.reset.
    std::function<void()> resetPayments;
    // PaymentController.loadAccount (the session's paymentAccountLoader).
    std::function<QCoro::Task<>()> paymentAccountLoader;
};

} // namespace tavin
