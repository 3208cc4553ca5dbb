#pragma once

// The session harness with the billing core plugged in as at start-up: the
// payment controller over the gateway of the same TLS test server.

#include "accounts/session_harness.h"
#include "billing/gateway_answers.h"

#include "billing/billing_startup.h"
#include "billing/payments/payment_controller.h"
#include "billing/payments/payment_repository.h"

#include "backend/payment_gateway_service.h"
#include "settings/appearance_settings.h"

namespace tavin::test {

struct BillingHarness {
    explicit BillingHarness(std::shared_ptr<SecureValueStore> store = signedInStore()) : session(std::move(store))
    {
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        session.controller.setBillingHooks(billingHooksFor(payments));
        paymentsAnswerAccount("100.00");
    }
    // The calls a test leaves running end while the payment controller and
    // the gateway they resume on still exist; only then do the members go.
    ~BillingHarness() { settleInFlightCalls(session.server, session.store.get()); }

    void paymentsAnswerAccount(const char *balance)
    {
        paymentgateway::GetMyAccountResponse account;
        account.set_success(true);
        account.set_balance(balance);
        session.server.setFallback(kAccount, ok(account));
    }

    SessionController &controller() { return session.controller; }
    TestBackendServer &server() { return session.server; }

    SessionHarness session;
    PaymentGatewayService gateway{session.api};
    PaymentController payments{std::make_shared<GatewayPaymentRepository>(gateway),
                               [this] { return session.controller.requestGeneration(); }};
};

} // namespace tavin::test
