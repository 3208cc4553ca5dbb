/*
 * Connects the session and the payment controller through callbacks: the session can reset
 * payments and load the account, and the payment controller can ask for the session's current
 * request generation.
 */
#include "billing/billing_startup.h"

#include "billing/payments/payment_controller.h"

#include "accounts/session/session_controller.h"

namespace tavin {

BillingHooks billingHooksFor(PaymentController &payments)
{
    BillingHooks hooks;
    // Captured by reference, so the payment controller has to outlive the hooks.
    hooks.resetPayments = [&payments] { payments.reset(); };
    hooks.paymentAccountLoader = [&payments] { return payments.loadAccount(); };
    return hooks;
}

void installBillingCore()
{
    SessionController &session = SessionController::instance();
    PaymentController &payments = PaymentController::instance();
    session.setBillingHooks(billingHooksFor(payments));
    payments.setSessionGeneration([&session] { return session.requestGeneration(); });
}

} // namespace tavin
