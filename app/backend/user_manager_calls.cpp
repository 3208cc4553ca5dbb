// The UserManager wrappers of BackendApi: one channel per call, the call
// options of the call's kind, the channel shut down whatever happens.

#include "backend/user_manager_calls.h"

#include "backend/backend_api.h"

#include "backend/request_builders.h"

namespace tavin {

using namespace std::chrono_literals;
using namespace usermanager;

namespace {
std::string utf8(const QString &text) { return text.toStdString(); }

// Gives userManagerAuthorized a builder for calls without arguments. The lambda captures nothing,
// so it can be kept and run at any later time.
template <typename Request>
std::function<Request()> emptyRequest()
{
    return [] { return Request(); };
}
} // namespace

// Forms the full gRPC method path: "GetMe" becomes "/usermanager.UserManager/GetMe". The name must
// match the service definition exactly, since nothing checks it at compile time.
QString userManagerMethodPath(const char *method)
{
    return QStringLiteral("/usermanager.UserManager/") + QLatin1String(method);
}

// Callers pass the returned task to runOnConnection without awaiting it themselves, which leaves
// opening, use and shutdown of the channel in one place.
QCoro::Task<std::shared_ptr<BackendChannel>> BackendApi::openUserManagerConnection() { return openChannel(); }

// Common path of the authorised calls. runOnConnection provides the channel to body, runAuthorized
// turns the deadline into call options and invokes call, and call builds and sends the request.
// Response and Request are both named at the call sites because a lambda argument can't be used to
// deduce the result type of a std::function.
template <typename Response, typename Request>
QCoro::Task<Response> BackendApi::userManagerAuthorized(const char *method, std::chrono::milliseconds deadline,
                                                        std::function<Request()> buildRequest)
{
    const QString path = userManagerMethodPath(method);
    // A coroutine lambda reads its captures through the closure object, not from its own frame.
    // Keeping body as a named local makes the closure, and the path, deadline and buildRequest it
    // refers to, last until the task below has finished.
    auto body = [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<Response> {
        // The request is built inside call, so every invocation starts from a fresh message and
        // fresh options. Building it once outside and moving it in would leave nothing to send if
        // call were run again.
        std::function<QCoro::Task<Response>(CallOptions)> call = [&](CallOptions options) {
            return channel->unary<Response>(path, buildRequest(), std::move(options));
        };
        auto task = runAuthorized<Response>(deadline, std::move(call));
        co_return co_await std::move(task);
    };
    auto task = runOnConnection(openUserManagerConnection(), body);
    co_return co_await std::move(task);
}

// Common path of the sign-in calls, which have no authorised options to attach. Response is named
// by the caller and Request is deduced from the argument. The channel and the request are taken by
// value, so the coroutine holds its own share of the channel and its own message while it is
// suspended.
template <typename Response, typename Request>
QCoro::Task<Response> BackendApi::runWithClientMetadata(std::shared_ptr<BackendChannel> channel, const char *method,
                                                        Request request)
{
    const QString path = userManagerMethodPath(method);
    // The request is passed as an lvalue and so stays intact for a further invocation. The options
    // are also made here, which gives each invocation its own 10 seconds instead of the rest of an
    // earlier allowance.
    std::function<QCoro::Task<Response>()> call = [&]() {
        return channel->unary<Response>(path, request, clientMetadataCallOptions(std::chrono::seconds(10)));
    };
    auto task = runWithVersionGate<Response>(std::move(call));
    co_return co_await std::move(task);
}

// ---- Sign-in calls: client metadata only, 10 s, the version gate ----

QCoro::Task<AuthenticateResponse> BackendApi::authenticate(AuthenticateRequest request, KeepTokens keepTokens)
{
    // The lambda is a temporary of the co_await expression and lives until the awaited task is
    // done. Its captures by reference are valid because the parameters stay in this coroutine's
    // frame. The other methods here that use co_return with an inline lambda rely on the same
    // rule.
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<AuthenticateResponse> {
            // The caller's request lacks the device details until this step, so it is completed,
            // not the original request, that has to be sent.
            auto completed = co_await withClientDevice(request);
            auto response = co_await runWithClientMetadata<AuthenticateResponse>(channel, "Authenticate", completed);
            // An unset keepTokens means the tokens are stored. A set one is asked only after the
            // response has arrived, so it can reflect what changed during the wait, such as the
            // user giving up the sign-in. If it returns false, the response is still returned but
            // nothing is stored.
            if (!keepTokens || keepTokens())
                co_await storeAuthResponseTokens(response);
            co_return response;
        });
}

QCoro::Task<AuthenticateResponse> BackendApi::resolveDeviceLimit(QString deviceLimitTicket, QString removeDeviceId,
                                                                 KeepTokens keepTokens)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<AuthenticateResponse> {
            // The identity is loaded inside the body, after the channel is handed over, so a
            // failure here also passes through runOnConnection and its shutdown.
            const ClientDeviceIdentity device = co_await loadDeviceIdentity();
            // removeDeviceId comes from the caller and names the device to drop, while the
            // client's own id and platform come from the loaded identity. The ticket takes the
            // place of credentials, which aren't sent again.
            auto request = buildResolveDeviceLimitRequest(deviceLimitTicket, removeDeviceId, device.clientDeviceId,
                                                          device.platform);
            auto response =
                co_await runWithClientMetadata<AuthenticateResponse>(channel, "ResolveDeviceLimit", request);
            // The same rule as in authenticate: the answer can carry a new session, and keepTokens
            // decides whether it replaces what is stored.
            if (!keepTokens || keepTokens())
                co_await storeAuthResponseTokens(response);
            co_return response;
        });
}

// Turns a Telegram challenge into a session. No device identity is loaded here, because
// createTelegramAuthChallenge has already sent the device id when the challenge was made.
QCoro::Task<AuthenticateResponse>
BackendApi::exchangeTelegramAuthChallenge(QString challengeId, QString challengeSecret, KeepTokens keepTokens)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<AuthenticateResponse> {
            ExchangeTelegramAuthChallengeRequest request;
            request.set_challenge_id(utf8(challengeId));
            request.set_challenge_secret(utf8(challengeSecret));
            auto response =
                co_await runWithClientMetadata<AuthenticateResponse>(channel, "ExchangeTelegramAuthChallenge", request);
            // Only this step of the challenge sequence stores tokens; creating, polling and
            // cancelling leave the stored session alone.
            if (!keepTokens || keepTokens())
                co_await storeAuthResponseTokens(response);
            co_return response;
        });
}

// First step of Telegram sign-in. Later calls on the challenge identify it by an id and a secret,
// and both must be passed together.
QCoro::Task<CreateTelegramAuthChallengeResponse> BackendApi::createTelegramAuthChallenge()
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<CreateTelegramAuthChallengeResponse> {
            const ClientDeviceIdentity device = co_await loadDeviceIdentity();
            CreateTelegramAuthChallengeRequest request;
            request.set_device_id(utf8(device.clientDeviceId));
            request.set_inviter_user_id("");
            request.set_referral_click_id("");
            request.set_device_name(kClientDeviceName);
            // The platform and the device id above come from the same loaded identity, so they
            // describe one device, while the device name is the shared constant.
            request.set_platform(utf8(device.platform));
            co_return co_await runWithClientMetadata<CreateTelegramAuthChallengeResponse>(
                channel, "CreateTelegramAuthChallenge", request);
        });
}

namespace {
// Fills the id and secret pair for any message that has these two setters. It serves the get,
// cancel and link requests. A type without either field fails to compile when the template is
// instantiated.
template <typename Request>
Request challengeRequest(const QString &challengeId, const QString &challengeSecret)
{
    Request request;
    request.set_challenge_id(challengeId.toStdString());
    request.set_challenge_secret(challengeSecret.toStdString());
    return request;
}
} // namespace

// Asks for the state of a challenge once. There is no loop or delay here, so repeated polling is
// up to the caller, and each query opens its own channel.
QCoro::Task<GetTelegramAuthChallengeResponse> BackendApi::getTelegramAuthChallenge(QString challengeId,
                                                                                   QString challengeSecret)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<GetTelegramAuthChallengeResponse> {
            co_return co_await runWithClientMetadata<GetTelegramAuthChallengeResponse>(
                channel, "GetTelegramAuthChallenge",
                challengeRequest<GetTelegramAuthChallengeRequest>(challengeId, challengeSecret));
        });
}

// Takes the same id and secret as the query. The backend's answer is returned as it is, and no
// local state is changed.
QCoro::Task<CancelTelegramAuthChallengeResponse> BackendApi::cancelTelegramAuthChallenge(QString challengeId,
                                                                                         QString challengeSecret)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<CancelTelegramAuthChallengeResponse> {
            co_return co_await runWithClientMetadata<CancelTelegramAuthChallengeResponse>(
                channel, "CancelTelegramAuthChallenge",
                challengeRequest<CancelTelegramAuthChallengeRequest>(challengeId, challengeSecret));
        });
}

// Sends the address as typed, without trimming or checking it. This is the signed-out variant;
// requestAccountEmailLinkCode is the one for an account already signed in.
QCoro::Task<RequestEmailCodeResponse> BackendApi::requestEmailCode(QString email)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<RequestEmailCodeResponse> {
            RequestEmailCodeRequest request;
            request.set_email(utf8(email));
            co_return co_await runWithClientMetadata<RequestEmailCodeResponse>(channel, "RequestEmailCode", request);
        });
}

// ---- The version policy: no metadata, no gate, 8 s ----

QCoro::Task<GetClientVersionPolicyResponse> BackendApi::getClientVersionPolicy(QString locale)
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<GetClientVersionPolicyResponse> {
            // Loads the full client identity, not just the device part used by the sign-in calls,
            // because the policy request also needs the distribution channel and the install
            // rollout hash.
            const ClientIdentity identity = co_await m_identityProvider.load();
            auto request = buildClientVersionPolicyRequest(client_identity::buildNumber, identity.distributionChannel,
                                                           identity.installRolloutHash, locale, identity.platform);
            // Goes straight to the channel, past runWithVersionGate, so asking for the policy
            // doesn't depend on the gate. What the backend needs to know about the client travels
            // in the message body. The request can be moved because it is sent only once.
            co_return co_await channel->unary<GetClientVersionPolicyResponse>(
                userManagerMethodPath("GetClientVersionPolicy"), std::move(request), CallOptions::plain(8s));
        });
}

// ---- Authorised calls ----

QCoro::Task<CancelExtraDeviceSeatResponse> BackendApi::cancelExtraDeviceSeat(QString seatId)
{
    // Like the other methods that return userManagerAuthorized directly, this isn't a coroutine,
    // so its parameters are gone once it returns. The lambda must therefore capture by value; a
    // reference to seatId would dangle by the time the builder runs.
    return userManagerAuthorized<CancelExtraDeviceSeatResponse, CancelExtraDeviceSeatRequest>(
        "CancelExtraDeviceSeat", 10s, [seatId] {
            CancelExtraDeviceSeatRequest request;
            request.set_seat_id(utf8(seatId));
            return request;
        });
}

// Allows 15 seconds instead of the 10 used by the matching status query. The response type must be
// named because nothing in the arguments reveals it.
QCoro::Task<ClaimChannelSubscriptionRewardResponse> BackendApi::claimChannelSubscriptionReward()
{
    return userManagerAuthorized<ClaimChannelSubscriptionRewardResponse, ClaimChannelSubscriptionRewardRequest>(
        "ClaimChannelSubscriptionReward", 15s, emptyRequest<ClaimChannelSubscriptionRewardRequest>());
}

// Email and code are captured together, so a rebuilt request always pairs the code with the
// address it was entered for.
QCoro::Task<ConfirmAccountEmailLinkResponse> BackendApi::confirmAccountEmailLink(QString email, QString code)
{
    return userManagerAuthorized<ConfirmAccountEmailLinkResponse, ConfirmAccountEmailLinkRequest>(
        "ConfirmAccountEmailLink", 10s, [email, code] {
            ConfirmAccountEmailLinkRequest request;
            request.set_email(utf8(email));
            request.set_code(utf8(code));
            return request;
        });
}

QCoro::Task<CreateBugReportResponse> BackendApi::createBugReport(CreateBugReportRequest request)
{
    // The lambda returns a copy of its captured message and keeps the original, so it can be
    // called more than once. The caller fills the message beforehand, for example with
    // buildCreateBugReportRequest.
    return userManagerAuthorized<CreateBugReportResponse, CreateBugReportRequest>("CreateBugReport", 15s,
                                                                                  [request] { return request; });
}

// Written out instead of using userManagerAuthorized because the request needs the device
// identity, which has to be awaited, while a builder there is a plain synchronous function.
QCoro::Task<CreateSupportTelegramLinkResponse> BackendApi::createSupportTelegramLink()
{
    co_return co_await runOnConnection(
        openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<CreateSupportTelegramLinkResponse> {
            const ClientDeviceIdentity device = co_await loadDeviceIdentity();
            const QString path = userManagerMethodPath("CreateSupportTelegramLink");
            // The identity and the path are prepared once outside, and only the message is rebuilt
            // on each invocation. That is why moving the request into unary is fine here. The
            // deadline covers the authorised call, not the loading of the identity before it.
            co_return co_await runAuthorized<CreateSupportTelegramLinkResponse>(10s, [&](CallOptions options) {
                CreateSupportTelegramLinkRequest request;
                request.set_platform(utf8(device.platform));
                request.set_device_id(utf8(device.clientDeviceId));
                return channel->unary<CreateSupportTelegramLinkResponse>(path, std::move(request), std::move(options));
            });
        });
}

QCoro::Task<GetAutoRenewStatusResponse> BackendApi::getAutoRenewStatus()
{
    return userManagerAuthorized<GetAutoRenewStatusResponse, GetAutoRenewStatusRequest>(
        "GetAutoRenewStatus", 10s, emptyRequest<GetAutoRenewStatusRequest>());
}

QCoro::Task<GetChannelSubscriptionRewardStatusResponse> BackendApi::getChannelSubscriptionRewardStatus()
{
    return userManagerAuthorized<GetChannelSubscriptionRewardStatusResponse, GetChannelSubscriptionRewardStatusRequest>(
        "GetChannelSubscriptionRewardStatus", 10s, emptyRequest<GetChannelSubscriptionRewardStatusRequest>());
}

QCoro::Task<GetDiagnosticProbeManifestResponse> BackendApi::getDiagnosticProbeManifest()
{
    return userManagerAuthorized<GetDiagnosticProbeManifestResponse, GetDiagnosticProbeManifestRequest>(
        "GetDiagnosticProbeManifest", 10s, emptyRequest<GetDiagnosticProbeManifestRequest>());
}

// A separate RPC from getSelfInfo, with its own response type, so the two can't stand in for each
// other.
QCoro::Task<GetMeResponse> BackendApi::getMe()
{
    return userManagerAuthorized<GetMeResponse, GetMeRequest>("GetMe", 10s, emptyRequest<GetMeRequest>());
}

QCoro::Task<GetReferralInfoResponse> BackendApi::getReferralInfo()
{
    return userManagerAuthorized<GetReferralInfoResponse, GetReferralInfoRequest>(
        "GetReferralInfo", 10s, emptyRequest<GetReferralInfoRequest>());
}

QCoro::Task<GetSelfInfoResponse> BackendApi::getSelfInfo()
{
    return userManagerAuthorized<GetSelfInfoResponse, GetSelfInfoRequest>("GetSelfInfo", 10s,
                                                                          emptyRequest<GetSelfInfoRequest>());
}

QCoro::Task<GetTrafficAutoTopUpStatusResponse> BackendApi::getTrafficAutoTopUpStatus()
{
    return userManagerAuthorized<GetTrafficAutoTopUpStatusResponse, GetTrafficAutoTopUpStatusRequest>(
        "GetTrafficAutoTopUpStatus", 10s, emptyRequest<GetTrafficAutoTopUpStatusRequest>());
}

// Attaches Telegram to the account already signed in. It takes the same id and secret as
// exchangeTelegramAuthChallenge but runs as an authorised call and stores no tokens.
QCoro::Task<LinkTelegramAccountResponse> BackendApi::linkTelegramAccount(QString challengeId, QString challengeSecret)
{
    return userManagerAuthorized<LinkTelegramAccountResponse, LinkTelegramAccountRequest>(
        "LinkTelegramAccount", 10s, [challengeId, challengeSecret] {
            return challengeRequest<LinkTelegramAccountRequest>(challengeId, challengeSecret);
        });
}

QCoro::Task<ListAccountDevicesResponse> BackendApi::listAccountDevices()
{
    return userManagerAuthorized<ListAccountDevicesResponse, ListAccountDevicesRequest>(
        "ListAccountDevices", 10s, emptyRequest<ListAccountDevicesRequest>());
}

QCoro::Task<ListSubscriptionsResponse> BackendApi::listSubscriptions()
{
    return userManagerAuthorized<ListSubscriptionsResponse, ListSubscriptionsRequest>(
        "ListSubscriptions", 10s, emptyRequest<ListSubscriptionsRequest>());
}

// The caller chooses the key, and it is captured once, so a request that is rebuilt for another
// attempt carries the same key. Creating a key inside the lambda would make each attempt look like
// a new purchase.
QCoro::Task<PurchaseExtraDeviceSeatResponse> BackendApi::purchaseExtraDeviceSeat(QString idempotencyKey)
{
    return userManagerAuthorized<PurchaseExtraDeviceSeatResponse, PurchaseExtraDeviceSeatRequest>(
        "PurchaseExtraDeviceSeat", 15s, [idempotencyKey] {
            PurchaseExtraDeviceSeatRequest request;
            request.set_idempotency_key(utf8(idempotencyKey));
            return request;
        });
}

// Both values are QString, with the subscription id first. buildPurchaseTrafficPackageRequest
// takes its key first, so take care when copying a call. To repeat a purchase whose outcome is
// unknown, pass the same key again.
QCoro::Task<PurchaseSubscriptionWithBalanceResponse> BackendApi::purchaseSubscriptionWithBalance(QString subscriptionId,
                                                                                                 QString idempotencyKey)
{
    return userManagerAuthorized<PurchaseSubscriptionWithBalanceResponse, PurchaseSubscriptionWithBalanceRequest>(
        "PurchaseSubscriptionWithBalance", 15s, [subscriptionId, idempotencyKey] {
            PurchaseSubscriptionWithBalanceRequest request;
            request.set_subscription_id(utf8(subscriptionId));
            request.set_idempotency_key(utf8(idempotencyKey));
            return request;
        });
}

// Removes a device from within a session. When the device limit blocks the sign-in itself,
// resolveDeviceLimit does the job with a ticket instead.
QCoro::Task<RemoveAccountDeviceResponse> BackendApi::removeAccountDevice(QString deviceId)
{
    return userManagerAuthorized<RemoveAccountDeviceResponse, RemoveAccountDeviceRequest>(
        "RemoveAccountDevice", 10s, [deviceId] {
            RemoveAccountDeviceRequest request;
            request.set_device_id(utf8(deviceId));
            return request;
        });
}

// Starts the linking that confirmAccountEmailLink completes. The address isn't remembered here, so
// the caller has to supply it again with the code.
QCoro::Task<RequestAccountEmailLinkCodeResponse> BackendApi::requestAccountEmailLinkCode(QString email)
{
    return userManagerAuthorized<RequestAccountEmailLinkCodeResponse, RequestAccountEmailLinkCodeRequest>(
        "RequestAccountEmailLinkCode", 10s, [email] {
            RequestAccountEmailLinkCodeRequest request;
            request.set_email(utf8(email));
            return request;
        });
}

// Fetches a single page per call. To read the whole catalogue, the caller must advance page and
// keep query the same.
QCoro::Task<SearchServiceRoutingCatalogResponse> BackendApi::searchServiceRoutingCatalog(quint32 page, QString query)
{
    return userManagerAuthorized<SearchServiceRoutingCatalogResponse, SearchServiceRoutingCatalogRequest>(
        "SearchServiceRoutingCatalog", 10s,
        [page, query] { return buildSearchServiceRoutingCatalogRequest(page, query); });
}

// The login and password are copied into the lambda and stay in memory as long as the builder
// does. They are sent unchanged, with no length or character checks on this side.
QCoro::Task<SetAccountLoginPasswordResponse> BackendApi::setAccountLoginPassword(QString login, QString password)
{
    return userManagerAuthorized<SetAccountLoginPasswordResponse, SetAccountLoginPasswordRequest>(
        "SetAccountLoginPassword", 10s, [login, password] {
            SetAccountLoginPasswordRequest request;
            request.set_login(utf8(login));
            request.set_password(utf8(password));
            return request;
        });
}

// Sends the wanted state, not a toggle, so sending the request twice asks for the same result.
QCoro::Task<SetAutoRenewResponse> BackendApi::setAutoRenew(bool enabled)
{
    return userManagerAuthorized<SetAutoRenewResponse, SetAutoRenewRequest>("SetAutoRenew", 10s, [enabled] {
        SetAutoRenewRequest request;
        request.set_enabled(enabled);
        return request;
    });
}

QCoro::Task<SetTrafficAutoTopUpResponse> BackendApi::setTrafficAutoTopUp(bool enabled)
{
    return userManagerAuthorized<SetTrafficAutoTopUpResponse, SetTrafficAutoTopUpRequest>(
        "SetTrafficAutoTopUp", 10s, [enabled] {
            SetTrafficAutoTopUpRequest request;
            request.set_enabled(enabled);
            return request;
        });
}

// The report is copied when captured and again for each request built, which matters if it grows
// large. It is given 15 seconds, as createBugReport is.
QCoro::Task<UploadDiagnosticReportResponse> BackendApi::uploadDiagnosticReport(UploadDiagnosticReportRequest request)
{
    return userManagerAuthorized<UploadDiagnosticReportResponse, UploadDiagnosticReportRequest>(
        "UploadDiagnosticReport", 15s, [request] { return request; });
}

// ---- Locale only, 8 s, no gate ----

QCoro::Task<GetSupportInfoResponse> requestSupportInfo(BackendApi &api, QString locale)
{
    // A free function that uses api only to open the channel. The call avoids both runAuthorized
    // and the version gate, so it needs no session.
    co_return co_await runOnConnection(
        api.openUserManagerConnection(),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<GetSupportInfoResponse> {
            // The locale is used twice, in the message and in the call options, and both must come
            // from the same value to agree.
            co_return co_await channel->unary<GetSupportInfoResponse>(userManagerMethodPath("GetSupportInfo"),
                                                                      supportInfoRequestForLocale(locale),
                                                                      CallOptions::localeOnly(locale, 8s));
        });
}

} // namespace tavin

namespace tavin {

// Shortcut for code that has no BackendApi at hand. It goes through the shared instance, so it
// uses that object's session and settings.
QCoro::Task<usermanager::GetSelfInfoResponse> requestSelfInfo() { return BackendApi::instance().getSelfInfo(); }

// Also bound to the shared instance. Code that works with its own BackendApi should call the
// member function, or the request would go through the wrong object.
QCoro::Task<usermanager::GetDiagnosticProbeManifestResponse> requestDiagnosticProbeManifest()
{
    return BackendApi::instance().getDiagnosticProbeManifest();
}

} // namespace tavin
