// The session's state, sign-in, sign-out, plans, devices, the device limit
// and the Telegram challenge. The checks are in session_checks.cpp. Nothing
// here logs a request, a code, a password, a phrase, a ticket, a challenge
// secret or a token.

#include "accounts/session/session_controller.h"

#include "accounts/session/session_rules.h"
#include "backend/backend_api.h"
#include "backend/backend_error_localization.h"
#include "backend/xray_connection_service.h"
#include "connection/catalog/server_service.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "settings/analytics_service.h"
#include "settings/settings_store.h"

#include <array>

namespace tavin {

using namespace usermanager;

// Carries a session from credentials to a settled status, and tears it down again. A sign-in takes
// a new request generation, waits for pending sign-out deletes and calls the repository. Its
// answer then goes through finishSignIn and applyAuthResponse, and an accepted one goes on to
// applySignInSuccess, which runs the full check. A device-limit refusal is parked as a pending
// record that resolveDeviceLimit later feeds back into the same path. State changes pass through
// the notifying setters, whose direct listeners run at once, so values a listener will read must
// be set before the status.
SessionController &SessionController::instance()
{
    // The static local makes creation happen once, even with concurrent first calls. The object is
    // held by a plain pointer that is not deleted here, so its destructor does not run during
    // static destruction at exit.
    static SessionController *controller = [] {
        auto *created = new SessionController(SessionControllerServices{
            BackendApi::instance(), XrayConnectionService::instance(), SettingsStore::instance(), Clock::system(),
            DeviceRegistrationService::instance()});
        // The lambda captures the new pointer instead of calling instance(), because a call back
        // into instance() while the static is still being initialised would be re-entrant and
        // undefined. Its return type is deduced as a value, so the service receives a copy of the
        // list and not a reference into the controller.
        ServerService::instance().setSessionServerMaps([created] { return created->servers(); });
        return created;
    }();
    return *controller;
}

// The services are taken by value so the hooks, the loader and the adapters can be moved out of
// them. The references inside still point at the caller's objects, which must outlive the
// controller.
SessionController::SessionController(SessionControllerServices services, QObject *parent)
    : QObject(parent),
      m_api(services.api),
      m_clock(services.clock),
      m_deviceRegistration(services.deviceRegistration),
      m_billing(std::move(services.billing)),
      m_authRepository(services.api),
      m_identityStore(services.settings),
      m_snapshotRepository(services.xray),
      m_trafficPackages(services.xray),
      m_trafficAutoTopUp(services.api),
      m_selfInfoLoader(std::move(services.selfInfoLoader)),
      m_appleSignIn(services.appleSignIn ? std::move(services.appleSignIn) : std::make_shared<AppleSignIn>()),
      m_googleSignIn(services.googleSignIn ? std::move(services.googleSignIn) : std::make_shared<GoogleSignIn>())
{
    // The fallback captures the backend client's address and not the controller, so the loader
    // itself does not depend on the controller's lifetime.
    if (!m_selfInfoLoader) {
        BackendApi *api = &m_api;
        m_selfInfoLoader = [api] { return api->getSelfInfo(); };
    }
}

// ---- Notifiers ----

void SessionController::setStatus(AuthGateStatus status)
{
    setIfChanged(this, m_status, status, &SessionController::statusChanged);
}

void SessionController::setOfferedPlans(QList<SubscriptionPlan> plans)
{
    // There is no comparison here: assigning an empty list over an empty one still emits, so
    // listeners must tolerate repeated notifications.
    m_offeredPlans = std::move(plans);
    emit offeredPlansChanged();
}

void SessionController::setAllPlans(QList<SubscriptionPlan> plans)
{
    m_allPlans = std::move(plans);
    emit allPlansChanged();
}

void SessionController::setSubscriptionId(std::optional<QString> id)
{
    setIfChanged(this, m_subscriptionId, std::move(id), &SessionController::subscriptionIdChanged);
}

void SessionController::setSubscriptionExpiresAt(std::optional<qint64> at)
{
    setIfChanged(this, m_subscriptionExpiresAt, std::move(at), &SessionController::subscriptionExpiresAtChanged);
}

void SessionController::setProfile(Profile profile)
{
    // The messages are held as shared pointers and compared as such. Null over null is no change,
    // so clearing an already cleared profile stays silent.
    setIfChanged(this, m_profile, std::move(profile), &SessionController::profileChanged);
}

void SessionController::setReferralInfo(ReferralInfo info)
{
    setIfChanged(this, m_referralInfo, std::move(info), &SessionController::referralInfoChanged);
}

void SessionController::setDeviceLimitState(DeviceLimit state)
{
    setIfChanged(this, m_deviceLimitState, std::move(state), &SessionController::deviceLimitStateChanged);
}

void SessionController::setPendingDeviceLimit(PendingLimit pending)
{
    setIfChanged(this, m_pendingDeviceLimit, std::move(pending), &SessionController::pendingDeviceLimitChanged);
}

void SessionController::setChannelRewardClaimed(std::optional<bool> value)
{
    setIfChanged(this, m_channelRewardClaimed, std::move(value), &SessionController::channelRewardClaimedChanged);
}

void SessionController::setAutoRenew(std::optional<bool> value)
{
    setIfChanged(this, m_autoRenew, std::move(value), &SessionController::autoRenewChanged);
}

void SessionController::setCardBound(std::optional<bool> value)
{
    setIfChanged(this, m_cardBound, std::move(value), &SessionController::cardBoundChanged);
}

void SessionController::setTrafficQuota(TrafficQuotaSummary quota)
{
    m_trafficQuota = std::move(quota);
    emit trafficQuotaChanged();
}

void SessionController::setServers(QList<Json> servers)
{
    m_servers = std::move(servers);
    emit serversChanged();
}

void SessionController::setNetworkError(std::optional<QString> text)
{
    setIfChanged(this, m_networkError, std::move(text), &SessionController::networkErrorChanged);
}

void SessionController::setLastError(std::optional<QString> text)
{
    setIfChanged(this, m_lastError, std::move(text), &SessionController::lastErrorChanged);
}

// ---- Small steps ----

bool SessionController::isSignedOut() const
{
    // An empty token counts the same as a missing one. The answer comes from the token alone and
    // not from the status, so the two can differ while a sign-in or a sign-out is under way.
    const auto &token = m_authRepository.accessToken();
    return !token || token->isEmpty();
}

std::int64_t SessionController::nowSeconds() const { return m_clock.now().toSecsSinceEpoch(); }

BackendApi::KeepTokens SessionController::whileGeneration(quint64 generation)
{
    // The check may be called long after it was handed out, even once the controller is gone.
    // QPointer turns null on destruction, so the answer is then false and the dead object's
    // generation is not read.
    QPointer<SessionController> self(this);
    return [self, generation] { return self && self->m_requestGeneration == generation; };
}

void SessionController::resetPayments()
{
    // The hooks are empty until billing plugs in, and calling an empty std::function throws.
    // Without this test a sign-in or sign-out before that point would fail.
    if (m_billing.resetPayments)
        m_billing.resetPayments();
}

QCoro::Task<> SessionController::loadPaymentAccount()
{
    if (m_billing.paymentAccountLoader)
        co_await m_billing.paymentAccountLoader();
}

void SessionController::clearTransientError(const QString &text) { setNetworkError(text); }

void SessionController::clearTransientError(std::exception_ptr error) { setNetworkError(localizeSignInError(error)); }

void SessionController::markAuthorized()
{
    // The offered plans and the old network error go first, so a listener woken by the authorized
    // status does not find leftovers from the previous state.
    setOfferedPlans({});
    setNetworkError(std::nullopt);
    setStatus(AuthGateStatus::authorized);
    // Registration is started but not awaited: neither its duration nor its failure holds back the
    // authorized status. It runs on each call, not just on the first.
    spawnLogged(m_deviceRegistration.registerDevice(), QStringLiteral("Device registration"));
}

// Resets the account values one by one, each with its own signal, so a listener can see a partly
// cleared account. The plan lists, the identity, the sign-in method and the error texts are not
// touched here; a caller that needs them gone must clear them itself.
void SessionController::clearAccountState()
{
    setSubscriptionId(std::nullopt);
    setSubscriptionExpiresAt(std::nullopt);
    setProfile(nullptr);
    setReferralInfo(nullptr);
    setDeviceLimitState(nullptr);
    setPendingDeviceLimit(nullptr);
    setChannelRewardClaimed(std::nullopt);
    setAutoRenew(std::nullopt);
    setCardBound(std::nullopt);
    setTrafficQuota(TrafficQuotaSummary{});
    setServers({});
}

// ---- Sign-out ----

QCoro::Task<> SessionController::logout()
{
    // Moved on before the first wait, so a sign-in or check already in flight is outdated from
    // this moment and its late answer cannot store tokens for the session being closed.
    ++m_requestGeneration;
    resetPayments();
    co_await AnalyticsService::instance().logLogout();
    co_await AnalyticsService::instance().clearUser();
    m_identity.reset();
    m_authMethod.reset();
    clearAccountState();
    setOfferedPlans({});
    setStatus(AuthGateStatus::unauthenticated);

    // The deletes run as one shared completion (after any earlier sign-out's)
    // so a sign-in can wait until they are done before it stores its tokens.
    auto cleanup = SharedResult<>::create();
    // Each sign-out chains onto the one before. If A installs its completion and B then replaces
    // it, B's deletes wait for A's, so a sign-in that waits for B's completion has waited for
    // both. The member must be set before the task below starts, because QCoro tasks run at once
    // up to their first suspension.
    auto previous = std::exchange(m_signOutCleanup, cleanup);
    // The returned task is dropped on purpose: a QCoro coroutine keeps running without its Task
    // object. The shared completion is what this method, later sign-outs and sign-ins wait on.
    finishSignOutCleanup(cleanup, std::move(previous));
    co_await cleanup->wait();
}

QCoro::Task<> SessionController::finishSignOutCleanup(std::shared_ptr<SharedResult<>> cleanup,
                                                      std::shared_ptr<SharedResult<>> previous)
{
    // The failure is captured instead of thrown, so the completion below is reached in either
    // case. An exception escaping here would leave everyone waiting on it suspended for good.
    Outcome<void> outcome = co_await outcomeOf(signOutCleanup(std::move(previous)));
    // Emptied before the waiters resume, so a sign-in after it finds nothing to wait for.
    if (m_signOutCleanup == cleanup)
        m_signOutCleanup.reset();
    cleanup->completeWith(std::move(outcome));
}

QCoro::Task<> SessionController::signOutCleanup(std::shared_ptr<SharedResult<>> previous)
{
    if (previous)
        co_await previous->wait();
    // Started before the stored session is deleted and not awaited, so a slow or failing call does
    // not delay the deletes or the sign-in waiting for them.
    spawnLogged(m_deviceRegistration.unregisterDevice(), QStringLiteral("Device unregistration"));
    // The steps in turn; the first failure ends them.
    const auto clearStored = [](AuthRepository &auth, SessionIdentityStore &identity) -> QCoro::Task<> {
        // The tokens go first: if a later preference write fails, what stays behind is a label or
        // a method and not a usable session.
        co_await auth.clearSession();
        co_await identity.saveIdentity(std::nullopt);
        co_await identity.saveAuthMethod(std::nullopt);
    };
    // A failed delete is logged and not passed on, so the sign-out still ends normally and a
    // waiting sign-in can go ahead. The helper gets its objects as parameters because captures
    // would live in the lambda object, not in the coroutine's frame.
    if (const std::exception_ptr failure = (co_await outcomeOf(clearStored(m_authRepository, m_identityStore))).failure)
        logError(QStringLiteral("⚠️ Failed to clear auth session during logout: "), failure);
}

QCoro::Task<> SessionController::awaitSignOutCleanup()
{
    // The local shared pointer keeps the completion alive during the wait, since
    // finishSignOutCleanup empties the member before it wakes the waiters.
    if (auto pending = m_signOutCleanup)
        co_await pending->wait();
}

// ---- Sign-in ----

QCoro::Task<bool> SessionController::authenticate(QString method, QString identity, AuthenticateRequest request)
{
    // The number taken here is compared again after the waits. If sign-in A takes 5 and B then
    // takes 6, A wakes, sees that 5 is not 6 and returns false. It leaves the status alone,
    // because the loading state now belongs to B.
    const quint64 generation = ++m_requestGeneration;
    resetPayments();
    setStatus(AuthGateStatus::loading);
    setLastError(std::nullopt);
    m_cancelledByUser = false;
    co_await awaitSignOutCleanup();
    if (generation != m_requestGeneration)
        co_return false;

    Outcome<AuthenticateResponse> outcome =
        co_await outcomeOf(m_authRepository.authenticate(std::move(request), whileGeneration(generation)));
    std::exception_ptr failure = outcome.failure;
    std::optional<AuthenticateResponse> &response = outcome.value;
    // An overtaken sign-in changes nothing, its failure included.
    if (generation != m_requestGeneration)
        co_return false;
    // The stored response exists only when there is no failure, so this branch has to return
    // before the response is dereferenced below.
    if (failure) {
        setLastError(localizeSignInError(failure));
        setStatus(AuthGateStatus::unauthenticated);
        co_return false;
    }
    co_return co_await finishSignIn(generation, std::move(method), std::move(identity), std::move(*response));
}

QCoro::Task<bool> SessionController::finishSignIn(quint64 generation, QString method, QString identity,
                                                  AuthenticateResponse response)
{
    // A refused answer is no exception: applyAuthResponse sets the text and the status itself and
    // returns false, which is passed on as it is. Just thrown errors reach the code below.
    auto outcome = co_await outcomeOf(applyAuthResponse(std::move(method), std::move(identity), std::move(response)));
    if (!outcome.failure)
        co_return std::move(*outcome.value);
    const std::exception_ptr failure = outcome.failure;
    // A failure after the answer (never the preference writes): the sign-in is not complete.
    if (generation == m_requestGeneration) {
        // The generation is compared again because the exception may surface several waits later.
        // Without that, an old sign-in's error would overwrite the state of a newer one.
        setLastError(localizeSignInError(failure));
        setStatus(AuthGateStatus::unauthenticated);
    }
    co_return false;
}

QCoro::Task<bool> SessionController::signInWithEmailCode(QString code, QString email)
{
    // The email is copied for both uses and not moved: the order in which arguments are evaluated
    // is unspecified, so a move in one could empty the other.
    return authenticate(QString::fromLatin1(auth_method_labels::emailOtp), email,
                        emailCodeRequest(email, std::move(code)));
}

// Sends the same request as the sign-in with a code; the method label is the one difference, and
// it is what gets stored and reported.
QCoro::Task<bool> SessionController::registerWithEmailCode(QString code, QString email)
{
    return authenticate(QString::fromLatin1(auth_method_labels::registerEmailOtp), email,
                        emailCodeRequest(email, std::move(code)));
}

QCoro::Task<bool> SessionController::signInWithLoginPassword(QString login, QString password)
{
    return authenticate(QString::fromLatin1(auth_method_labels::loginPassword), login,
                        loginPasswordRequest(login, std::move(password)));
}

QCoro::Task<bool> SessionController::registerWithLoginPassword(std::optional<QString> code,
                                                               std::optional<QString> email, QString login,
                                                               QString password)
{
    // The request is complete before the login is moved into the call below, so it holds its own
    // copy.
    const auto request = buildAuthenticateRequest({.method = AUTH_METHOD_LOGIN_PASSWORD,
                                                   .email = std::move(email),
                                                   .code = std::move(code),
                                                   .login = login,
                                                   .password = std::move(password)});
    return authenticate(QString::fromLatin1(auth_method_labels::registerLoginPassword), std::move(login), request);
}

QCoro::Task<bool> SessionController::signInWithSeedPhrase(QString phrase)
{
    // The fixed label stands in for the identity, so the phrase itself goes into the request alone
    // and does not reach the stored label.
    return authenticate(QString::fromLatin1(auth_method_labels::seedPhrase),
                        QString::fromLatin1(auth_method_labels::seedPhrase), seedPhraseRequest(std::move(phrase)));
}

QCoro::Task<bool> SessionController::registerWithSeedPhrase(QString phrase)
{
    // The identity is the plain seed phrase label even for a registration, because displayIdentity
    // compares against exactly that text to recognise that there is no real name to show.
    return authenticate(QString::fromLatin1(auth_method_labels::registerSeedPhrase),
                        QString::fromLatin1(auth_method_labels::seedPhrase), seedPhraseRequest(std::move(phrase)));
}

QCoro::Task<> SessionController::requestEmailCode(QString email)
{
    setLastError(std::nullopt);
    Outcome<RequestEmailCodeResponse> outcome = co_await outcomeOf(m_authRepository.requestEmailCode(std::move(email)));
    std::exception_ptr failure = outcome.failure;
    std::optional<RequestEmailCodeResponse> &response = outcome.value;
    if (failure) {
        // Rethrown just to learn its type: a gRPC status error leaves a localized text in
        // lastError, while other types leave it empty. The second rethrow stands outside the try,
        // so the original error reaches the caller in both cases.
        try {
            std::rethrow_exception(failure);
        } catch (const GrpcStatusError &) {
            setLastError(localizeSignInError(failure));
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    if (response->success())
        co_return;
    // The call went through but the backend refused. The same text goes to lastError and into the
    // exception, so the screen and the caller agree.
    const QString text = signInErrorText(fromStd(response->error_code()), fromStd(response->message()));
    setLastError(text);
    throw AppException(text);
}

QString SessionController::displayIdentity(const QString &identity, const AuthenticateResponse &response)
{
    // The order is the priority: logins come first and general emails last. With "email" set to
    // "a@b" and "name" set to " user42 ", the result is "user42", since "name" stands earlier and
    // values are trimmed.
    static constexpr std::array<const char *, 15> kKeys{"user.login",
                                                        "login",
                                                        "telegram.username",
                                                        "telegram_username",
                                                        "apple.email",
                                                        "apple_email",
                                                        "google.email",
                                                        "google_email",
                                                        "username",
                                                        "display_name",
                                                        "displayName",
                                                        "user.name",
                                                        "name",
                                                        "user.email",
                                                        "email"};
    const auto &attrs = response.attrs();
    const auto attr = [&attrs](const char *key) {
        const auto found = attrs.find(key);
        return found == attrs.end() ? QString() : fromStd(found->second).trimmed();
    };
    for (const char *key : kKeys) {
        // A blank value or the placeholder address does not end the search; the next key is tried.
        // The attribute alone is lowercased, so the comparison relies on placeholderEmail() being
        // lower case.
        const QString value = attr(key);
        if (!value.isEmpty() && value.toLower() != placeholderEmail())
            return value;
    }
    // No attribute gave a name, so the text the user signed in with is next, unless it is the seed
    // phrase label or another placeholder.
    const QString given = identity.trimmed();
    if (!given.isEmpty() && given != QLatin1String(auth_method_labels::seedPhrase) && !isPlaceholderIdentity(given))
        return given;
    // The response field is preferred over the "user.id" attribute. An id of "17" gives "Профиль
    // #17"; with neither present, the generic seed account label is returned.
    QString userId = fromStd(response.user_id()).trimmed();
    if (userId.isEmpty())
        userId = attr("user.id");
    if (!userId.isEmpty())
        return QStringLiteral("Профиль #") + userId;
    return QStringLiteral("Seed аккаунт");
}

QCoro::Task<bool> SessionController::applySignInSuccess(QString method, QString identity, AuthenticateResponse response)
{
    // An accepted sign-in ends any wait on the device limit, so the old ticket must not stay
    // available for another attempt.
    setPendingDeviceLimit(nullptr);
    if (response.has_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(response.device_limit_state()));
    const QString label = displayIdentity(identity, response);
    // Kept in memory before the writes, so the running session has its label and method even if
    // storing them fails.
    m_identity = label;
    m_authMethod = method;
    // The keyring holds the tokens: a label and method that cannot be stored
    // (the settings path is a directory, a FIFO, …) cost only themselves, so
    // the session stands and the user hears once that settings are not saved.
    const Outcome<void> identitySaved = co_await outcomeOf(m_identityStore.saveIdentity(label));
    // Attempted even when the label write failed, since the two are independent. If both fail, the
    // first failure is reported and the signal is still emitted once.
    const Outcome<void> methodSaved = co_await outcomeOf(m_identityStore.saveAuthMethod(method));
    const std::exception_ptr notSaved = identitySaved.failure ? identitySaved.failure : methodSaved.failure;
    if (notSaved) {
        logLine(QStringLiteral("Signed in; the sign-in method and label were not saved: ") + textFormOf(notSaved));
        emit settingsNotSaved();
    }
    co_await refreshSession();
    // Read after the full check, which sets the final status. An account without a subscription is
    // still signed in; any other status, such as loading or unauthenticated, gives false.
    co_return m_status == AuthGateStatus::authorized || m_status == AuthGateStatus::noSubscription;
}

QCoro::Task<bool> SessionController::applyAuthResponse(QString method, QString identity, AuthenticateResponse response)
{
    // The success flag is not enough: without an access token there is no session, so such an
    // answer is handled as a refusal.
    if (response.success() && !response.access_token().empty()) {
        const bool signedIn = co_await applySignInSuccess(method, identity, response);
        if (signedIn)
            co_await AnalyticsService::instance().logSignIn(method);
        co_return signedIn;
    }
    // On a device limit the capture sets the error text itself, so the general text is written
    // only when it returned false.
    if (!capturePendingDeviceLimit(method, identity, AuthGateStatus::unauthenticated, false, response))
        setLastError(signInErrorText(fromStd(response.error_code()), fromStd(response.message())));
    // Set after the pending record and the error, so a listener reacting to this status already
    // finds both.
    setStatus(AuthGateStatus::unauthenticated);
    co_return false;
}

QCoro::Task<bool> SessionController::applyReauthResponse(QString method, QString identity, AuthGateStatus restoreStatus,
                                                         AuthenticateResponse response)
{
    // Unlike a first sign-in, acceptance logs no analytics event, and a refusal puts back
    // restoreStatus, so a user who fails to confirm is not shown as signed out.
    if (response.success() && !response.access_token().empty())
        co_return co_await applySignInSuccess(method, identity, response);
    if (!capturePendingDeviceLimit(method, identity, restoreStatus, true, response))
        setLastError(signInErrorText(fromStd(response.error_code()), fromStd(response.message())));
    setStatus(restoreStatus);
    co_return false;
}

// ---- Device limit ----

bool SessionController::capturePendingDeviceLimit(const QString &method, const QString &identity,
                                                  AuthGateStatus fallbackStatus, bool isReauthentication,
                                                  const AuthenticateResponse &response)
{
    // Exactly this code: no trimming, no case folding.
    if (response.error_code() != "device_limit_exceeded" || fromStd(response.device_limit_ticket()).trimmed().isEmpty()
        || !response.has_device_limit_state())
        return false;
    // Reached only when the code, a non-blank ticket and the limit state are all there. If one is
    // missing, nothing has been changed and the caller reports an ordinary error.
    setDeviceLimitState(std::make_shared<const DeviceLimitState>(response.device_limit_state()));
    // The ticket is kept exactly as received; trimming serves just the blank test. The method, the
    // identity, the fallback status and the flag are what resolveDeviceLimit needs to resume the
    // interrupted flow. The values are positional, so they must follow the struct's field order.
    setPendingDeviceLimit(std::make_shared<const PendingDeviceLimit>(
        PendingDeviceLimit{fromStd(response.device_limit_ticket()), response.device_limit_state(), method, identity,
                           fallbackStatus, isReauthentication}));
    setLastError(signInErrorText(fromStd(response.error_code()), fromStd(response.message())));
    return true;
}

QCoro::Task<bool> SessionController::resolveDeviceLimit(QString removeDeviceId)
{
    // The local copy keeps the record alive: applySignInSuccess empties the member while this
    // coroutine may still need the record's values.
    const PendingLimit pending = m_pendingDeviceLimit;
    if (!pending)
        co_return false;
    // Noted and not moved on, because removing a device continues the sign-in that hit the limit.
    const quint64 generation = m_requestGeneration;
    setLastError(std::nullopt);

    Outcome<AuthenticateResponse> outcome = co_await outcomeOf(m_authRepository.resolveDeviceLimit(
        pending->deviceLimitTicket, std::move(removeDeviceId), whileGeneration(generation)));
    std::exception_ptr failure = outcome.failure;
    std::optional<AuthenticateResponse> &response = outcome.value;
    // A sign-out or another sign-in meanwhile owns the session now.
    if (generation != m_requestGeneration)
        co_return false;
    if (failure) {
        setLastError(localizeSignInError(failure));
        co_return false;
    }
    // Taken before the answer is judged, so a refusal also refreshes the device list. A new
    // device-limit refusal then replaces the pending record with the new ticket.
    if (response->has_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(response->device_limit_state()));
    if (!pending->isReauthentication)
        co_return co_await finishSignIn(generation, pending->authMethod, pending->identity, std::move(*response));
    co_return co_await applyReauthResponse(pending->authMethod, pending->identity, pending->fallbackStatus,
                                           std::move(*response));
}

// ---- Plans and devices ----

QCoro::Task<QList<SubscriptionPlan>> SessionController::loadSubscriptionPlans()
{
    // Without an answer the kept value stands.
    std::optional<ListSubscriptionsResponse> response =
        (co_await outcomeOf(m_authRepository.listSubscriptions())).value;
    if (!response)
        co_return QList<SubscriptionPlan>(m_offeredPlans); // a copy: QCoro moves from a plain lvalue
    // A refusal gives the caller an empty list but leaves both stored lists as they were, unlike a
    // failed call, which returns the offered plans already held.
    if (!response->success())
        co_return QList<SubscriptionPlan>();
    const auto plans = subscriptionPlansFromProto(response->subscriptions());
    setAllPlans(plans);
    // An authorized user is offered no plans, and markAuthorized empties that list, so the fresh
    // plans then go to allPlans alone.
    if (m_status != AuthGateStatus::authorized)
        setOfferedPlans(plans);
    co_return plans;
}

QCoro::Task<> SessionController::reloadPlansForNoSubscription(quint64 generation)
{
    std::optional<ListSubscriptionsResponse> response =
        (co_await outcomeOf(m_authRepository.listSubscriptions())).value;
    if (generation != m_requestGeneration)
        co_return;
    // Stricter than loadSubscriptionPlans: if the call fails or is refused, the offered plans are
    // emptied so that outdated ones are not shown. The full list is kept, and a refusal also
    // leaves its text in lastError.
    if (!response) {
        setOfferedPlans({});
        co_return;
    }
    if (!response->success()) {
        setLastError(signInErrorText(fromStd(response->error_code()), fromStd(response->message())));
        setOfferedPlans({});
        co_return;
    }
    const auto plans = subscriptionPlansFromProto(response->subscriptions());
    setOfferedPlans(plans);
    setAllPlans(plans);
}

QCoro::Task<SessionController::DeviceLimit> SessionController::loadAccountDevices()
{
    // Without an answer the kept value stands.
    std::optional<ListAccountDevicesResponse> response =
        (co_await outcomeOf(m_authRepository.listAccountDevices())).value;
    // A refusal, or an answer without the state, is treated like a failed call: the held value is
    // returned and no signal is sent.
    if (response && response->success() && response->has_device_limit_state()) {
        auto state = std::make_shared<const DeviceLimitState>(response->device_limit_state());
        setDeviceLimitState(state);
        co_return state;
    }
    co_return DeviceLimit(m_deviceLimitState); // a copy: QCoro moves from a plain lvalue
}

QCoro::Task<RemoveAccountDeviceResponse> SessionController::removeAccountDevice(QString deviceId)
{
    // Not wrapped in an outcome, so a failed call reaches the caller as an exception. A refusal
    // comes back as a normal response, which the caller must inspect.
    auto response = co_await m_authRepository.removeAccountDevice(std::move(deviceId));
    if (response.success() && response.has_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(response.device_limit_state()));
    co_return response;
}

// ---- Telegram ----

QCoro::Task<TelegramAuthChallenge> SessionController::createTelegramChallenge()
{
    const auto response = co_await m_authRepository.createTelegramChallenge();
    // Both values must be non-blank, because polling, cancelling and exchanging the challenge each
    // send the id and the secret. An answer marked successful but lacking one of them raises too.
    if (response.success() && !fromStd(response.challenge_id()).trimmed().isEmpty()
        && !fromStd(response.challenge_secret()).trimmed().isEmpty())
        co_return TelegramAuthChallenge::fromCreateResponse(response);
    throw AppException(localizeTelegramSignInErrorCode(fromStd(response.error_code()), fromStd(response.message())));
}

QCoro::Task<TelegramAuthChallenge> SessionController::pollTelegramChallenge(TelegramAuthChallenge challenge)
{
    const auto response =
        co_await m_authRepository.getTelegramChallenge(challenge.challengeId, challenge.challengeSecret);
    // Only the id is required here: the secret was already held for the request, and the held
    // challenge is passed on together with the answer.
    if (response.success() && !fromStd(response.challenge_id()).trimmed().isEmpty())
        co_return TelegramAuthChallenge::fromPollResponse(challenge, response);
    throw AppException(localizeTelegramSignInErrorCode(fromStd(response.error_code()), fromStd(response.message())));
}

QCoro::Task<TelegramAuthChallenge> SessionController::cancelTelegramChallenge(TelegramAuthChallenge challenge)
{
    const auto response =
        co_await m_authRepository.cancelTelegramChallenge(challenge.challengeId, challenge.challengeSecret);
    // A refusal does not raise: its message and code go into the returned copy. The phase changes
    // only when the backend reports the challenge as canceled; otherwise the caller's phase stays,
    // so an unsuccessful cancellation is not shown as done.
    const auto phase = response.status() == TELEGRAM_AUTH_CHALLENGE_STATUS_CANCELED
        ? TelegramAuthChallengePhase::canceled
        : challenge.phase;
    co_return challenge.copyWith(
        telegramChallengeMessageOf(response.success(), response.error_code(), response.message()), phase, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, fromStd(response.error_code()));
}

QCoro::Task<bool> SessionController::signInWithTelegram(TelegramAuthChallenge challenge)
{
    // Follows the same steps as authenticate, with the challenge exchange as the call and the
    // Telegram table for the texts of a failed call.
    const quint64 generation = ++m_requestGeneration;
    resetPayments();
    setStatus(AuthGateStatus::loading);
    setLastError(std::nullopt);
    co_await awaitSignOutCleanup();
    if (generation != m_requestGeneration)
        co_return false;

    Outcome<AuthenticateResponse> outcome = co_await outcomeOf(m_authRepository.exchangeTelegramAuthChallenge(
        challenge.challengeId, challenge.challengeSecret, whileGeneration(generation)));
    std::exception_ptr failure = outcome.failure;
    std::optional<AuthenticateResponse> &response = outcome.value;
    if (generation != m_requestGeneration)
        co_return false;
    if (failure) {
        setLastError(localizeTelegramSignInError(failure));
        setStatus(AuthGateStatus::unauthenticated);
        co_return false;
    }
    // The fallback covers an absent username only. An empty one passes through, and
    // displayIdentity then moves on to the user id when no attribute gives a name.
    const QString identity = challenge.telegramUsername.value_or(QStringLiteral("Telegram"));
    co_return co_await finishSignIn(generation, QString::fromLatin1(auth_method_labels::telegram), identity,
                                    std::move(*response));
}

} // namespace tavin
