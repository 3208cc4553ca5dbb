/*
 * Connects a payment controller to a scripted server and builds the replies a payment sheet test
 * needs. Calls go from the controller through the repository and the gateway to the server, which
 * uses the fallbacks set at construction unless a test queues something else.
 */
#pragma once

// The payment sheet tests' peer: the real payment controller over the local
// TLS test server, and the answers the sheet's deposits get.

#include "common/session_test_support.h"
#include "billing/gateway_answers.h"

#include "billing/payments/payment_controller.h"

#include "accounts/session_billing/subscription_plan.h"
#include "backend/payment_gateway_service.h"
#include "settings/appearance_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace tavin::test {

using namespace paymentgateway;

ScriptedAnswer deposit(const char *url, const char *qr = "")
{
    InitDepositResponse response;
    response.set_deposit_id("d-1");
    response.set_payment_url(url);
    response.set_qr_code(qr);
    return ok(response);
}

// A refusal inside a reply that arrives normally, unlike a failed call.
ScriptedAnswer refused(const char *message)
{
    InitDepositResponse response;
    response.set_success(false);
    response.set_message(message);
    return ScriptedAnswer::reply(response);
}

// The strings are copied into the message, so the pointers need to last only for the call.
PaymentMethodInfo methodInfo(const char *kind, std::vector<const char *> currencies, bool active = true,
                             const char *name = "")
{
    PaymentMethodInfo info;
    info.set_provider("p");
    info.set_kind(kind);
    info.set_display_name(name);
    for (const char *c : currencies)
        info.add_currencies(c);
    info.set_active(active);
    return info;
}

SubscriptionPlan planOf(std::int64_t price)
{
    SubscriptionPlan plan;
    plan.id = "plan-m1";
    plan.name = "Monthly";
    plan.price = price;
    return plan;
}

struct PaymentPeer {
    PaymentPeer()
    {
        // The locale is a global setting, so it is fixed here before a test compares texts.
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        server.setFallback(kAccount, ok(GetMyAccountResponse()));
        server.setFallback(kDeposits, ok(ListMyDepositsResponse()));
        server.setFallback(kMethods, ok(ListPaymentMethodsResponse()));
    }

    // The queued list serves this one load; a later load gets the empty fallback again.
    void offer(std::vector<PaymentMethodInfo> methods)
    {
        ListPaymentMethodsResponse response;
        for (auto &m : methods)
            *response.add_methods() = m;
        server.enqueue(kMethods, ok(response));
        runSync(controller.loadPaymentMethods());
    }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    PaymentGatewayService gateway{api};
    quint64 session = 1;
    // Reads session at each call, so a test can change the number to act as another session. The
    // lambda keeps this, so the peer must stay where it was built.
    PaymentController controller{std::make_shared<GatewayPaymentRepository>(gateway), [this] { return session; }};
};

} // namespace tavin::test
