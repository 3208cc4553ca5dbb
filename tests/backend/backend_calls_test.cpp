// Every service call against the local TLS test server: path, metadata kind,
// deadline and request fields; the version gate on real calls; failures of
// payment answers and of the device identity.
#include "common/sample_traffic_package.h"
#include "common/session_test_support.h"

#include "backend/payment_gateway_service.h"
#include "backend/request_builders.h"
#include "backend/xray_connection_service.h"
#include "settings/appearance_settings.h"

#include <set>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Members are built in the order they are declared: the api needs the running server's endpoint
// and the store, and the three services hold on to the api. Destruction runs the other way, so the
// server goes last. Keep this order when adding a member.
struct Env {
    TestBackendServer server;
    // Holds the session that the expected values rely on: "Bearer access-1" in the header check
    // and "refresh-1" in the RefreshToken row.
    std::shared_ptr<FakeSecureValueStore> store = signedInStore();
    BackendApi api{server.endpoint(), store};
    PaymentGatewayService pay{api};
    XrayConnectionService xray{api};
    XrayServerApi servers{api};
};

// A: Bearer token and client headers; C and R: client headers only;
// P: no metadata at all; L: only "x-locale".
enum class Kind { A, C, R, P, L };

// One call and what the server must see of it. The test loop checks path, kind and deadline the
// same way for each row, so check is left for request fields and extra headers. Two rows may share
// a path, as the three InitDeposit rows do.
struct Row {
    const char *path;
    Kind kind;
    // The full timeout of the call. The loop accepts a remaining time of more than this minus 1.5
    // s and at most this, so 10 means above 8.5 s and up to 10 s.
    int deadlineSeconds;
    // Must lead to exactly one recorded call. The Env is passed by reference and has to outlive
    // the task, which holds because the loop runs the task to its end while its Env is in scope.
    std::function<QCoro::Task<>(Env &)> invoke;
    // May be nullptr when there is nothing to verify beyond path, kind and deadline; the loop
    // tests for that before calling. It returns void, which the ASSERT macros need, and a failed
    // ASSERT leaves this function without ending the loop.
    std::function<void(const RecordedCall &)> check;
};

// M cannot be deduced, so a row has to name the request message that belongs to its path.
template <typename M>
M req(const RecordedCall &call)
{
    return call.request<M>();
}

// Lets a payment row go on when the answer counts as unsuccessful, since these rows are about what
// was sent. Other exception types still leave the task and fail the test. The expansion is a whole
// try statement, so no semicolon follows it, and commas in the argument are fine as long as they
// sit inside the call's parentheses.
#define PAYMENT(call)                                                                                                  \
    try {                                                                                                              \
        co_await call;                                                                                                 \
    } catch (const PaymentApiException &) {                                                                            \
    }

// The table is built on the first call and lives to the end of the program, so the returned
// reference stays valid. A new service method needs a row here, an entry in
// allBackendMethodPaths() and a higher count at the end of the test.
const std::vector<Row> &rows()
{
    using namespace usermanager;
    // The lambdas capture nothing and get what they need from the Env parameter. A coroutine
    // lambda reaches its captures through the closure object, so a capture would tie a suspended
    // call to the lifetime of that object.
    static const std::vector<Row> table{
        // ---- UserManager ----
        {"/usermanager.UserManager/Authenticate", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> {
             // Just method and email are filled in here. The device fields checked below must
             // therefore be added by authenticate itself.
             AuthenticateRequest request;
             request.set_method(AUTH_METHOD_EMAIL_CODE);
             request.set_email("a@b.c");
             co_await e.api.authenticate(request);
         },
         [](const RecordedCall &c) {
             auto r = req<AuthenticateRequest>(c);
             EXPECT_EQ(r.email(), "a@b.c");
             // The row did not set the device id, name or platform, so these three checks prove
             // that the client completes the caller's request before sending it.
             EXPECT_EQ(r.client_device_id(), kDeviceId.toStdString());
             EXPECT_EQ(r.client_device_name(), "Linux PC");
             EXPECT_EQ(r.client_platform(), "linux");
         }},
        {"/usermanager.UserManager/CancelExtraDeviceSeat", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.cancelExtraDeviceSeat("seat-1"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<CancelExtraDeviceSeatRequest>(c).seat_id(), "seat-1"); }},
        {"/usermanager.UserManager/CancelTelegramAuthChallenge", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.cancelTelegramAuthChallenge("ch", "secret"); },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<CancelTelegramAuthChallengeRequest>(c).challenge_id(), "ch");
             EXPECT_EQ(req<CancelTelegramAuthChallengeRequest>(c).challenge_secret(), "secret");
         }},
        {"/usermanager.UserManager/ClaimChannelSubscriptionReward", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { co_await e.api.claimChannelSubscriptionReward(); }, nullptr},
        {"/usermanager.UserManager/ConfirmAccountEmailLink", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.confirmAccountEmailLink("me@x.io", "123456"); },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<ConfirmAccountEmailLinkRequest>(c).email(), "me@x.io");
             EXPECT_EQ(req<ConfirmAccountEmailLinkRequest>(c).code(), "123456");
         }},
        {"/usermanager.UserManager/CreateBugReport", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> {
             // No locale is among the arguments, and the check expects the field to be absent, not
             // present and empty.
             co_await e.api.createBugReport(
                 buildCreateBugReportRequest("t", "d", "connection", "linux", "1.0.0", "5", "{}"));
         },
         [](const RecordedCall &c) {
             auto r = req<CreateBugReportRequest>(c);
             EXPECT_EQ(r.category(), "connection");
             EXPECT_EQ(r.diagnostics_json(), "{}");
             // Presence is tested because locale() returns an empty string both for a missing
             // field and for one set to "".
             EXPECT_FALSE(r.has_locale());
         }},
        {"/usermanager.UserManager/CreateSupportTelegramLink", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.createSupportTelegramLink(); },
         [](const RecordedCall &c) {
             // The call takes no arguments, so platform and device id both come from the client
             // side. A failing device id ends this call before it is sent, as the last test shows.
             EXPECT_EQ(req<CreateSupportTelegramLinkRequest>(c).platform(), "linux");
             EXPECT_EQ(req<CreateSupportTelegramLinkRequest>(c).device_id(), kDeviceId.toStdString());
         }},
        {"/usermanager.UserManager/CreateTelegramAuthChallenge", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.createTelegramAuthChallenge(); },
         [](const RecordedCall &c) {
             auto r = req<CreateTelegramAuthChallengeRequest>(c);
             EXPECT_EQ(r.device_id(), kDeviceId.toStdString());
             // Both fields must be present and empty. Reading the value alone would not tell this
             // from a field that was never set, and the server can see the difference.
             EXPECT_TRUE(r.has_inviter_user_id() && r.inviter_user_id().empty());
             EXPECT_TRUE(r.has_referral_click_id() && r.referral_click_id().empty());
             EXPECT_EQ(r.device_name(), "Linux PC");
             EXPECT_EQ(r.platform(), "linux");
         }},
        {"/usermanager.UserManager/ExchangeTelegramAuthChallenge", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.exchangeTelegramAuthChallenge("ch", "secret"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<ExchangeTelegramAuthChallengeRequest>(c).challenge_id(), "ch"); }},
        {"/usermanager.UserManager/GetAutoRenewStatus", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getAutoRenewStatus(); }, nullptr},
        {"/usermanager.UserManager/GetChannelSubscriptionRewardStatus", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getChannelSubscriptionRewardStatus(); }, nullptr},
        {"/usermanager.UserManager/GetClientVersionPolicy", Kind::P, 8,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getClientVersionPolicy("ru"); },
         [](const RecordedCall &c) {
             // The row passes just the locale "ru"; the remaining fields are put in by the client.
             // The call has kind P, so the request body has to carry the version details that
             // other calls send as headers.
             auto r = req<GetClientVersionPolicyRequest>(c);
             EXPECT_EQ(r.app_name(), "tavin-vpn");
             EXPECT_EQ(r.platform(), "linux");
             EXPECT_EQ(r.distribution_channel(), "direct");
             EXPECT_EQ(r.version(), "1.0.0");
             EXPECT_EQ(r.build_number(), 5);
             EXPECT_EQ(r.protocol_version(), 1);
             EXPECT_EQ(r.xray_config_schema_version(), 1);
             EXPECT_EQ(r.locale(), "ru");
             EXPECT_EQ(r.install_rollout_hash(), "00112233445566778899aabbccddeeff");
             // ASSERT and not EXPECT, because the lines below read index 0 and index 17, the last
             // of 18. With a shorter list the check must stop here. Adding a capability means
             // changing this count and, if it goes at either end, the matching name.
             ASSERT_EQ(r.capabilities_size(), 18);
             EXPECT_EQ(r.capabilities(0), "client_update_policy_v1");
             EXPECT_EQ(r.capabilities(17), "dns_leak_protection_v1");
         }},
        {"/usermanager.UserManager/GetDiagnosticProbeManifest", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getDiagnosticProbeManifest(); }, nullptr},
        {"/usermanager.UserManager/GetMe", Kind::A, 10, [](Env &e) -> QCoro::Task<> { co_await e.api.getMe(); },
         nullptr},
        {"/usermanager.UserManager/GetReferralInfo", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getReferralInfo(); }, nullptr},
        {"/usermanager.UserManager/GetSelfInfo", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getSelfInfo(); }, nullptr},
        {"/usermanager.UserManager/GetSupportInfo", Kind::L, 8,
         [](Env &e) -> QCoro::Task<> { co_await requestSupportInfo(e.api, "zh"); },
         [](const RecordedCall &c) {
             // The one argument "zh" has to arrive twice, in the request field and in the
             // "x-locale" header. This is the single row of kind L, and the loop checks that no
             // other kind sends that header.
             EXPECT_EQ(req<GetSupportInfoRequest>(c).locale(), "zh");
             EXPECT_EQ(c.header("x-locale"), "zh");
         }},
        {"/usermanager.UserManager/GetTelegramAuthChallenge", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getTelegramAuthChallenge("ch", "secret"); },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<GetTelegramAuthChallengeRequest>(c).challenge_secret(), "secret");
         }},
        {"/usermanager.UserManager/GetTrafficAutoTopUpStatus", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.getTrafficAutoTopUpStatus(); }, nullptr},
        {"/usermanager.UserManager/LinkTelegramAccount", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.linkTelegramAccount("ch", "secret"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<LinkTelegramAccountRequest>(c).challenge_id(), "ch"); }},
        {"/usermanager.UserManager/ListAccountDevices", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.listAccountDevices(); }, nullptr},
        {"/usermanager.UserManager/ListSubscriptions", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.listSubscriptions(); }, nullptr},
        {"/usermanager.UserManager/PurchaseExtraDeviceSeat", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { co_await e.api.purchaseExtraDeviceSeat(" key-1 "); },
         [](const RecordedCall &c) { EXPECT_EQ(req<PurchaseExtraDeviceSeatRequest>(c).idempotency_key(), " key-1 "); }},
        {"/usermanager.UserManager/PurchaseSubscriptionWithBalance", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { co_await e.api.purchaseSubscriptionWithBalance("sub-month", "key-2"); },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<PurchaseSubscriptionWithBalanceRequest>(c).subscription_id(), "sub-month");
             EXPECT_EQ(req<PurchaseSubscriptionWithBalanceRequest>(c).idempotency_key(), "key-2");
         }},
        {"/usermanager.UserManager/RefreshToken", Kind::R, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.refreshTokens(10s); },
         [](const RecordedCall &c) {
             // The refresh token travels in the request body. For kind R the loop also requires
             // that there is no "authorization" header, so the access token is not sent along.
             EXPECT_EQ(req<RefreshTokenRequest>(c).refresh_token(), "refresh-1");
             EXPECT_EQ(req<RefreshTokenRequest>(c).client_device_id(), kDeviceId.toStdString());
         }},
        {"/usermanager.UserManager/RemoveAccountDevice", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.removeAccountDevice("dev-9"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<RemoveAccountDeviceRequest>(c).device_id(), "dev-9"); }},
        {"/usermanager.UserManager/RequestAccountEmailLinkCode", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.requestAccountEmailLinkCode("me@x.io"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<RequestAccountEmailLinkCodeRequest>(c).email(), "me@x.io"); }},
        {"/usermanager.UserManager/RequestEmailCode", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.requestEmailCode("me@x.io"); },
         [](const RecordedCall &c) { EXPECT_EQ(req<RequestEmailCodeRequest>(c).email(), "me@x.io"); }},
        {"/usermanager.UserManager/ResolveDeviceLimit", Kind::C, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.resolveDeviceLimit("ticket", "old-dev"); },
         [](const RecordedCall &c) {
             // The row gives the ticket and the device to remove. The client_ fields describe the
             // device that is making the call and are added by the client, so "old-dev" and
             // kDeviceId must not be mixed up.
             auto r = req<ResolveDeviceLimitRequest>(c);
             EXPECT_EQ(r.device_limit_ticket(), "ticket");
             EXPECT_EQ(r.remove_device_id(), "old-dev");
             EXPECT_EQ(r.client_device_id(), kDeviceId.toStdString());
             EXPECT_EQ(r.client_device_name(), "Linux PC");
             EXPECT_EQ(r.client_platform(), "linux");
         }},
        {"/usermanager.UserManager/SearchServiceRoutingCatalog", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.searchServiceRoutingCatalog(3, "tele"); },
         [](const RecordedCall &c) {
             auto r = req<SearchServiceRoutingCatalogRequest>(c);
             EXPECT_EQ(r.query(), "tele");
             // The other requests checked here send "linux" as platform. A platform value shared
             // by all requests would break this row.
             EXPECT_EQ(r.platform(), "ios");
             // An empty locale is sent as a present field, and min_confidence below is likewise
             // present with the value 0. has_ tells these apart from fields left out, such as
             // updated_since_revision.
             EXPECT_TRUE(r.has_locale() && r.locale().empty());
             EXPECT_EQ(r.page(), 3u);
             // The page size is not an argument of the call. It is fixed at 100 by the client,
             // while the page number 3 is passed through.
             EXPECT_EQ(r.page_size(), 100u);
             EXPECT_TRUE(r.has_min_confidence() && r.min_confidence() == 0);
             EXPECT_EQ(r.categories_size(), 0);
             EXPECT_FALSE(r.has_updated_since_revision());
         }},
        {"/usermanager.UserManager/SetAccountLoginPassword", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.setAccountLoginPassword("user", "pass1234"); },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<SetAccountLoginPasswordRequest>(c).login(), "user");
             EXPECT_EQ(req<SetAccountLoginPasswordRequest>(c).password(), "pass1234");
         }},
        {"/usermanager.UserManager/SetAutoRenew", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.setAutoRenew(true); },
         [](const RecordedCall &c) { EXPECT_TRUE(req<SetAutoRenewRequest>(c).enabled()); }},
        {"/usermanager.UserManager/SetTrafficAutoTopUp", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.api.setTrafficAutoTopUp(false); },
         [](const RecordedCall &c) {
             // The value false alone would prove nothing, as an unset field reads as false too.
             // Presence shows that switching off is sent explicitly.
             EXPECT_TRUE(req<SetTrafficAutoTopUpRequest>(c).has_enabled());
             EXPECT_FALSE(req<SetTrafficAutoTopUpRequest>(c).enabled());
         }},
        {"/usermanager.UserManager/UploadDiagnosticReport", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> {
             // The request is a local of the coroutine, so it lives in the coroutine frame until
             // the awaited upload has finished.
             UploadDiagnosticReportRequest request;
             request.set_schema("diag-v1");
             co_await e.api.uploadDiagnosticReport(request);
         },
         [](const RecordedCall &c) { EXPECT_EQ(req<UploadDiagnosticReportRequest>(c).schema(), "diag-v1"); }},

        // ---- PaymentGateway ----
        {"/paymentgateway.PaymentGateway/GetMyAccount", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.getMyAccount()) }, nullptr},
        {"/paymentgateway.PaymentGateway/ListPaymentMethods", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.listPaymentMethods()) },
         [](const RecordedCall &c) { EXPECT_EQ(req<paymentgateway::ListPaymentMethodsRequest>(c).channel(), ""); }},
        // Answered with success false, and still no exception.
        {"/paymentgateway.PaymentGateway/GetStatus", Kind::P, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.pay.getPaymentGatewayStatus(); }, nullptr},
        {"/paymentgateway.PaymentGateway/ListMyAccountTransactions", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.listMyAccountTransactions(25)) },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<paymentgateway::ListMyAccountTransactionsRequest>(c).limit(), 25u);
         }},
        {"/paymentgateway.PaymentGateway/ApplyPromoCode", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.applyPromoCode("PROMO", "sub-year")) },
         [](const RecordedCall &c) {
             EXPECT_EQ(req<paymentgateway::ApplyPromoCodeRequest>(c).code(), "PROMO");
             EXPECT_EQ(req<paymentgateway::ApplyPromoCodeRequest>(c).subscription_id(), "sub-year");
         }},
        {"/paymentgateway.PaymentGateway/ListMyDeposits", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.listMyDeposits()) },
         [](const RecordedCall &c) { EXPECT_EQ(req<paymentgateway::ListMyDepositsRequest>(c).page_size(), 20u); }},
        {"/paymentgateway.PaymentGateway/InitFiatDeposit", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.initFiatDeposit("500")) },
         [](const RecordedCall &c) { EXPECT_EQ(req<paymentgateway::InitFiatDepositRequest>(c).amount_rub(), "500"); }},
        {"/paymentgateway.PaymentGateway/InitCryptoDeposit", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.initCryptoDeposit("700", "TRON")) },
         [](const RecordedCall &c) { EXPECT_EQ(req<paymentgateway::InitCryptoDepositRequest>(c).network(), "TRON"); }},
        // Telegram Stars wins over a network; no subscription id means the field is absent.
        {"/paymentgateway.PaymentGateway/InitDeposit", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.initDeposit("300", "TRON", "balance", std::nullopt, true)) },
         [](const RecordedCall &c) {
             // Both a network "TRON" and the Stars flag were given. The deposit data is a oneof
             // and can hold one choice, so the case shows which of the two was taken.
             auto r = req<paymentgateway::InitDepositRequest>(c);
             EXPECT_EQ(r.deposit_data_case(), paymentgateway::InitDepositRequest::kTelegramStars);
             EXPECT_FALSE(r.has_subscription_id());
             EXPECT_EQ(r.purpose(), "balance");
             // The package headers belong to initTrafficPackageDeposit, which uses the same path.
             // An ordinary deposit must go out without them.
             EXPECT_FALSE(c.header("x-traffic-package-id"));
         }},
        {"/paymentgateway.PaymentGateway/InitDeposit", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> {
             // An empty network with the Stars flag false selects the fiat case. Here the
             // subscription id is given, so it must be present, unlike in the row above.
             PAYMENT(e.pay.initDeposit("300", "", "subscription", QString("sub-month"), false))
         },
         [](const RecordedCall &c) {
             auto r = req<paymentgateway::InitDepositRequest>(c);
             EXPECT_EQ(r.deposit_data_case(), paymentgateway::InitDepositRequest::kFiat);
             EXPECT_EQ(r.subscription_id(), "sub-month");
         }},
        {"/paymentgateway.PaymentGateway/InitDeposit", Kind::A, 15,
         [](Env &e) -> QCoro::Task<> {
             PAYMENT(e.pay.initTrafficPackageDeposit("TRON", sampleTrafficPackage(), false))
         },
         [](const RecordedCall &c) {
             // A package deposit is an InitDeposit whose amount and purpose are derived by the
             // client: the row passes just the network, the sample package and the Stars flag.
             // With that flag false, the network "TRON" leads to the crypto case.
             auto r = req<paymentgateway::InitDepositRequest>(c);
             EXPECT_EQ(r.amount_rub(), "199");
             EXPECT_EQ(r.purpose(), "traffic_package");
             EXPECT_FALSE(r.has_subscription_id());
             EXPECT_EQ(r.deposit_data_case(), paymentgateway::InitDepositRequest::kCrypto);
             EXPECT_EQ(r.crypto().network(), "TRON");
             // The package is described in headers next to the request body. The price header
             // repeats amount_rub, so both must stay at "199" together.
             EXPECT_EQ(c.header("x-traffic-package-id"), "pkg-10");
             EXPECT_EQ(c.header("x-traffic-package-price-rub"), "199");
             EXPECT_EQ(c.header("x-traffic-package-purchased-gb"), "10");
             EXPECT_EQ(c.header("x-traffic-package-gift-gb"), "2");
             // Credited is purchased plus gift: 10 + 2 = 12 GB.
             EXPECT_EQ(c.header("x-traffic-package-credited-gb"), "12");
             // A GB counts as 1024 * 1024 * 1024 bytes here: 12 * 1073741824 = 12884901888. The
             // value does not fit into 32 bits.
             EXPECT_EQ(c.header("x-traffic-package-credited-bytes"), "12884901888");
         }},
        {"/paymentgateway.PaymentGateway/GetCardBindingStatus", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { PAYMENT(e.pay.getCardBindingStatus()) }, nullptr},

        // ---- XrayManager and XrayServer ----
        {"/XrayManager/GetClientAppSnapshot", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.xray.getClientAppSnapshot(); },
         [](const RecordedCall &c) {
             auto r = req<GetClientAppSnapshotRequest>(c);
             EXPECT_TRUE(r.has_locale() && r.locale().empty());
             // Stops the check before the two indexed reads below if the list has another size.
             ASSERT_EQ(r.capabilities_size(), 2);
             EXPECT_EQ(r.capabilities(0), "route_modes_v1");
             EXPECT_EQ(r.capabilities(1), "app_snapshot_v1");
         }},
        {"/XrayManager/GenerateRouteConnectionConfig", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> {
             // A named local keeps the list alive in the coroutine frame while the call is
             // suspended. The spaces around city, display name and locale in the call are there to
             // show trimming.
             const QStringList tags{"stable", "fast"};
             co_await e.xray.requestRouteConnectionConfig("DE", "  Berlin ", XRAY_ROUTE_MODE_TAVIN_5G, " Germany ",
                                                          " ru ", tags);
         },
         [](const RecordedCall &c) {
             auto r = req<GenerateRouteConnectionConfigRequest>(c);
             // Of the text arguments, "  Berlin ", " Germany " and " ru " arrive without their
             // outer spaces. The client name is not an argument and is filled in by the client.
             EXPECT_EQ(r.country_code(), "DE");
             EXPECT_EQ(r.city(), "Berlin");
             EXPECT_EQ(r.display_name(), "Germany");
             EXPECT_EQ(r.locale(), "ru");
             EXPECT_EQ(r.mode(), XRAY_ROUTE_MODE_TAVIN_5G);
             EXPECT_EQ(r.client_name(), "tavin-app");
             // The call has no argument for an expiry, and the field must stay absent; an explicit
             // 0 would be a different request.
             EXPECT_FALSE(r.has_expires_at_unix());
             ASSERT_EQ(r.preferred_reliability_tags_size(), 2);
             EXPECT_EQ(r.preferred_reliability_tags(1), "fast");
         }},
        {"/XrayManager/PurchaseTrafficPackageWithBalance", Kind::A, 10,
         [](Env &e) -> QCoro::Task<> { co_await e.xray.purchaseTrafficPackageWithBalance(" idem ", "  pkg-10 "); },
         [](const RecordedCall &c) {
             // The package id is trimmed, from "  pkg-10 " to "pkg-10", while the idempotency key
             // keeps its spaces. The key has to reach the server exactly as the caller made it, as
             // in the PurchaseExtraDeviceSeat row.
             EXPECT_EQ(req<PurchaseTrafficPackageWithBalanceRequest>(c).package_id(), "pkg-10");
             EXPECT_EQ(req<PurchaseTrafficPackageWithBalanceRequest>(c).idempotency_key(), " idem ");
         }},
        {"/XrayServer/GetServersList", Kind::A, 8, [](Env &e) -> QCoro::Task<> { co_await e.servers.getServersList(); },
         [](const RecordedCall &c) {
             auto r = req<GetServersListRequest>(c);
             // A list without filters leaves both fields out, which differs from sending an empty
             // country or a zero mode.
             EXPECT_FALSE(r.has_country_code());
             EXPECT_FALSE(r.has_mode());
         }},
    };
    return table;
}

// The text only labels failures through SCOPED_TRACE.
const char *kindName(Kind kind)
{
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when Kind grows. The return after the switch covers values outside the enumerators.
    switch (kind) {
    case Kind::A: return "authorised";
    case Kind::C: return "client metadata";
    case Kind::R: return "refresh";
    case Kind::P: return "plain";
    case Kind::L: return "locale";
    }
    return "?";
}

} // namespace

// Runs each row against its own server and checks the recorded call, then compares the paths seen
// with the client's own list. That last step makes a method without a row fail the test.
TEST(BackendCalls, EveryMethodWithItsPathKindDeadlineAndRequest)
{
    std::set<std::string> covered;
    for (const auto &row : rows()) {
        SCOPED_TRACE(std::string(row.path) + " " + kindName(row.kind));
        // A new Env per row keeps earlier calls out of the record, so exactly one call may be
        // found below.
        Env e;
        runSync(row.invoke(e));
        const auto calls = e.server.calls();
        // Ends the whole test on failure, as calls[0] would not be the row's call or would not
        // exist. Later rows are then not run.
        ASSERT_EQ(calls.size(), 1u);
        const auto &call = calls[0];
        // Takes the path the server saw, not the one in the row, so the final comparison rests on
        // real traffic. Being a set, it counts the three InitDeposit rows once: 50 rows give 48
        // paths.
        covered.insert(call.path);
        EXPECT_EQ(call.path, row.path);

        const auto tavinHeaders = call.headerNamesWithPrefix("x-tavin-");
        const bool clientHeaders = row.kind == Kind::A || row.kind == Kind::C || row.kind == Kind::R;
        // The nine "x-tavin-" headers come as a full set or not at all. A new client header
        // changes this number for kinds A, C and R.
        EXPECT_EQ(tavinHeaders.size(), clientHeaders ? 9u : 0u);
        // Comparing optionals also covers the negative case: for kinds C, R, P and L the header
        // must be missing, not just different.
        EXPECT_EQ(call.header("authorization"),
                  row.kind == Kind::A ? std::optional<std::string>("Bearer access-1") : std::nullopt);
        EXPECT_EQ(call.header("x-locale").has_value(), row.kind == Kind::L);
        if (row.kind == Kind::P || row.kind == Kind::L) {
            // Beyond "x-locale", only names that belong to the gRPC transport may appear. The
            // rfind with position 0 tests for the prefix "grpc-". For kind P, "x-locale" is
            // already ruled out by the check above.
            for (const auto &[name, value] : call.metadata)
                EXPECT_TRUE(name == "x-locale" || name.rfind("grpc-", 0) == 0 || name == "user-agent" || name == "te"
                            || name == "content-type")
                    << name;
        }

        // This is the time left when the server got the call, so it is a little shorter than the
        // client's timeout.
        const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(call.deadline - call.receivedAt);
        EXPECT_LE(deadline, std::chrono::seconds(row.deadlineSeconds));
        // The 1.5 s margin allows for connecting and a slow machine, yet keeps the timeouts in use
        // apart: 8 s gives 6.5 to 8, 10 s gives 8.5 to 10, and 15 s gives 13.5 to 15.
        EXPECT_GT(deadline, std::chrono::seconds(row.deadlineSeconds) - 1500ms);
        if (row.check)
            row.check(call);
        // The Env is still alive here, so the connection must close after the call and not merely
        // when the api is destroyed. Closing takes a moment on the server side, hence the wait.
        EXPECT_TRUE(runSync(eventually([&] { return e.server.establishedClientConnections() == 0; })));
    }
    const auto all = allBackendMethodPaths();
    // Pins the size of the list itself, so that removing a method together with its row does not
    // go unnoticed.
    EXPECT_EQ(all.size(), 48u);
    // Equality works both ways: a listed path without a row fails, and so does a called path that
    // is not listed.
    EXPECT_EQ(covered, std::set<std::string>(all.begin(), all.end()));
}

namespace {

struct GateRecorder {
    std::vector<std::pair<QString, QString>> calls;
};
// The hook is a plain function without state, so it finds the current test's recorder through this
// pointer. It is null outside BackendCallsGate tests, and recordGate uses it without a check.
GateRecorder *g_gate = nullptr;

// The strings are taken by value because the coroutine suspends before it stores them; references
// could be dangling by then.
QCoro::Task<> recordGate(QString code, QString message)
{
    // If the client started the hook without awaiting it, the entry would be written about 1 ms
    // after the caller had its result, and gateCallsOnResult would count one too few.
    co_await delay(1ms); // the hook is awaited, not just called
    g_gate->calls.emplace_back(code, message);
}

// The number of hook calls at the moment the caller gets its result.
template <typename T>
QCoro::Task<size_t> gateCallsOnResult(QCoro::Task<T> call)
{
    // Failed calls are as welcome as answered ones, since the gate may be reached by either way.
    // What matters is the count at the moment the call ends.
    try {
        co_await std::move(call);
    } catch (...) {
    }
    // Read without another suspension in between, so a hook that is still running cannot slip in.
    // The count is the total for the test, which is why the expected values go 1, 2, 3.
    co_return g_gate->calls.size();
}

class BackendCallsGate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer is set before the hook is installed and cleared after the hook is removed,
        // so the hook cannot be called through the client while the pointer is null.
        g_gate = &recorder;
        setVersionGateHook(recordGate);
    }
    void TearDown() override
    {
        // The hook is set globally and would otherwise stay active for later tests, pointing at a
        // recorder that no longer exists.
        setVersionGateHook({});
        g_gate = nullptr;
    }
    // GoogleTest creates a new fixture object for each test, so the list starts empty every time.
    GateRecorder recorder;
};

} // namespace

// Covers three ways a gate code can arrive: in the error_code of an answer, as the message of a
// failed gRPC status, and inside the message text of an answer without a code.
TEST_F(BackendCallsGate, VersionGateCodesReachTheHookBeforeTheCaller)
{
    Env e;
    usermanager::GetMeResponse me;
    me.set_success(false);
    me.set_error_code("client_update_required");
    me.set_message("Update");
    e.server.enqueue("/usermanager.UserManager/GetMe", ScriptedAnswer::reply(me));
    EXPECT_EQ(runSync(gateCallsOnResult(e.api.getMe())), 1u);
    EXPECT_EQ(recorder.calls.back(), std::make_pair(QString("client_update_required"), QString("Update")));

    // The call fails with an exception here, and the hook must still have finished before the
    // caller sees it. The status message is what the hook gets as its code.
    e.server.enqueue("/usermanager.UserManager/RequestEmailCode",
                     ScriptedAnswer::fail(grpc::StatusCode::FAILED_PRECONDITION, "client_capability_disabled"));
    EXPECT_EQ(runSync(gateCallsOnResult(e.api.requestEmailCode("a@b.c"))), 2u);
    EXPECT_EQ(recorder.calls.back().first, "client_capability_disabled");

    PurchaseTrafficPackageWithBalanceResponse purchase;
    // No error code is set, so the code is found in the message, in upper case and with text after
    // it. The hook then gets an empty code and the message unchanged.
    purchase.set_message("CLIENT_VERSION_BLOCKED build");
    e.server.enqueue("/XrayManager/PurchaseTrafficPackageWithBalance", ScriptedAnswer::reply(purchase));
    EXPECT_EQ(runSync(gateCallsOnResult(e.xray.purchaseTrafficPackageWithBalance("k", "p"))), 3u);
    EXPECT_EQ(recorder.calls.back(), std::make_pair(QString(""), QString("CLIENT_VERSION_BLOCKED build")));

    // An ordinary failure code does not reach the hook.
    usermanager::ListSubscriptionsResponse subscriptions;
    subscriptions.set_error_code("insufficient_funds");
    e.server.enqueue("/usermanager.UserManager/ListSubscriptions", ScriptedAnswer::reply(subscriptions));
    // runSync passes exceptions on, so this line also shows that the unsuccessful answer is
    // returned normally. The count staying at 3 proves that the hook was not called.
    runSync(e.api.listSubscriptions());
    EXPECT_EQ(recorder.calls.size(), 3u);
}

// Uses codes that trigger the hook in the test above and expects it to stay silent for these four
// calls. Moving one of them onto the gated path would fail the last check.
TEST_F(BackendCallsGate, PolicyStatusRefreshAndSupportCallsPassNoGate)
{
    Env e;
    usermanager::GetClientVersionPolicyResponse policy;
    policy.set_reason_code("client_version_blocked");
    e.server.enqueue("/usermanager.UserManager/GetClientVersionPolicy",
                     ScriptedAnswer::fail(grpc::StatusCode::FAILED_PRECONDITION, "client_version_blocked"));
    // 9 is the number of FAILED_PRECONDITION in gRPC. The caller gets the plain status, and the
    // hook is left out.
    EXPECT_EQ(statusOf(e.api.getClientVersionPolicy("")), 9);
    usermanager::RefreshTokenResponse refresh;
    refresh.set_error_code("client_update_required");
    e.server.enqueue("/usermanager.UserManager/RefreshToken", ScriptedAnswer::reply(refresh));
    // An answer with an error code makes the refresh report failure through its result, not
    // through an exception.
    EXPECT_FALSE(runSync(e.api.refreshTokens(10s)));
    usermanager::GetSupportInfoResponse support;
    support.set_error_code("client_update_required");
    e.server.enqueue("/usermanager.UserManager/GetSupportInfo", ScriptedAnswer::reply(support));
    runSync(requestSupportInfo(e.api, "en"));
    paymentgateway::PaymentGatewayStatusResponse status;
    status.set_error_code("client_update_required");
    e.server.enqueue("/paymentgateway.PaymentGateway/GetStatus", ScriptedAnswer::reply(status));
    runSync(e.pay.getPaymentGatewayStatus());
    EXPECT_TRUE(recorder.calls.empty());
}

// Shows how an answer with success false becomes a PaymentApiException: errorCode() keeps what the
// server sent, while message() is a text in the user's language.
TEST(BackendCallsPayment, UnsuccessfulAnswersRaiseTheLocalisedPaymentError)
{
    // The expected messages below are the English ones, so the locale has to be set before the
    // first failing call.
    runSync(AppearanceSettings::instance().setLocale(QString("en")));
    Env e;
    paymentgateway::InitDepositResponse deposit;
    deposit.set_success(false);
    deposit.set_error_code("insufficient_funds");
    e.server.enqueue("/paymentgateway.PaymentGateway/InitDeposit", ScriptedAnswer::reply(deposit));
    try {
        runSync(e.pay.initDeposit("100", "", "balance", std::nullopt, false));
        // FAIL records the failure and returns from the test. It is reached only if the call did
        // not throw.
        FAIL() << "no PaymentApiException";
    } catch (const PaymentApiException &error) {
        EXPECT_EQ(error.errorCode(), "insufficient_funds");
        // The answer held a code and no message, so this text was chosen on the client from
        // "insufficient_funds".
        EXPECT_EQ(error.message(), "Not enough balance on the account.");
    }
    paymentgateway::ListMyDepositsResponse deposits;
    deposits.set_success(false);
    // This time there is a message and no code. The text is recognised and replaced by the
    // localised one, and errorCode() stays empty.
    deposits.set_message("deposit not found");
    e.server.enqueue("/paymentgateway.PaymentGateway/ListMyDeposits", ScriptedAnswer::reply(deposits));
    try {
        runSync(e.pay.listMyDeposits());
        FAIL() << "no PaymentApiException";
    } catch (const PaymentApiException &error) {
        EXPECT_EQ(error.errorCode(), "");
        EXPECT_EQ(error.message(), "Payment was not found.");
    }
    paymentgateway::GetMyAccountResponse account;
    // Must be set explicitly: an unset bool reads as false and would raise the exception checked
    // above.
    account.set_success(true);
    account.set_balance("120.50");
    e.server.enqueue("/paymentgateway.PaymentGateway/GetMyAccount", ScriptedAnswer::reply(account));
    EXPECT_EQ(runSync(e.pay.getMyAccount()).balance(), "120.50");
    EXPECT_TRUE(runSync(eventually([&] { return e.server.establishedClientConnections() == 0; })));
}

namespace {
// Fails every access to the device id; everything else goes to the wrapped store.
class BrokenDeviceIdStore : public FakeSecureValueStore {
public:
    // Contains no co_await or co_return, so it is an ordinary function that hands on the base
    // class task. The exception is thrown at the call itself and not when the task is awaited; a
    // coroutine that calls and awaits it in one expression sees no difference.
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        // Has to match the key under which the device id is looked up. With another key nothing
        // would throw, and the test below would fail at its EXPECT_THROW lines.
        if (key == "account_device_client_id")
            throw AppException("keyring locked");
        return FakeSecureValueStore::read(key, migrate);
    }
};
} // namespace

TEST(BackendCallsDevice, ADeviceIdentityFailureEndsTheCallBeforeAnyRpc)
{
    TestBackendServer server;
    auto store = std::make_shared<BrokenDeviceIdStore>();
    // Copies a complete signed-in session, so a missing token cannot be the cause of the failure.
    // The device id read is the one thing that differs from a working store.
    store->values = signedInStore()->values;
    BackendApi api(server.endpoint(), store);
    // One call that needs a Bearer token and one that sends client headers only, so both kinds are
    // shown to stop at the device id.
    EXPECT_THROW(runSync(api.createSupportTelegramLink()), AppException);
    EXPECT_THROW(runSync(api.createTelegramAuthChallenge()), AppException);
    // Both calls must fail before anything is sent, rather than go out with an empty or made-up
    // device id.
    EXPECT_TRUE(server.calls().empty());
    EXPECT_TRUE(runSync(eventually([&] { return server.establishedClientConnections() == 0; })));
}
