/*
 * Hands account, sign-in and billing calls to the BackendApi reference the repository holds and
 * passes back the task each call returns. The methods are ordinary functions without co_await or
 * co_return, so they add no coroutine frame, catch no exceptions and keep no state between calls.
 * Strings and requests arrive by value and are moved on, which lets a caller give up its own copy.
 * No method waits for or orders another; the sequence of calls is up to the caller.
 */
#include "accounts/session/auth_repository.h"

namespace tavin {

using namespace usermanager;

QCoro::Task<AuthenticateResponse> AuthRepository::authenticate(AuthenticateRequest request,
                                                               BackendApi::KeepTokens keepTokens)
{
    return m_api.authenticate(std::move(request), std::move(keepTokens));
}

// Answers with the same AuthenticateResponse as authenticate, so a caller can handle both results
// with the same code.
QCoro::Task<AuthenticateResponse> AuthRepository::resolveDeviceLimit(QString ticket, QString removeDeviceId,
                                                                     BackendApi::KeepTokens keepTokens)
{
    return m_api.resolveDeviceLimit(std::move(ticket), std::move(removeDeviceId), std::move(keepTokens));
}

QCoro::Task<RequestEmailCodeResponse> AuthRepository::requestEmailCode(QString email)
{
    return m_api.requestEmailCode(std::move(email));
}

QCoro::Task<GetMeResponse> AuthRepository::getMe() { return m_api.getMe(); }
QCoro::Task<> AuthRepository::clearSession() { return m_api.clearSession(); }
QCoro::Task<> AuthRepository::ensureTokensLoaded() { return m_api.ensureTokensLoaded(); }
QCoro::Task<ListAccountDevicesResponse> AuthRepository::listAccountDevices() { return m_api.listAccountDevices(); }

QCoro::Task<RemoveAccountDeviceResponse> AuthRepository::removeAccountDevice(QString deviceId)
{
    return m_api.removeAccountDevice(std::move(deviceId));
}

QCoro::Task<CreateTelegramAuthChallengeResponse> AuthRepository::createTelegramChallenge()
{
    return m_api.createTelegramAuthChallenge();
}

// Takes id and secret together, as the cancel and exchange calls do, so a caller has to keep both
// until the challenge is finished.
QCoro::Task<GetTelegramAuthChallengeResponse> AuthRepository::getTelegramChallenge(QString challengeId, QString secret)
{
    return m_api.getTelegramAuthChallenge(std::move(challengeId), std::move(secret));
}

QCoro::Task<CancelTelegramAuthChallengeResponse> AuthRepository::cancelTelegramChallenge(QString challengeId,
                                                                                         QString secret)
{
    return m_api.cancelTelegramAuthChallenge(std::move(challengeId), std::move(secret));
}

// Ends in an AuthenticateResponse and takes a KeepTokens, which makes it a sign-in call on a par
// with authenticate.
QCoro::Task<AuthenticateResponse> AuthRepository::exchangeTelegramAuthChallenge(QString challengeId, QString secret,
                                                                                BackendApi::KeepTokens keepTokens)
{
    return m_api.exchangeTelegramAuthChallenge(std::move(challengeId), std::move(secret), std::move(keepTokens));
}

QCoro::Task<ListSubscriptionsResponse> AuthRepository::listSubscriptions() { return m_api.listSubscriptions(); }

QCoro::Task<PurchaseSubscriptionWithBalanceResponse>
AuthRepository::purchaseSubscriptionWithBalance(QString idempotencyKey, QString subscriptionId)
{
    // The two strings change places here: the repository takes the key first, the backend the
    // subscription first. Key "k1" and subscription "s1" become the call ("s1", "k1"). Both are
    // QString, so a wrong order would still compile.
    return m_api.purchaseSubscriptionWithBalance(std::move(subscriptionId), std::move(idempotencyKey));
}

QCoro::Task<GetAutoRenewStatusResponse> AuthRepository::getAutoRenewStatus() { return m_api.getAutoRenewStatus(); }

QCoro::Task<SetAutoRenewResponse> AuthRepository::setAutoRenew(bool enabled) { return m_api.setAutoRenew(enabled); }

QCoro::Task<PurchaseExtraDeviceSeatResponse> AuthRepository::purchaseExtraDeviceSeat(QString idempotencyKey)
{
    return m_api.purchaseExtraDeviceSeat(std::move(idempotencyKey));
}

QCoro::Task<CancelExtraDeviceSeatResponse> AuthRepository::cancelExtraDeviceSeat(QString seatId)
{
    return m_api.cancelExtraDeviceSeat(std::move(seatId));
}

QCoro::Task<GetChannelSubscriptionRewardStatusResponse> AuthRepository::getChannelSubscriptionRewardStatus()
{
    return m_api.getChannelSubscriptionRewardStatus();
}

QCoro::Task<ClaimChannelSubscriptionRewardResponse> AuthRepository::claimChannelSubscriptionReward()
{
    return m_api.claimChannelSubscriptionReward();
}

QCoro::Task<GetReferralInfoResponse> AuthRepository::getReferralInfo() { return m_api.getReferralInfo(); }

} // namespace tavin
