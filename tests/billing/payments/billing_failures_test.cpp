// What billing screens and logs may show of a failure, a payment link or a flow state.
#include "billing/payments/billing_failures.h"

#include "backend/payment_gateway_service.h"
#include "backend/backend_error_localization.h"
#include "settings/appearance_settings.h"
#include "settings/link_launcher.h"
#include "common/run_sync.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Makes an exception pointer without a throw at the call site. The template keeps the static type
// of the argument, so code that rethrows the pointer can still catch the exact class.
template <typename E>
std::exception_ptr failureOf(E error)
{
    return std::make_exception_ptr(std::move(error));
}

TEST(BillingFailures, ShowsRefusalTextsNeverPrintedForms)
{
    // The expected texts are English, and the locale is a shared setting, so it is fixed first.
    test::runSync(AppearanceSettings::instance().setLocale(QString("en")));
    // These two exception types carry a message meant for the user. It is shown unchanged, and the
    // error code beside it is left out.
    EXPECT_EQ(
        billingFailureText(failureOf(PaymentApiException("Not enough balance on the account.", "insufficient_funds"))),
        "Not enough balance on the account.");
    EXPECT_EQ(billingFailureText(failureOf(PaymentMessageException("Could not process the payment. Try again."))),
              "Could not process the payment. Try again.");

    // Status 14 is UNAVAILABLE in gRPC. Neither that name nor the transport's own wording may
    // reach the screen; the localized payment text takes their place.
    const auto unavailable =
        failureOf(GrpcStatusError(14, QString("connections to all backends failing; last error: ...")));
    const QString text = billingFailureText(unavailable);
    EXPECT_EQ(text, localizePaymentError(unavailable));
    EXPECT_FALSE(text.contains("backends")) << text.toStdString();
    EXPECT_FALSE(text.contains("UNAVAILABLE")) << text.toStdString();
    const auto plain = failureOf(std::runtime_error("Card declined by the bank"));
    EXPECT_EQ(billingFailureText(plain), localizePaymentError(plain));
    // A null pointer is accepted too and gives the same text as the localizer.
    EXPECT_EQ(billingFailureText(nullptr), localizePaymentError(nullptr));
}

TEST(BillingFailures, LinksForLogsKeepSchemeAndHostOnly)
{
    // User, password, port, path, query and fragment are all dropped. In the tg link "invoice"
    // stands where a host would, so it stays; mailto has no host, so only the scheme is left and
    // the address is not logged.
    const std::pair<const char *, const char *> cases[] = {
        {"https://pay.example.com/checkout/abc?token=s3cret#frag", "https://pay.example.com"},
        {"https://user:pw@pay.example.com:8443/x", "https://pay.example.com"},
        {"tg://invoice?slug=secret-slug", "tg://invoice"},
        {"mailto:someone@example.com", "mailto:"},
        {"", "<unreadable link>"},
        {"not a link with spaces?token=1", "<unreadable link>"},
    };
    for (const auto &[link, shown] : cases)
        EXPECT_EQ(linkForLog(QString::fromUtf8(link)), QString::fromUtf8(shown)) << link;
}

TEST(BillingFailures, InsufficientFunds)
{
    // The code is trimmed but compared with its case, so the upper-case form below fails. The
    // message is searched without regard to case for the two words with a space, so the underscore
    // form does not match there.
    EXPECT_TRUE(isInsufficientFundsError("  insufficient_funds  ", ""));
    EXPECT_TRUE(isInsufficientFundsError("", "Payment failed: InSufficient FUNDS on balance"));
    EXPECT_FALSE(isInsufficientFundsError("INSUFFICIENT_FUNDS", ""));
    EXPECT_FALSE(isInsufficientFundsError("", "insufficient_funds"));
    EXPECT_FALSE(isInsufficientFundsError("validation_failed", "bad amount"));
}

} // namespace

#include "billing/payments/billing_enums.h"

namespace {

TEST(BillingEnums, FlowStateNamesAsTheDebugReportPrintsThem)
{
    // The names are spelled out as literals, so renaming an enumerator's printed form fails here
    // before it changes the debug report.
    const std::pair<PaymentFlowState, const char *> names[] = {
        {PaymentFlowState::idle, "idle"},
        {PaymentFlowState::submitting, "submitting"},
        {PaymentFlowState::awaitingPayment, "awaitingPayment"},
        {PaymentFlowState::success, "success"},
        {PaymentFlowState::insufficientFunds, "insufficientFunds"},
        {PaymentFlowState::error, "error"},
    };
    for (const auto &[state, name] : names)
        EXPECT_EQ(paymentFlowStateName(state), name);
}

} // namespace
