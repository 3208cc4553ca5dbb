#pragma once

#include "backend/backend_channel.h"
#include "backend/backend_endpoint.h"
#include "backend/backend_error_codes.h"
#include "backend/call_options.h"
#include "backend/client_identity.h"
#include "backend/client_device_identity.h"
#include "backend/secure_value_store.h"
#include "backend/user_manager_calls.h"
#include "backend/version_gate.h"
#include "core/async.h"
#include "core/single_flight.h"

#include "usermanager.pb.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavin {

// The backend facade and holder of the session (access token, refresh token,
// user id): opens the per-call channels, writes the headers of every call,
// runs authorised calls with one shared token refresh and one retry, and
// wraps every UserManager call. One class; its members live in:
//   backend_api.cpp             the facade: channels, call headers, call options
//   backend_session.cpp         the session: tokens in secure storage, the shared
//                               refresh, the answers that end a session
//   client_device_identity.cpp  the device identity sent with sign-ins
//   user_manager_calls.cpp      the UserManager calls (free ones in user_manager_calls.h)
// A session generation, moved by clearSession and by a stored sign-in, keeps a
// late refresh or keychain read from reviving or overwriting the session.
class BackendApi {
public:
    // The process-wide instance, for the build's endpoint and secure storage.
    static BackendApi &instance();

    explicit BackendApi(BackendEndpoint endpoint = defaultBackendEndpoint(),
                        std::shared_ptr<SecureValueStore> store = defaultSecureValueStore());
    BackendApi(const BackendApi &) = delete;
    BackendApi &operator=(const BackendApi &) = delete;

    const BackendEndpoint &endpoint() const { return m_endpoint; }
    ClientIdentityProvider &clientIdentityProvider() { return m_identityProvider; }

    // A new channel to the backend for one operation; the caller shuts it down.
    QCoro::Task<std::shared_ptr<BackendChannel>> openChannel() const;

    // The nine x-tavin-* client headers (the method path is not used).
    QCoro::Task<> writeClientMetadata(CallMetadata &metadata, QString methodPath);
    // "authorization: Bearer <token>" when the session holds a non-empty access
    // token; a missing or empty one is read from secure storage first.
    QCoro::Task<> writeBearerMetadata(CallMetadata &metadata, QString methodPath);

    std::vector<MetadataProvider> clientMetadataProviders();
    // The Bearer provider first, then the client metadata provider.
    std::vector<MetadataProvider> authorizedMetadataProviders();
    CallOptions clientMetadataCallOptions(std::chrono::milliseconds deadline);
    CallOptions authorizedCallOptions(std::chrono::milliseconds deadline);

    const std::optional<QString> &accessToken() const { return m_accessToken; }
    void setAccessToken(std::optional<QString> token) { m_accessToken = std::move(token); }
    const std::optional<QString> &refreshToken() const { return m_refreshToken; }
    const std::optional<QString> &userId() const { return m_userId; }
    QCoro::Task<std::optional<QString>> readStoredAccessToken();
    QCoro::Task<std::optional<QString>> readStoredRefreshToken();
    QCoro::Task<std::optional<QString>> readStoredUserId();

    // ---- Session (backend_session.cpp) ----

    // Fills each session field that holds nothing (none) from secure storage.
    // An empty text counts as held.
    QCoro::Task<> ensureTokensLoaded();
    // Forgets the session and deletes its stored values. Leaves a running
    // refresh alone: its late answer is dropped.
    QCoro::Task<> clearSession();
    // After a successful sign-in, device-limit or Telegram-exchange answer:
    // takes its tokens (an empty refresh token or user id keeps the held one)
    // and stores them.
    QCoro::Task<> storeAuthResponseTokens(const usermanager::AuthenticateResponse &response);

    // Bumped whenever the session is replaced (sign-in) or cleared, so a
    // refresh or keychain read that finishes later never overwrites it.
    quint64 sessionGeneration() const { return m_sessionGeneration; }

    // Runs one call with the Bearer token and the client metadata through the
    // version gate. On UNAUTHENTICATED it awaits the shared refresh and, when
    // that gave new tokens, repeats the call once with options built anew.
    template <typename Response>
    QCoro::Task<Response> runAuthorized(std::chrono::milliseconds deadline,
                                        std::function<QCoro::Task<Response>(CallOptions)> call);

    // The token refresh every refused call shares: joins the running one or
    // starts a new one.
    QCoro::Task<bool> refreshSingleFlight(std::chrono::milliseconds deadline);
    // One RefreshToken call; true when a new access token was received.
    QCoro::Task<bool> refreshTokens(std::chrono::milliseconds deadline);
    bool isRefreshInFlight() const { return m_refresh.running(); }

    // The status message, trimmed and lower-cased, is one of the texts by
    // which the backend says the refresh token or the device is gone.
    static bool isFatalRefreshError(const GrpcStatusError &error);
    // The trimmed code (case-sensitive) says the device is no longer valid.
    static bool isRevokedDeviceCode(const QString &code);

    // ---- Device identity (client_device_identity.cpp) ----

    QCoro::Task<ClientDeviceIdentity> loadDeviceIdentity();
    // A copy of the request with clientDeviceId, clientDeviceName "Linux PC"
    // and clientPlatform of this device.
    QCoro::Task<usermanager::AuthenticateRequest> withClientDevice(usermanager::AuthenticateRequest request);

    // ---- UserManager calls (user_manager_calls.cpp) ----
    // Each opens its own channel and shuts it down, also on failure; answers
    // are returned as received, whatever their `success` says.

    QCoro::Task<std::shared_ptr<BackendChannel>> openUserManagerConnection();

    // The three calls that store the tokens of a successful answer ask
    // `keepTokens` first (none = keep): a caller whose sign-in was overtaken
    // says no, so a late answer never replaces the winner's session.
    using KeepTokens = std::function<bool()>;
    QCoro::Task<usermanager::AuthenticateResponse> authenticate(usermanager::AuthenticateRequest request,
                                                                KeepTokens keepTokens = {});
    QCoro::Task<usermanager::AuthenticateResponse> resolveDeviceLimit(QString deviceLimitTicket, QString removeDeviceId,
                                                                      KeepTokens keepTokens = {});
    QCoro::Task<usermanager::AuthenticateResponse>
    exchangeTelegramAuthChallenge(QString challengeId, QString challengeSecret, KeepTokens keepTokens = {});
    QCoro::Task<usermanager::CreateTelegramAuthChallengeResponse> createTelegramAuthChallenge();
    QCoro::Task<usermanager::GetTelegramAuthChallengeResponse> getTelegramAuthChallenge(QString challengeId,
                                                                                        QString challengeSecret);
    QCoro::Task<usermanager::CancelTelegramAuthChallengeResponse> cancelTelegramAuthChallenge(QString challengeId,
                                                                                              QString challengeSecret);
    QCoro::Task<usermanager::RequestEmailCodeResponse> requestEmailCode(QString email);

    QCoro::Task<usermanager::GetClientVersionPolicyResponse> getClientVersionPolicy(QString locale);

    QCoro::Task<usermanager::CancelExtraDeviceSeatResponse> cancelExtraDeviceSeat(QString seatId);
    QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse> claimChannelSubscriptionReward();
    QCoro::Task<usermanager::ConfirmAccountEmailLinkResponse> confirmAccountEmailLink(QString email, QString code);
    QCoro::Task<usermanager::CreateBugReportResponse> createBugReport(usermanager::CreateBugReportRequest request);
    QCoro::Task<usermanager::CreateSupportTelegramLinkResponse> createSupportTelegramLink();
    QCoro::Task<usermanager::GetAutoRenewStatusResponse> getAutoRenewStatus();
    QCoro::Task<usermanager::GetChannelSubscriptionRewardStatusResponse> getChannelSubscriptionRewardStatus();
    QCoro::Task<usermanager::GetDiagnosticProbeManifestResponse> getDiagnosticProbeManifest();
    QCoro::Task<usermanager::GetMeResponse> getMe();
    QCoro::Task<usermanager::GetReferralInfoResponse> getReferralInfo();
    QCoro::Task<usermanager::GetSelfInfoResponse> getSelfInfo();
    QCoro::Task<usermanager::GetTrafficAutoTopUpStatusResponse> getTrafficAutoTopUpStatus();
    QCoro::Task<usermanager::LinkTelegramAccountResponse> linkTelegramAccount(QString challengeId,
                                                                              QString challengeSecret);
    QCoro::Task<usermanager::ListAccountDevicesResponse> listAccountDevices();
    QCoro::Task<usermanager::ListSubscriptionsResponse> listSubscriptions();
    QCoro::Task<usermanager::PurchaseExtraDeviceSeatResponse> purchaseExtraDeviceSeat(QString idempotencyKey);
    QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse>
    purchaseSubscriptionWithBalance(QString subscriptionId, QString idempotencyKey);
    QCoro::Task<usermanager::RemoveAccountDeviceResponse> removeAccountDevice(QString deviceId);
    QCoro::Task<usermanager::RequestAccountEmailLinkCodeResponse> requestAccountEmailLinkCode(QString email);
    QCoro::Task<usermanager::SearchServiceRoutingCatalogResponse> searchServiceRoutingCatalog(quint32 page,
                                                                                              QString query);
    QCoro::Task<usermanager::SetAccountLoginPasswordResponse> setAccountLoginPassword(QString login, QString password);
    QCoro::Task<usermanager::SetAutoRenewResponse> setAutoRenew(bool enabled);
    QCoro::Task<usermanager::SetTrafficAutoTopUpResponse> setTrafficAutoTopUp(bool enabled);
    QCoro::Task<usermanager::UploadDiagnosticReportResponse>
    uploadDiagnosticReport(usermanager::UploadDiagnosticReportRequest request);

private:
    // (user_manager_calls.cpp) An authorised UserManager call on its own channel; the request is built
    // anew for each attempt.
    template <typename Response, typename Request>
    QCoro::Task<Response> userManagerAuthorized(const char *method, std::chrono::milliseconds deadline,
                                                std::function<Request()> buildRequest);
    // A sign-in call: client metadata only, 10 s, through the version gate.
    template <typename Response, typename Request>
    QCoro::Task<Response> runWithClientMetadata(std::shared_ptr<BackendChannel> channel, const char *method,
                                                Request request);

    QCoro::Task<bool> applyRefreshResponse(usermanager::RefreshTokenResponse response, quint64 generation);
    QCoro::Task<> writeSession(std::optional<QString> accessToken, std::optional<QString> userId,
                               std::optional<QString> refreshToken, quint64 generation);

    BackendEndpoint m_endpoint;
    std::shared_ptr<SecureValueStore> m_store;
    ClientIdentityProvider m_identityProvider;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_userId;
    quint64 m_sessionGeneration = 0;
    SingleFlight<bool> m_refresh;
};

template <typename Response>
QCoro::Task<Response> BackendApi::runAuthorized(std::chrono::milliseconds deadline,
                                                std::function<QCoro::Task<Response>(CallOptions)> call)
{
    co_await ensureTokensLoaded();
    // Options are built at the start of each attempt, so a retry sends the new token.
    // (Named: g++ 12 destroys a lambda written inside a co_await operand twice.)
    const std::function<QCoro::Task<Response>()> attempt = [&]() { return call(authorizedCallOptions(deadline)); };

    Outcome<Response> first = co_await outcomeOf(runWithVersionGate<Response>(attempt));
    if (!first.failure || !isUnauthenticatedError(first.failure))
        co_return first.take();

    if (!co_await refreshSingleFlight(deadline))
        co_return first.take();

    const quint64 generation = m_sessionGeneration;
    Outcome<Response> second = co_await outcomeOf(runWithVersionGate<Response>(attempt));
    if (!second.failure)
        co_return second.take();
    bool fatal = false;
    try {
        std::rethrow_exception(second.failure);
    } catch (const GrpcStatusError &status) {
        fatal = isFatalRefreshError(status);
    } catch (...) {
    }
    // A fatal answer to the old session must not sign out a newer one.
    if (fatal && generation == m_sessionGeneration)
        co_await clearSession();
    co_return second.take();
}

} // namespace tavin
