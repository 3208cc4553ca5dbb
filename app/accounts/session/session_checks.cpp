// The session checks: restore at start-up, the full check, the background
// check, and the merge of the snapshot and profile answers. Each takes the
// request generation at its start and drops its result once it has moved on.

#include "accounts/session/session_controller.h"

#include "accounts/session/session_rules.h"
#include "backend/backend_api.h"
#include "backend/backend_error_localization.h"
#include "connection/catalog/server_mapper.h"
#include "settings/analytics_service.h"

namespace tavin {

using namespace usermanager;

namespace {

// Callers test the first field and stop there; the second false says nothing about the
// subscription.
constexpr AccountRefreshResult kStale{false, false};

// How a failure of a check is handled.
enum class FailureKind { transient, authorization, otherStatus, timeout, other };

// Sorts by exception type, then by status code: 14 gives transient, 16 authorization, and a code
// outside both groups, such as 5, otherStatus. The pointer must hold an exception, as
// rethrow_exception requires; the checks test for that before they call their handlers.
FailureKind failureKindOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GrpcStatusError &status) {
        switch (status.code()) {
        case 2:
        case 4:
        case 8:
        case 13:
        case 14: return FailureKind::transient;
        case 7:
        case 16: return FailureKind::authorization;
        default: return FailureKind::otherStatus;
        }
    } catch (const TimeoutException &) {
        return FailureKind::timeout;
    } catch (...) {
    }
    return FailureKind::other;
}

// Text of "  a1 " becomes "a1", and text of spaces alone becomes none, so a blank field does not
// pass for an id.
std::optional<QString> trimmedOrNone(const std::string &text)
{
    const QString value = fromStd(text).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// An unset protobuf integer reads as 0 by default, so 0 counts as missing, as do negative values;
// 1 is the smallest value kept.
std::optional<qint64> positiveOrNone(std::int64_t value)
{
    if (value < 1)
        return std::nullopt;
    return value;
}

// A full check that ran into the other one keeps the count while it lives.
class FullCheckScope {
public:
    // Only the check that raises the count from 0 to 1 records its entry status; one that starts
    // meanwhile makes the count 2 and leaves the record alone.
    FullCheckScope(int &running, AuthGateStatus &first, AuthGateStatus entry) : m_running(running)
    {
        if (m_running++ == 0)
            first = entry;
    }
    // Runs on an early co_return and on an exception alike, so the count cannot stay up after a
    // check has ended.
    ~FullCheckScope() { --m_running; }

private:
    int &m_running;
};

} // namespace

QCoro::Task<> SessionController::restoreSession()
{
    // Raising the counter makes checks already under way drop their results.
    const quint64 generation = ++m_requestGeneration;
    setStatus(AuthGateStatus::loading);
    m_identity = co_await m_identityStore.readAuthIdentity();
    m_authMethod = co_await m_identityStore.readAuthMethod();
    // Has to come before the signed-out test, because a session counts as signed out while no
    // access token is in memory.
    co_await m_authRepository.ensureTokensLoaded();
    // If the generation moved on during the awaits above, a newer operation owns the status and
    // this one must not overwrite it.
    if (generation != m_requestGeneration)
        co_return;
    if (isSignedOut()) {
        resetPayments();
        clearAccountState();
        setStatus(AuthGateStatus::unauthenticated);
        co_return;
    }
    co_await refreshSession();
}

// While a full check runs, m_status is checkingSubscription and no longer tells what stood there
// before. Example: check A enters at authorized; check B starts during it, finds a count of 1 and
// gets authorized too, so a failure of B can still restore that status.
AuthGateStatus SessionController::fullCheckEntryStatus() const
{
    if (m_status == AuthGateStatus::checkingSubscription && m_runningFullChecks > 0)
        return m_firstFullCheckEntry;
    return m_status;
}

QCoro::Task<> SessionController::refreshSession()
{
    const quint64 generation = m_requestGeneration;
    const AuthGateStatus entry = fullCheckEntryStatus();
    if (isSignedOut()) {
        clearAccountState();
        setStatus(AuthGateStatus::unauthenticated);
        co_return;
    }
    // The entry status is read and the count raised before the status turns to
    // checkingSubscription, since fullCheckEntryStatus needs both to recover the earlier status
    // for an overlapping check.
    FullCheckScope scope(m_runningFullChecks, m_firstFullCheckEntry, entry);
    setStatus(AuthGateStatus::checkingSubscription);
    setLastError(std::nullopt);

    // outcomeOf turns an exception into a value, because C++ forbids co_await inside a catch block
    // and the handler has to await. A failure from an outdated generation is dropped.
    const std::exception_ptr failure = (co_await outcomeOf(fullCheckSteps(generation))).failure;
    if (failure && generation == m_requestGeneration)
        co_await handleFullCheckFailure(generation, entry, failure);
}

// Finds the verdict for both the full and the background check, which then act on it in their own
// ways. An exception from the snapshot request is not caught here and ends the check; only an
// answered but unusable snapshot leads on to the self info.
QCoro::Task<SessionController::CheckFinding> SessionController::checkFinding(quint64 generation)
{
    if (const auto snapshot = co_await refreshFromClientAppSnapshot(generation)) {
        if (!snapshot->ok)
            co_return CheckFinding{CheckFinding::stale};
        co_return CheckFinding{snapshot->hasActiveSubscription ? CheckFinding::active : CheckFinding::noSubscription,
                               true};
    }

    GetSelfInfoResponse selfInfo = co_await m_selfInfoLoader();
    if (generation != m_requestGeneration)
        co_return CheckFinding{CheckFinding::stale};
    if (!selfInfo.success()) {
        const bool revoked =
            co_await logoutIfDeviceRevoked(fromStd(selfInfo.error_code()), fromStd(selfInfo.message()));
        // The logout has already run, so stale keeps the callers from changing the state it left.
        if (revoked)
            co_return CheckFinding{CheckFinding::stale};
        co_return CheckFinding{CheckFinding::refused, false, std::move(selfInfo)};
    }

    const auto merged = co_await applyAccountProfile(generation, selfInfo);
    if (!merged.ok)
        co_return CheckFinding{CheckFinding::stale};
    const bool active = selfInfoHasActiveSubscription(selfInfo, nowSeconds()) || merged.hasActiveSubscription;
    co_return CheckFinding{active ? CheckFinding::active : CheckFinding::noSubscription, false};
}

QCoro::Task<> SessionController::fullCheckSteps(quint64 generation)
{
    CheckFinding found = co_await checkFinding(generation);
    switch (found.verdict) {
    case CheckFinding::stale: co_return;
    case CheckFinding::active:
        // The snapshot carries the plans; the self info's path loads them when none are kept.
        if (found.fromSnapshot) {
            markAuthorized();
            co_return;
        }
        if (co_await loadPlansIfNoneStillCurrent(generation))
            markAuthorized();
        co_return;
    case CheckFinding::noSubscription:
        setNetworkError(std::nullopt);
        setStatus(AuthGateStatus::noSubscription);
        if (found.fromSnapshot) {
            // applyClientAppSnapshot may just have filled the plans, so only an empty list calls
            // for a request.
            if (m_allPlans.isEmpty())
                co_await reloadPlansForNoSubscription(generation);
            co_return;
        }
        spawnLogged(m_deviceRegistration.registerDevice(), QStringLiteral("Device registration"));
        co_await reloadPlansForNoSubscription(generation);
        co_return;
    case CheckFinding::refused: break;
    }

    const GetSelfInfoResponse &selfInfo = found.refusal;
    // A refused self info does not settle the matter: the profile is fetched as well, and one that
    // shows an active subscription authorizes the user despite the refusal.
    const auto merged = co_await applyAccountProfile(generation, selfInfo);
    if (!merged.ok)
        co_return;
    if (merged.hasActiveSubscription) {
        markAuthorized();
        co_return;
    }
    // The merge leaves m_profile alone when getMe fails, so a profile from an earlier check may
    // still be held. It is then kept, and only the subscription id and expiry are reset.
    if (!m_profile) {
        clearAccountState();
    } else {
        setSubscriptionId(std::nullopt);
        setSubscriptionExpiresAt(std::nullopt);
    }
    // The backend answered: no transient failure is left standing.
    setNetworkError(std::nullopt);
    setLastError(signInErrorText(fromStd(selfInfo.error_code()), fromStd(selfInfo.message())));
    setStatus(AuthGateStatus::noSubscription);
    if (m_allPlans.isEmpty())
        co_await reloadPlansForNoSubscription(generation);
}

// Returns whether the caller may go on. With plans already held it awaits nothing and just
// compares generations; otherwise the load comes first, and the generation can change during it.
QCoro::Task<bool> SessionController::loadPlansIfNoneStillCurrent(quint64 generation)
{
    if (m_allPlans.isEmpty())
        co_await loadSubscriptionPlans();
    co_return generation == m_requestGeneration;
}

QCoro::Task<> SessionController::handleFullCheckFailure(quint64 generation, AuthGateStatus entry,
                                                        std::exception_ptr failure)
{
    // A check that found no settled status (start-up, a sign-in, stored tokens
    // behind the form, or another check still running) lands on authorized:
    // a network failure never signs out and never leaves the progress view up.
    const bool settled = entry == AuthGateStatus::authorized || entry == AuthGateStatus::noSubscription;
    // Example: restoreSession leaves loading as the entry status, so status code 14 in the first
    // check ends in authorized, while an entry of noSubscription is put back unchanged.
    const AuthGateStatus restored = settled ? entry : AuthGateStatus::authorized;

    switch (failureKindOf(failure)) {
    case FailureKind::transient:
        clearTransientError(failure);
        setStatus(restored);
        break;
    case FailureKind::timeout:
        clearTransientError(timeoutText());
        setStatus(restored);
        break;
    case FailureKind::authorization:
        // Staying signed in takes both an authorized entry and an error that does not force a
        // sign-out. The same error in a check entered at noSubscription or loading logs out.
        if (entry == AuthGateStatus::authorized && !isForcedSignOutError(failure)) {
            setNetworkError(std::nullopt);
            setStatus(AuthGateStatus::authorized);
        } else {
            co_await logout();
        }
        break;
    case FailureKind::otherStatus:
    case FailureKind::other:
        // Unlike a transient failure, this gives up the entry status: even an authorized session
        // lands on noSubscription, with the error text set.
        setLastError(localizeSignInError(failure));
        setStatus(AuthGateStatus::noSubscription);
        co_await reloadPlansForNoSubscription(generation);
        break;
    }
}

// Checks an authorized session without switching to checkingSubscription, so the status stands
// while the requests run. Other signed-in statuses go to refreshSession, which reads the
// generation for itself.
QCoro::Task<> SessionController::refreshInBackground()
{
    const quint64 generation = m_requestGeneration;
    if (isSignedOut()) {
        clearAccountState();
        setStatus(AuthGateStatus::unauthenticated);
        co_return;
    }
    if (m_status != AuthGateStatus::authorized) {
        co_await refreshSession();
        co_return;
    }
    const std::exception_ptr failure = (co_await outcomeOf(backgroundCheckSteps(generation))).failure;
    if (failure && generation == m_requestGeneration)
        co_await handleBackgroundFailure(failure);
}

// Acts on the same findings as fullCheckSteps, but an active one leaves the status alone, and a
// refusal is judged by its code and message without asking for the profile again.
QCoro::Task<> SessionController::backgroundCheckSteps(quint64 generation)
{
    CheckFinding found = co_await checkFinding(generation);
    switch (found.verdict) {
    case CheckFinding::stale: co_return;
    case CheckFinding::active:
        if (co_await loadPlansIfNoneStillCurrent(generation))
            setNetworkError(std::nullopt);
        co_return;
    case CheckFinding::noSubscription:
        setNetworkError(std::nullopt);
        setStatus(AuthGateStatus::noSubscription);
        co_await reloadPlansForNoSubscription(generation);
        co_return;
    case CheckFinding::refused: break;
    }

    const QString code = fromStd(found.refusal.error_code());
    const QString message = fromStd(found.refusal.message());
    if (isForcedSignOutCode(code, message)) {
        co_await logout();
        co_return;
    }
    if (isSubscriptionMissingCode(code, message)) {
        clearAccountState();
        setNetworkError(std::nullopt);
        setLastError(signInErrorText(code, message));
        setStatus(AuthGateStatus::noSubscription);
        co_await reloadPlansForNoSubscription(generation);
        co_return;
    }
    // Falls back from message to code to a fixed text, so the text passed on is not empty: a
    // message of spaces with code "x7" gives "x7". The status stays as it was.
    QString text = message.trimmed();
    if (text.isEmpty())
        text = code.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("background self-info check failed");
    clearTransientError(text);
}

// Only a forced sign-out ends the session here; other authorization failures just clear the
// network error. An otherStatus failure is handled like a transient one, where the full check
// would go to noSubscription.
QCoro::Task<> SessionController::handleBackgroundFailure(std::exception_ptr failure)
{
    switch (failureKindOf(failure)) {
    case FailureKind::authorization:
        setNetworkError(std::nullopt);
        if (isForcedSignOutError(failure))
            co_await logout();
        break;
    case FailureKind::timeout: clearTransientError(timeoutText()); break;
    case FailureKind::transient:
    case FailureKind::otherStatus:
    case FailureKind::other: clearTransientError(failure); break;
    }
}

// Takes its strings by value, so the coroutine keeps them while logout suspends. True means the
// session was ended here, and callers then report stale.
QCoro::Task<bool> SessionController::logoutIfDeviceRevoked(QString errorCode, QString message)
{
    // A blank errorCode makes the message the text that is searched for a code.
    const QString code = backendErrorCodeOfText(errorCode.trimmed().isEmpty() ? message : errorCode);
    if (code != QLatin1String("account_device_revoked") && code != QLatin1String("account_device_not_found"))
        co_return false;
    setNetworkError(std::nullopt);
    setLastError(signInErrorText(errorCode, message));
    co_await logout();
    co_return true;
}

// Has three kinds of answer: none sends checkFinding on to the self info, kStale stops the check,
// and a merged result settles it.
QCoro::Task<std::optional<AccountRefreshResult>> SessionController::refreshFromClientAppSnapshot(quint64 generation)
{
    const GetClientAppSnapshotResponse snapshot = co_await m_snapshotRepository.fetch();
    if (generation != m_requestGeneration)
        co_return kStale;
    if (snapshot.success()) {
        if (snapshot.has_profile() && snapshot.profile().success())
            co_return applyClientAppSnapshot(snapshot);
        co_return std::nullopt;
    }
    if (co_await logoutIfDeviceRevoked(fromStd(snapshot.error_code()), fromStd(snapshot.message())))
        co_return kStale;
    co_return std::nullopt;
}

// An empty or unchanged label returns early, which spares a write to the store and keeps a known
// label from being blanked.
void SessionController::updateIdentityFromProfile(const GetMeResponse &profile)
{
    const QString label = accountLoginOrEmail(profile);
    if (label.isEmpty() || m_identity == label)
        return;
    m_identity = label;
    spawnLogged(m_identityStore.saveIdentity(label), QStringLiteral("Saving the account label"));
}

// Has no suspension point, so the generation test its caller makes just before covers the whole
// merge. That is also why the analytics call is spawned and not awaited.
AccountRefreshResult SessionController::applyClientAppSnapshot(const GetClientAppSnapshotResponse &snapshot)
{
    const GetMeResponse &profile = snapshot.profile();
    setProfile(std::make_shared<const GetMeResponse>(profile));
    spawnLogged(AnalyticsService::instance().setUserId(fromStd(profile.user_id())), QStringLiteral("Analytics"));
    setSubscriptionId(trimmedOrNone(profile.subscription_id()));
    setSubscriptionExpiresAt(positiveOrNone(profile.subscription_expires_at_unix()));
    // Presence decides, not the value: a snapshot that sets auto_renew to false wins over true in
    // the profile, which counts only when the snapshot omits the field.
    setAutoRenew(snapshot.has_auto_renew() ? snapshot.auto_renew() : profile.auto_renew());
    setCardBound(snapshot.has_card_bound() ? snapshot.card_bound() : profile.card_bound());
    setTrafficQuota(applyProfileQuota(m_trafficQuota, profile));
    updateIdentityFromProfile(profile);
    if (snapshot.has_account_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(snapshot.account_device_limit_state()));
    else if (profile.has_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(profile.device_limit_state()));
    if (snapshot.channel_reward_status_available())
        setChannelRewardClaimed(snapshot.channel_reward_claimed());
    // An empty list keeps the plans already held; the servers below are set without such a test.
    if (!snapshot.subscriptions().empty()) {
        const auto plans = subscriptionPlansFromProto(snapshot.subscriptions());
        setAllPlans(plans);
        if (m_status != AuthGateStatus::authorized)
            setOfferedPlans(plans);
    }
    setServers(serverMapsFromRouteOptions(snapshot.routes()));
    // Comes after the profile's quota, so the route quota is worked into the result of that step.
    if (snapshot.has_quota())
        setTrafficQuota(applyRouteQuotaState(m_trafficQuota, snapshot.quota()));
    return AccountRefreshResult{true, meHasActiveSubscription(profile, nowSeconds())};
}

QCoro::Task<AccountRefreshResult> SessionController::applyAccountProfile(quint64 generation,
                                                                         GetSelfInfoResponse selfInfo)
{
    // Without the profile the self info alone decides.
    std::optional<GetMeResponse> profile = (co_await outcomeOf(m_authRepository.getMe())).value;
    if (generation != m_requestGeneration)
        co_return kStale;
    const bool selfActive = selfInfoHasActiveSubscription(selfInfo, nowSeconds());
    // The first field stays true here: a missing profile does not make the check stale, and the
    // self info's subscription is still applied.
    if (!profile || !profile->success()) {
        applySelfInfoSubscription(selfInfo);
        co_return AccountRefreshResult{true, selfActive};
    }

    setProfile(std::make_shared<const GetMeResponse>(*profile));
    co_await AnalyticsService::instance().setUserId(fromStd(profile->user_id()));
    auto subscriptionId = trimmedOrNone(profile->subscription_id());
    setSubscriptionId(subscriptionId ? subscriptionId : trimmedOrNone(selfInfo.subscription_id()));
    auto expiresAt = positiveOrNone(profile->subscription_expires_at_unix());
    // Example: a profile expiry of 0 becomes none, so the self info's 1900 is used; with 2500 in
    // the profile, 2500 stands. The id follows the same rule.
    setSubscriptionExpiresAt(expiresAt ? expiresAt : positiveOrNone(selfInfo.subscription_expires_at_unix()));
    setAutoRenew(profile->auto_renew());
    setCardBound(profile->card_bound());
    if (meHasQuotaFields(*profile)) {
        setTrafficQuota(applyProfileQuota(m_trafficQuota, *profile));
    } else {
        setTrafficQuota(applySelfInfoQuota(m_trafficQuota, selfInfo));
    }
    updateIdentityFromProfile(*profile);
    if (profile->has_device_limit_state())
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(profile->device_limit_state()));
    co_return AccountRefreshResult{true, meHasActiveSubscription(*profile, nowSeconds()) || selfActive};
}

// Writes none for a blank id or an expiry below 1, so old values do not linger. The held profile
// and the auto-renew and card flags are not touched.
void SessionController::applySelfInfoSubscription(const GetSelfInfoResponse &selfInfo)
{
    setSubscriptionId(trimmedOrNone(selfInfo.subscription_id()));
    setSubscriptionExpiresAt(positiveOrNone(selfInfo.subscription_expires_at_unix()));
    setTrafficQuota(applySelfInfoQuota(m_trafficQuota, selfInfo));
}

} // namespace tavin
