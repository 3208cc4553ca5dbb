#pragma once

// The one owner of the signed-in session as the screens see it: the status
// the authentication gate follows and the account values (subscription,
// profile, devices, quota, plans, servers). Every sign-in ends here; the
// checks decide whether stored tokens still make a session with an active
// subscription and when the application must sign out.
//
// Overlapping operations are resolved by the request generation: the latest
// sign-in, restore or sign-out wins, and every check drops its result after
// a wait once the generation has moved on.
//
// One class in six files, all in this folder; each section below names the
// file that defines it:
//   session_controller.cpp          state and notifiers, sign-in, sign-out,
//                                   plans and devices, the device limit, Telegram
//   session_checks.cpp              restore, the full and background checks,
//                                   the merge of the snapshot and profile answers
//   session_reauth.cpp              re-authentication: notes the generation
//                                   without moving it, so an answer after a
//                                   sign-out or another sign-in stores no token
//   session_controller_sso.cpp      Apple and Google
//   session_controller_billing.cpp  purchases from the balance, auto renewal and
//                                   auto top-up, extra seats, the channel bonus,
//                                   referral information
//
// Sign-ins hand BackendApi a keep-tokens check (the request generation is
// unchanged), so an overtaken answer never stores its tokens; a sign-out's
// keyring and preference deletes are one SharedResult the next sign-in awaits.

#include "accounts/session/auth_repository.h"
#include "accounts/session_billing/billing_hooks.h"
#include "accounts/session/client_app_snapshot_repository.h"
#include "accounts/session/device_registration_service.h"
#include "accounts/device_limit/pending_device_limit.h"
#include "accounts/session/session_enums.h"
#include "accounts/session/session_identity_store.h"
#include "accounts/sign_in/sign_in_requests.h"
#include "accounts/sign_in/sso_sign_in.h"
#include "accounts/session_billing/subscription_plan.h"
#include "accounts/telegram/telegram_auth_challenge.h"
#include "accounts/session_billing/traffic_repositories.h"
#include "accounts/session_billing/traffic_quota_summary.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json_readers.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class BackendApi;
class XrayConnectionService;
class SettingsStore;

// The outcome of merging account data; the stale result is {false, false}.
struct AccountRefreshResult {
    bool ok = false;
    bool hasActiveSubscription = false;
};

// What a controller is built over. The process-wide controller uses the
// singletons; tests hand in their own backend client, settings and clock.
struct SessionControllerServices {
    BackendApi &api;
    XrayConnectionService &xray;
    SettingsStore &settings;
    Clock &clock;
    DeviceRegistrationService &deviceRegistration;
    BillingHooks billing = {};
    // GetSelfInfo; empty means the backend client's own call.
    std::function<QCoro::Task<usermanager::GetSelfInfoResponse>()> selfInfoLoader = {};
    // The Apple and Google adapters; empty means this platform's (neither is offered on Linux).
    std::shared_ptr<AppleSignIn> appleSignIn = {};
    std::shared_ptr<GoogleSignIn> googleSignIn = {};
};

class SessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavin::AuthGateStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QList<tavin::SubscriptionPlan> offeredPlans READ offeredPlans NOTIFY offeredPlansChanged)
    Q_PROPERTY(QList<tavin::SubscriptionPlan> allPlans READ allPlans NOTIFY allPlansChanged)
    Q_PROPERTY(std::optional<QString> subscriptionId READ subscriptionId NOTIFY subscriptionIdChanged)
    Q_PROPERTY(
        std::optional<qint64> subscriptionExpiresAt READ subscriptionExpiresAt NOTIFY subscriptionExpiresAtChanged)
    Q_PROPERTY(tavin::SessionController::Profile profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(tavin::SessionController::ReferralInfo referralInfo READ referralInfo NOTIFY referralInfoChanged)
    Q_PROPERTY(
        tavin::SessionController::DeviceLimit deviceLimitState READ deviceLimitState NOTIFY deviceLimitStateChanged)
    Q_PROPERTY(tavin::SessionController::PendingLimit pendingDeviceLimit READ pendingDeviceLimit NOTIFY
                   pendingDeviceLimitChanged)
    Q_PROPERTY(std::optional<bool> channelRewardClaimed READ channelRewardClaimed NOTIFY channelRewardClaimedChanged)
    Q_PROPERTY(std::optional<bool> autoRenew READ autoRenew NOTIFY autoRenewChanged)
    Q_PROPERTY(std::optional<bool> cardBound READ cardBound NOTIFY cardBoundChanged)
    Q_PROPERTY(tavin::TrafficQuotaSummary trafficQuota READ trafficQuota NOTIFY trafficQuotaChanged)
    Q_PROPERTY(QList<tavin::Json> servers READ servers NOTIFY serversChanged)
    Q_PROPERTY(std::optional<QString> networkError READ networkError NOTIFY networkErrorChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    // Messages are kept as received; a fresh pointer always counts as a change.
    using Profile = std::shared_ptr<const usermanager::GetMeResponse>;
    using ReferralInfo = std::shared_ptr<const usermanager::GetReferralInfoResponse>;
    using DeviceLimit = std::shared_ptr<const usermanager::DeviceLimitState>;
    using PendingLimit = std::shared_ptr<const PendingDeviceLimit>;

    // Created on first use; hands its server list to ServerService.
    static SessionController &instance();
    explicit SessionController(SessionControllerServices services, QObject *parent = nullptr);

    // ---- Observable state (setters and notifiers: session_controller.cpp) ----
    AuthGateStatus status() const { return m_status; }
    const QList<SubscriptionPlan> &offeredPlans() const { return m_offeredPlans; }
    const QList<SubscriptionPlan> &allPlans() const { return m_allPlans; }
    const std::optional<QString> &subscriptionId() const { return m_subscriptionId; }
    const std::optional<qint64> &subscriptionExpiresAt() const { return m_subscriptionExpiresAt; }
    const Profile &profile() const { return m_profile; }
    const ReferralInfo &referralInfo() const { return m_referralInfo; }
    const DeviceLimit &deviceLimitState() const { return m_deviceLimitState; }
    const PendingLimit &pendingDeviceLimit() const { return m_pendingDeviceLimit; }
    const std::optional<bool> &channelRewardClaimed() const { return m_channelRewardClaimed; }
    const std::optional<bool> &autoRenew() const { return m_autoRenew; }
    const std::optional<bool> &cardBound() const { return m_cardBound; }
    const TrafficQuotaSummary &trafficQuota() const { return m_trafficQuota; }
    const QList<Json> &servers() const { return m_servers; }
    const std::optional<QString> &networkError() const { return m_networkError; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    // ---- Plain state ----
    const std::optional<QString> &identity() const { return m_identity; }
    const std::optional<QString> &authMethod() const { return m_authMethod; }
    bool cancelledByUser() const { return m_cancelledByUser; }
    quint64 requestGeneration() const { return m_requestGeneration; }
    bool isSignedOut() const;
    bool isSignedIn() const { return !isSignedOut(); }

    AuthRepository &authRepository() { return m_authRepository; }
    SessionIdentityStore &identityStore() { return m_identityStore; }
    // PaymentController.loadAccount (billing's own seam).
    QCoro::Task<> loadPaymentAccount();
    // The billing core plugs in once at start-up.
    void setBillingHooks(BillingHooks hooks) { m_billing = std::move(hooks); }

    // ---- Checks (session_checks.cpp) ----
    // Start-up: reads the identity and method, loads the stored tokens and
    // checks them. Failures of those reads reach the caller.
    QCoro::Task<> restoreSession();
    // The full check (shows checkingSubscription). Never raises.
    QCoro::Task<> refreshSession();
    // The periodic and resume check; from authorized it never shows
    // checkingSubscription. Never raises.
    QCoro::Task<> refreshInBackground();

    // ---- Sign-out, plans and devices (session_controller.cpp) ----
    // Never raises; the stored session is deleted after the status turned
    // unauthenticated.
    QCoro::Task<> logout();
    void clearAccountState();

    QCoro::Task<QList<SubscriptionPlan>> loadSubscriptionPlans();
    QCoro::Task<DeviceLimit> loadAccountDevices();
    QCoro::Task<usermanager::RemoveAccountDeviceResponse> removeAccountDevice(QString deviceId);

    // ---- Sign-in (session_controller.cpp) ----
    // The runner of every Authenticate sign-in and registration. Never raises.
    QCoro::Task<bool> authenticate(QString method, QString identity, usermanager::AuthenticateRequest request);
    QCoro::Task<bool> signInWithEmailCode(QString code, QString email);
    QCoro::Task<bool> registerWithEmailCode(QString code, QString email);
    QCoro::Task<bool> signInWithLoginPassword(QString login, QString password);
    QCoro::Task<bool> registerWithLoginPassword(std::optional<QString> code, std::optional<QString> email,
                                                QString login, QString password);
    QCoro::Task<bool> signInWithSeedPhrase(QString phrase);
    QCoro::Task<bool> registerWithSeedPhrase(QString phrase);
    // Raises when the code was not sent (the text is also left in lastError).
    QCoro::Task<> requestEmailCode(QString email);

    QCoro::Task<bool> applyAuthResponse(QString method, QString identity, usermanager::AuthenticateResponse response);
    QCoro::Task<bool> applyReauthResponse(QString method, QString identity, AuthGateStatus restoreStatus,
                                          usermanager::AuthenticateResponse response);
    // The label stored after a sign-in.
    static QString displayIdentity(const QString &identity, const usermanager::AuthenticateResponse &response);

    // ---- Re-authentication (session_reauth.cpp) ----
    // A signed-in user confirms the sign-in again before an account change.
    // The generation is noted, not moved on: running checks stay current. An
    // answer after a sign-out or another sign-in stores nothing and counts as
    // not confirmed; every failure restores the noted status and leaves its
    // text in lastError. Never raises.
    QCoro::Task<bool> reauthenticate(QString method, QString identity, usermanager::AuthenticateRequest request);
    QCoro::Task<bool> reauthenticateWithEmailCode(QString code, QString email);
    QCoro::Task<bool> reauthenticateWithLoginPassword(QString login, QString password);
    QCoro::Task<bool> reauthenticateWithSeedPhrase(QString phrase);
    // Leaves cancelledByUser alone; texts from the Telegram sign-in table.
    QCoro::Task<bool> reauthenticateWithTelegram(TelegramAuthChallenge challenge);

    // ---- Apple and Google (session_controller_sso.cpp) ----
    // Both probes never fail; a failing platform answer counts as "not available".
    QCoro::Task<bool> isAppleSignInAvailable();
    QCoro::Task<bool> isGoogleSignInAvailable();
    // None after a cancellation (cancelledByUser set) or a failure (lastError set).
    QCoro::Task<std::optional<AppleSignInCredential>> requestAppleCredential();
    QCoro::Task<bool> authenticateWithApple(QString method);
    QCoro::Task<bool> signInWithApple();
    QCoro::Task<bool> registerWithApple();
    // Re-authentication with Apple: awaits the platform's credential first (none: false).
    QCoro::Task<bool> reauthenticateWithApple();
    QCoro::Task<std::optional<GoogleAccount>> requestGoogleAccount();
    // A Google account is never exchanged for a session: false in every case.
    QCoro::Task<bool> signInWithGoogle();

    // ---- Device limit (session_controller.cpp) ----
    bool capturePendingDeviceLimit(const QString &method, const QString &identity, AuthGateStatus fallbackStatus,
                                   bool isReauthentication, const usermanager::AuthenticateResponse &response);
    // Never raises; a failed call keeps the pending record.
    QCoro::Task<bool> resolveDeviceLimit(QString removeDeviceId);

    // ---- Telegram (session_controller.cpp) ----
    QCoro::Task<TelegramAuthChallenge> createTelegramChallenge();
    QCoro::Task<TelegramAuthChallenge> pollTelegramChallenge(TelegramAuthChallenge challenge);
    QCoro::Task<TelegramAuthChallenge> cancelTelegramChallenge(TelegramAuthChallenge challenge);
    // Never raises.
    QCoro::Task<bool> signInWithTelegram(TelegramAuthChallenge challenge);

    // ---- Steps shared with billing (session_checks.cpp; clearTransientError: session_controller.cpp) ----
    QCoro::Task<std::optional<AccountRefreshResult>> refreshFromClientAppSnapshot(quint64 generation);
    AccountRefreshResult applyClientAppSnapshot(const GetClientAppSnapshotResponse &snapshot);
    QCoro::Task<AccountRefreshResult> applyAccountProfile(quint64 generation,
                                                          usermanager::GetSelfInfoResponse selfInfo);
    // networkError becomes the text, or the localized sign-in text of the error.
    void clearTransientError(const QString &text);
    void clearTransientError(std::exception_ptr error);

    // ---- Billing (session_controller_billing.cpp) ----
    // Each notes the request generation when it starts and writes session
    // values only while it is unchanged; the answer is returned either way.

    // Signed out: sign-out and a built "unauthorized" answer, no call. A
    // gRPC failure that reads as a lack of money gives a built answer with
    // insufficientFunds; UNAUTHENTICATED or a forced sign-out signs out,
    // then raises; other failures are raised.
    QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse> purchaseSubscriptionWithBalance(QString planId);
    QCoro::Task<PurchaseTrafficPackageWithBalanceResponse>
    purchaseTrafficPackageWithBalance(std::int64_t fallbackCreditedBytes, QString packageId);
    void applyTrafficPackagePurchase(const PurchaseTrafficPackageWithBalanceResponse &response,
                                     std::int64_t fallbackCreditedBytes);
    // Answers are returned as received; failures are raised.
    QCoro::Task<usermanager::PurchaseExtraDeviceSeatResponse> purchaseExtraDeviceSeat();
    QCoro::Task<usermanager::CancelExtraDeviceSeatResponse> cancelExtraDeviceSeat(QString seatId);
    // Never raise: none, or the held value, when the load did not succeed.
    QCoro::Task<std::optional<usermanager::GetAutoRenewStatusResponse>> loadAutoRenewStatus();
    QCoro::Task<std::optional<usermanager::GetTrafficAutoTopUpStatusResponse>> loadTrafficAutoTopUpStatus();
    QCoro::Task<std::optional<bool>> loadChannelRewardStatus();
    QCoro::Task<ReferralInfo> loadReferralInfo();
    // The flag takes the backend's value; a refusal raises PaymentMessageException
    // with the payment table's text. (Named apart from the flag's own setter.)
    QCoro::Task<> setAutoRenewEnabled(bool enabled);
    QCoro::Task<> setTrafficAutoTopUp(bool enabled);
    // An already claimed bonus counts as claimed and answers success with claimed false.
    // `answered` gets that answer before the full session check a granted bonus
    // runs (which rebuilds the main page), so the caller can report it first.
    using ChannelRewardAnswered = std::function<void(const usermanager::ClaimChannelSubscriptionRewardResponse &)>;
    QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse>
    claimChannelReward(ChannelRewardAnswered answered = {});

signals:
    void statusChanged(tavin::AuthGateStatus status);
    void offeredPlansChanged();
    void allPlansChanged();
    void subscriptionIdChanged();
    void subscriptionExpiresAtChanged();
    void profileChanged();
    void referralInfoChanged();
    void deviceLimitStateChanged();
    void pendingDeviceLimitChanged();
    void channelRewardClaimedChanged();
    void autoRenewChanged();
    void cardBoundChanged();
    void trafficQuotaChanged();
    void serversChanged();
    void networkErrorChanged();
    void lastErrorChanged();
    // A sign-in kept its session, but its method and label could not be
    // stored in the settings; once per sign-in.
    void settingsNotSaved();

private:
    // Setters notify on change; lists and messages on every assignment.
    void setStatus(AuthGateStatus status);
    void setOfferedPlans(QList<SubscriptionPlan> plans);
    void setAllPlans(QList<SubscriptionPlan> plans);
    void setSubscriptionId(std::optional<QString> id);
    void setSubscriptionExpiresAt(std::optional<qint64> at);
    void setProfile(Profile profile);
    void setReferralInfo(ReferralInfo info);
    void setDeviceLimitState(DeviceLimit state);
    void setPendingDeviceLimit(PendingLimit pending);
    void setChannelRewardClaimed(std::optional<bool> value);
    void setAutoRenew(std::optional<bool> value);
    void setCardBound(std::optional<bool> value);
    void setTrafficQuota(TrafficQuotaSummary quota);
    void setServers(QList<Json> servers);
    void setNetworkError(std::optional<QString> text);
    void setLastError(std::optional<QString> text);

    // Sign-in and sign-out steps (session_controller.cpp).
    std::int64_t nowSeconds() const;
    BackendApi::KeepTokens whileGeneration(quint64 generation);
    void resetPayments();
    void markAuthorized();
    QCoro::Task<> reloadPlansForNoSubscription(quint64 generation);
    QCoro::Task<> awaitSignOutCleanup();
    QCoro::Task<> signOutCleanup(std::shared_ptr<SharedResult<>> previous);
    QCoro::Task<> finishSignOutCleanup(std::shared_ptr<SharedResult<>> cleanup,
                                       std::shared_ptr<SharedResult<>> previous);
    // Pending record cleared, label and method stored, then the full check;
    // true when it ended authorized or without a subscription.
    QCoro::Task<bool> applySignInSuccess(QString method, QString identity, usermanager::AuthenticateResponse response);
    QCoro::Task<bool> finishSignIn(quint64 generation, QString method, QString identity,
                                   usermanager::AuthenticateResponse response);
    // The common end of a re-authentication (session_reauth.cpp): the answer (or failure) of the
    // call noted at `generation` with the status seen before it.
    QCoro::Task<bool> finishReauthentication(quint64 generation, AuthGateStatus noted, QString method, QString identity,
                                             Outcome<usermanager::AuthenticateResponse> outcome,
                                             QString (*failureText)(std::exception_ptr));

    // A platform sign-in that gave no account: cancelled, or logged with its
    // text kept (session_controller_sso.cpp).
    void noteSsoFailure(const QString &provider, std::exception_ptr failure, bool cancelled);
    // The platform's answer to `request`; none after a cancellation or a failure (noted).
    template <typename Answer>
    QCoro::Task<std::optional<Answer>> requestSsoAnswer(const QString provider,
                                                        std::function<QCoro::Task<Answer>()> request,
                                                        bool (*isCancelled)(std::exception_ptr));

    // Billing steps (session_controller_billing.cpp).
    // Signed out: sign-out and the built "unauthorized" answer; else the call
    // with its failures turned as the purchases from the balance turn them.
    template <typename Response>
    QCoro::Task<Response> runBalancePurchase(std::function<QCoro::Task<Response>()> call, quint64 generation);
    template <typename Response>
    QCoro::Task<Response> purchaseFailure(std::exception_ptr failure, quint64 generation);
    // The payment account reloaded, then the profile from the snapshot or
    // the self info; failures end in the transient error.
    QCoro::Task<> quietAccountRefresh();

    // The checks' steps and failure tables (session_checks.cpp).
    // What the snapshot, else the self info, says before either check acts:
    // stale (the generation moved on, or a revoked device signed out), an
    // active subscription, none, or a self info that refused (kept).
    struct CheckFinding {
        enum Verdict { stale, active, noSubscription, refused } verdict = stale;
        bool fromSnapshot = false;
        usermanager::GetSelfInfoResponse refusal = {};
    };
    // The first steps the full and the background check share.
    QCoro::Task<CheckFinding> checkFinding(quint64 generation);
    void updateIdentityFromProfile(const usermanager::GetMeResponse &profile);
    void applySelfInfoSubscription(const usermanager::GetSelfInfoResponse &selfInfo);
    QCoro::Task<bool> logoutIfDeviceRevoked(QString errorCode, QString message);
    // All plans loaded when there are none; false once the generation moved on.
    QCoro::Task<bool> loadPlansIfNoneStillCurrent(quint64 generation);
    AuthGateStatus fullCheckEntryStatus() const;
    QCoro::Task<> fullCheckSteps(quint64 generation);
    QCoro::Task<> handleFullCheckFailure(quint64 generation, AuthGateStatus entryStatus, std::exception_ptr failure);
    QCoro::Task<> backgroundCheckSteps(quint64 generation);
    QCoro::Task<> handleBackgroundFailure(std::exception_ptr failure);

    BackendApi &m_api;
    Clock &m_clock;
    DeviceRegistrationService &m_deviceRegistration;
    BillingHooks m_billing;
    AuthRepository m_authRepository;
    SessionIdentityStore m_identityStore;
    ClientAppSnapshotRepository m_snapshotRepository;
    TrafficPackageRepository m_trafficPackages;
    TrafficAutoTopUpRepository m_trafficAutoTopUp;
    std::function<QCoro::Task<usermanager::GetSelfInfoResponse>()> m_selfInfoLoader;
    std::shared_ptr<AppleSignIn> m_appleSignIn;
    std::shared_ptr<GoogleSignIn> m_googleSignIn;

    AuthGateStatus m_status = AuthGateStatus::loading;
    QList<SubscriptionPlan> m_offeredPlans;
    QList<SubscriptionPlan> m_allPlans;
    std::optional<QString> m_subscriptionId;
    std::optional<qint64> m_subscriptionExpiresAt;
    Profile m_profile;
    ReferralInfo m_referralInfo;
    DeviceLimit m_deviceLimitState;
    PendingLimit m_pendingDeviceLimit;
    std::optional<bool> m_channelRewardClaimed;
    std::optional<bool> m_autoRenew;
    std::optional<bool> m_cardBound;
    TrafficQuotaSummary m_trafficQuota;
    QList<Json> m_servers;
    std::optional<QString> m_networkError;
    std::optional<QString> m_lastError;

    std::optional<QString> m_identity;
    std::optional<QString> m_authMethod;
    bool m_cancelledByUser = false;
    quint64 m_requestGeneration = 0;

    // Full checks of one generation may overlap; a check that starts while
    // another runs (and so finds checkingSubscription) takes the first one's
    // entry status.
    int m_runningFullChecks = 0;
    AuthGateStatus m_firstFullCheckEntry = AuthGateStatus::loading;
    // Sign-out's deletes of the stored session; a sign-in waits for them.
    std::shared_ptr<SharedResult<>> m_signOutCleanup;
};

} // namespace tavin
