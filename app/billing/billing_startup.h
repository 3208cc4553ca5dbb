#pragma once

#include "accounts/session_billing/billing_hooks.h"

namespace tavin {

class PaymentController;

// The session's way to the payment controller: its reset and its account load.
BillingHooks billingHooksFor(PaymentController &payments);

// At start-up, before the session is restored: plugs the process-wide payment
// controller into the process-wide session, and the session's request
// generation into the payment controller.
void installBillingCore();

} // namespace tavin
