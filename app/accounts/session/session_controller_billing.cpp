// The session's billing operations: purchases from the balance (plans,
// traffic packages, extra device seats), auto renewal and traffic auto
// top-up, the channel bonus and the referral information. Each notes the
// request generation when it starts and writes session values only while it
// is unchanged, so an answer that ends after a sign-out or another sign-in
// never lands in the next account; the answer itself is still returned.

#include "accounts/session/session_controller.h"

#include "accounts/session_billing/idempotency_key.h"
#include "accounts/session/session_rules.h"
#include "backend/backend_error_codes.h"
#include "backend/payment_gateway_service.h"
#include "backend/backend_error_localization.h"
#include "core/json_readers.h"
#include "core/logger.h"

namespace tavin {

using namespace usermanager;

namespace {

std::string utf8(const QString &value) { return value.toStdString(); }

// Builds a refusal locally in the same shape as a backend answer, so callers of a purchase handle
// both through one response type instead of a separate error path.
template <typename Response>
Response failedPurchase(const QString &code, const QString &message, bool insufficientFunds)
{
    Response response;
    response.set_success(false);
    response.set_error_code(utf8(code));
    response.set_message(utf8(message));
    response.set_insufficient_funds(insufficientFunds);
    return response;
}

// Recognises a repeated claim from either the error code or the message text. Both are trimmed and
// lower-cased first, so " Already_Claimed " matches the first code. The message needs only to
// contain the phrase, while a code must match in full.
bool isChannelRewardAlreadyClaimed(const ClaimChannelSubscriptionRewardResponse &response)
{
    const QString code = fromStd(response.error_code()).trimmed().toLower();
    return code == QLatin1String("already_claimed") || code == QLatin1String("channel_reward_already_claimed")
        || code == QLatin1String("channel_subscription_reward_already_claimed")
        || fromStd(response.message()).trimmed().toLower().contains(QLatin1String("already claimed"));
}

} // namespace

// ---- Purchases from the balance ----

template <typename Response>
QCoro::Task<Response> SessionController::purchaseFailure(std::exception_ptr failure, quint64 generation)
{
    // Stays empty unless the failure is a GrpcStatusError, which makes it the test for whether the
    // failure came from gRPC.
    std::optional<int> status;
    QString message;
    // The exception is rethrown only to read its type. Its details are copied out because co_await
    // is not allowed inside a catch handler, and the sign-out below has to be awaited.
    try {
        std::rethrow_exception(failure);
    } catch (const GrpcStatusError &error) {
        status = error.code();
        message = error.statusMessage().value_or(QString()).trimmed();
    } catch (...) {
    }
    // Anything other than a gRPC status error goes back to the caller untouched.
    if (!status)
        std::rethrow_exception(failure);
    // Lack of funds is tested before the sign-out rule and becomes an ordinary response with the
    // insufficient_funds flag set, so the caller can react to it without catching an exception. An
    // empty server message is replaced by a fixed text.
    const QString code = backendErrorCodeOf(failure).value_or(QString());
    if (isInsufficientFundsError(code, message))
        co_return failedPurchase<Response>(QStringLiteral("insufficient_funds"),
                                           message.isEmpty() ? QStringLiteral("insufficient funds") : message, true);
    // A refusal of a signed-out or replaced session must not sign out the next one.
    if ((*status == 16 || isForcedSignOutError(failure)) && generation == m_requestGeneration)
        co_await logout();
    // The failure is passed on even after a sign-out, so the caller still learns that the purchase
    // did not go through.
    std::rethrow_exception(failure);
}

// Shared path of the plan and traffic package purchases. It loads the tokens, stops if the session
// is signed out, runs the request once and hands a failure to purchaseFailure. The generation
// comes from the caller, taken before any waiting here, so a session change during the token load
// counts too.
template <typename Response>
QCoro::Task<Response> SessionController::runBalancePurchase(std::function<QCoro::Task<Response>()> call,
                                                            quint64 generation)
{
    co_await m_authRepository.ensureTokensLoaded();
    // Must follow the token load. A signed-out session gets an "unauthorized" response, and `call`
    // is never invoked, so no purchase request is sent.
    if (isSignedOut()) {
        co_await logout();
        co_return failedPurchase<Response>(QStringLiteral("unauthorized"), QStringLiteral("unauthorized"), false);
    }
    // The exception is captured as a value, so the failure can be handled by another awaited
    // coroutine outside a catch block. Without a failure, the outcome holds the response.
    auto outcome = co_await outcomeOf(call());
    if (!outcome.failure)
        co_return std::move(*outcome.value);
    const std::exception_ptr failure = outcome.failure;
    auto handled = purchaseFailure<Response>(failure, generation);
    co_return co_await std::move(handled);
}

// Brings the account values up to date after a completed purchase. Load errors are caught here
// because the purchase has already succeeded and must not be reported as failed over a refresh.
QCoro::Task<> SessionController::quietAccountRefresh()
{
    std::exception_ptr failure;
    try {
        co_await loadPaymentAccount();
    } catch (...) {
    }
    // Read after the payment account load, so the snapshot and profile steps below belong to the
    // session that is current at this point.
    const quint64 generation = m_requestGeneration;
    try {
        // The snapshot is the preferred source. A true result ends the refresh, and otherwise the
        // self info request supplies the profile.
        auto snapshot = refreshFromClientAppSnapshot(generation);
        if (co_await std::move(snapshot))
            co_return;
        const GetSelfInfoResponse selfInfo = co_await m_selfInfoLoader();
        // Checked again because the session may have changed while the self info was loading.
        if (generation == m_requestGeneration && selfInfo.success()) {
            auto applied = applyAccountProfile(generation, selfInfo);
            co_await std::move(applied);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        clearTransientError(failure);
}

QCoro::Task<PurchaseSubscriptionWithBalanceResponse> SessionController::purchaseSubscriptionWithBalance(QString planId)
{
    const quint64 generation = m_requestGeneration;
    // The idempotency key is made when the call runs, after the tokens are loaded, and not when
    // the lambda is created. The plan id is captured by value, so it does not depend on the
    // argument's lifetime.
    const std::function<QCoro::Task<PurchaseSubscriptionWithBalanceResponse>()> call = [this, planId] {
        return m_authRepository.purchaseSubscriptionWithBalance(
            makeIdempotencyKey(QStringLiteral("subscription-balance"), m_clock), planId);
    };
    auto purchase = runBalancePurchase(call, generation);
    const PurchaseSubscriptionWithBalanceResponse response = co_await std::move(purchase);
    if (!response.success() || generation != m_requestGeneration)
        co_return response;

    setSubscriptionId(planId);
    // An expiry below 1 is stored as no expiry: 0 becomes nullopt, while 1 is kept as a real
    // timestamp.
    setSubscriptionExpiresAt(response.expires_at_unix() >= 1 ? std::optional<qint64>(response.expires_at_unix())
                                                             : std::nullopt);
    // Plans are fetched only when none are held. This wait can outlast the session, which is why
    // the generation is compared once more before the remaining writes.
    if (m_allPlans.isEmpty())
        co_await loadSubscriptionPlans();
    if (generation != m_requestGeneration)
        co_return response;
    // The gate is opened before the refresh, so a failed refresh does not keep the user from the
    // plan just bought.
    setOfferedPlans({});
    setNetworkError(std::nullopt);
    setStatus(AuthGateStatus::authorized);
    co_await quietAccountRefresh();
    co_return response;
}

QCoro::Task<PurchaseTrafficPackageWithBalanceResponse>
SessionController::purchaseTrafficPackageWithBalance(std::int64_t fallbackCreditedBytes, QString packageId)
{
    const quint64 generation = m_requestGeneration;
    const std::function<QCoro::Task<PurchaseTrafficPackageWithBalanceResponse>()> call = [this, packageId] {
        return m_trafficPackages.purchaseWithBalance(
            makeIdempotencyKey(QStringLiteral("traffic-package-balance"), m_clock), packageId);
    };
    auto purchase = runBalancePurchase(call, generation);
    const PurchaseTrafficPackageWithBalanceResponse response = co_await std::move(purchase);
    if (!response.success() || generation != m_requestGeneration)
        co_return response;
    // The quota is updated from the purchase answer first, so the new traffic shows without
    // waiting for the refresh and remains if that refresh fails.
    applyTrafficPackagePurchase(response, fallbackCreditedBytes);
    co_await quietAccountRefresh();
    co_return response;
}

void SessionController::applyTrafficPackagePurchase(const PurchaseTrafficPackageWithBalanceResponse &response,
                                                    std::int64_t fallbackCreditedBytes)
{
    // The namespace qualifier is required: inside this method the plain name finds the member of
    // the same name, which hides the free function that computes the new quota.
    setTrafficQuota(tavin::applyTrafficPackagePurchase(m_trafficQuota, response, fallbackCreditedBytes));
}

QCoro::Task<PurchaseExtraDeviceSeatResponse> SessionController::purchaseExtraDeviceSeat()
{
    // This purchase does not use runBalancePurchase, so an exception from the request goes
    // straight to the caller with no conversion into a response.
    const quint64 generation = m_requestGeneration;
    auto call =
        m_authRepository.purchaseExtraDeviceSeat(makeIdempotencyKey(QStringLiteral("extra-device-seat"), m_clock));
    const PurchaseExtraDeviceSeatResponse response = co_await std::move(call);
    // The seats are replaced by a new constant object, so a holder of the earlier pointer keeps an
    // unchanged state.
    if (response.success() && response.has_device_limit_state() && generation == m_requestGeneration)
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(response.device_limit_state()));
    co_return response;
}

QCoro::Task<CancelExtraDeviceSeatResponse> SessionController::cancelExtraDeviceSeat(QString seatId)
{
    const quint64 generation = m_requestGeneration;
    auto call = m_authRepository.cancelExtraDeviceSeat(seatId);
    const CancelExtraDeviceSeatResponse response = co_await std::move(call);
    // Taken whatever `success` says: a refused cancel still reports the seats.
    if (response.has_device_limit_state() && generation == m_requestGeneration)
        setDeviceLimitState(std::make_shared<const DeviceLimitState>(response.device_limit_state()));
    co_return response;
}

// ---- Auto renewal and traffic auto top-up ----

QCoro::Task<std::optional<GetAutoRenewStatusResponse>> SessionController::loadAutoRenewStatus()
{
    const quint64 generation = m_requestGeneration;
    // A refusal and an exception both end in nullopt and leave the stored renewal and card values
    // as they were.
    try {
        auto call = m_authRepository.getAutoRenewStatus();
        const GetAutoRenewStatusResponse response = co_await std::move(call);
        if (!response.success())
            co_return std::nullopt;
        if (generation == m_requestGeneration) {
            setAutoRenew(std::optional<bool>(response.auto_renew()));
            setCardBound(std::optional<bool>(response.card_bound()));
        }
        co_return response;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Unlike the status load, a refusal is thrown as a localized message, so the caller can show why
// the switch did not change.
QCoro::Task<> SessionController::setAutoRenewEnabled(bool enabled)
{
    const quint64 generation = m_requestGeneration;
    auto call = m_authRepository.setAutoRenew(enabled);
    const SetAutoRenewResponse response = co_await std::move(call);
    if (!response.success())
        throw PaymentMessageException(
            localizePaymentErrorCode(fromStd(response.error_code()), fromStd(response.message())));
    // Stores the state the server reports, not the requested `enabled`, so the two may differ.
    if (generation == m_requestGeneration)
        setAutoRenew(std::optional<bool>(response.auto_renew()));
}

QCoro::Task<std::optional<GetTrafficAutoTopUpStatusResponse>> SessionController::loadTrafficAutoTopUpStatus()
{
    const quint64 generation = m_requestGeneration;
    try {
        auto call = m_trafficAutoTopUp.getStatus();
        const GetTrafficAutoTopUpStatusResponse response = co_await std::move(call);
        if (!response.success())
            co_return std::nullopt;
        if (generation == m_requestGeneration) {
            // The quota is copied after the wait and only one field is changed, so other quota
            // values updated in the meantime are kept.
            TrafficQuotaSummary next = m_trafficQuota;
            next.autoTopUpEnabled = response.traffic_auto_topup_enabled();
            setTrafficQuota(std::move(next));
        }
        co_return response;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Refusals are thrown as in setAutoRenewEnabled, and the quota flag is taken from the server's
// answer.
QCoro::Task<> SessionController::setTrafficAutoTopUp(bool enabled)
{
    const quint64 generation = m_requestGeneration;
    auto call = m_trafficAutoTopUp.setEnabled(enabled);
    const SetTrafficAutoTopUpResponse response = co_await std::move(call);
    if (!response.success())
        throw PaymentMessageException(
            localizePaymentErrorCode(fromStd(response.error_code()), fromStd(response.message())));
    if (generation == m_requestGeneration) {
        TrafficQuotaSummary next = m_trafficQuota;
        next.autoTopUpEnabled = response.traffic_auto_topup_enabled();
        setTrafficQuota(std::move(next));
    }
}

// ---- Channel bonus and referral ----

QCoro::Task<std::optional<bool>> SessionController::loadChannelRewardStatus()
{
    const quint64 generation = m_requestGeneration;
    try {
        auto call = m_authRepository.getChannelSubscriptionRewardStatus();
        const GetChannelSubscriptionRewardStatusResponse response = co_await std::move(call);
        if (response.success()) {
            if (generation == m_requestGeneration)
                setChannelRewardClaimed(std::optional<bool>(response.claimed()));
            co_return std::optional<bool>(response.claimed());
        }
    } catch (...) {
    }
    // After a refusal or an exception the last known value is returned, so a failed check does not
    // turn a claimed bonus into an unclaimed one.
    co_return m_channelRewardClaimed;
}

QCoro::Task<ClaimChannelSubscriptionRewardResponse>
SessionController::claimChannelReward(ChannelRewardAnswered answered)
{
    const quint64 generation = m_requestGeneration;
    auto call = m_authRepository.claimChannelSubscriptionReward();
    const ClaimChannelSubscriptionRewardResponse response = co_await std::move(call);
    // Only a refused answer is examined, so a successful claim whose message happens to contain
    // the phrase still counts as new.
    const bool alreadyClaimed = !response.success() && isChannelRewardAlreadyClaimed(response);
    ClaimChannelSubscriptionRewardResponse answer = response;
    if (alreadyClaimed) {
        // A repeated claim is turned into success with claimed set to false, which lets the caller
        // tell it from a fresh one. The response is reset first, so only the fields set here carry
        // over, including the original message and code.
        answer = {};
        answer.set_success(true);
        answer.set_message(response.message());
        answer.set_error_code(response.error_code());
        answer.set_claimed(false);
    }
    // Called before the refresh, so the caller can show the result without waiting for it. It also
    // runs for refusals and after a session change, and an empty callback is allowed.
    if (answered)
        answered(answer);
    // A repeated claim also updates the session, since it proves that the bonus was taken earlier.
    if ((response.success() || alreadyClaimed) && generation == m_requestGeneration) {
        setChannelRewardClaimed(true);
        co_await refreshSession();
        // The refresh is a wait of its own, so the follow-up loads start only if the session is
        // still the same afterwards.
        if (generation == m_requestGeneration) {
            co_await loadChannelRewardStatus();
            // Started without being awaited, so the claim returns while the referral information
            // is still loading.
            spawnLogged(loadReferralInfo(), QStringLiteral("Referral info reload"));
        }
    }
    co_return answer;
}

QCoro::Task<SessionController::ReferralInfo> SessionController::loadReferralInfo()
{
    const quint64 generation = m_requestGeneration;
    try {
        auto call = m_authRepository.getReferralInfo();
        const GetReferralInfoResponse response = co_await std::move(call);
        if (response.success()) {
            // The same constant object is stored and returned, so the session and the caller share
            // one copy.
            auto info = std::make_shared<const GetReferralInfoResponse>(response);
            if (generation == m_requestGeneration)
                setReferralInfo(info);
            co_return info;
        }
    } catch (...) {
    }
    // A failed load falls back to the information already held, leaving the stored value
    // untouched.
    co_return m_referralInfo;
}

} // namespace tavin
