#pragma once

// The account page's services over a signed-in session of the TLS test
// server, for its window tests: plans and the client snapshot answered, the
// payment controller and the security section's clocks.

#include "billing/billing_harness.h"

#include "billing/account/account_screen_state.h"

#include "common/stepping_monotonic_clock.h"

namespace tavin::test {

struct AccountPageRig {
    // Signed in and checked, before the window loads.
    void signIn()
    {
        h.server().setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(false)));
        h.session.signInToAuthorized();
        runSync(h.controller().refreshSession());
    }

    // The page's loads end before the server goes.
    void settle()
    {
        runSync(h.payments.loadAccount());
        runSync(h.payments.loadPaymentMethods());
    }

    AccountScreenServices accountServices(UiHost *ui)
    {
        AccountScreenServices s{&h.controller(), &h.payments, ui, {}, {}};
        s.security = AccountSecurityServices{&h.session.api, &monotonic, &h.session.clock};
        return s;
    }

    BillingHarness h;
    SteppingMonotonicClock monotonic;
};

} // namespace tavin::test
