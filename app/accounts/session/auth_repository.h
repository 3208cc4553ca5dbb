/*
 * Gathers the BackendApi calls a session needs behind one class that holds a reference and nothing
 * else. The task-returning methods mirror backend calls, api() gives out the backend itself for
 * work that has no wrapper here, and accessToken() answers at once instead of through a task. No
 * result is cached, so calling a method twice calls the backend twice.
 */
#pragma once

#include "backend/backend_api.h"

#include <QCoroTask>

namespace tavin {

// The session controller's way to the account calls of BackendApi: each
// operation forwards its arguments and result unchanged.
class AuthRepository {
public:
    // Stores only the reference, so the backend must outlive this object.
    explicit AuthRepository(BackendApi &api) : m_api(api) {}

    BackendApi &api() { return m_api; }
    // The session's access token in memory (none or empty: signed out).
    const std::optional<QString> &accessToken() const { return m_api.accessToken(); }

    // Callers with nothing special to pass can leave KeepTokens out; a default-constructed value
    // is then sent on.
    QCoro::Task<usermanager::AuthenticateResponse> authenticate(usermanager::AuthenticateRequest request,
                                                                BackendApi::KeepTokens keepTokens = {});
    QCoro::Task<usermanager::AuthenticateResponse> resolveDeviceLimit(QString ticket, QString removeDeviceId,
                                                                      BackendApi::KeepTokens keepTokens = {});
    QCoro::Task<usermanager::RequestEmailCodeResponse> requestEmailCode(QString email);
    QCoro::Task<usermanager::GetMeResponse> getMe();
    QCoro::Task<> clearSession();
    QCoro::Task<> ensureTokensLoaded();
    QCoro::Task<usermanager::ListAccountDevicesResponse> listAccountDevices();
    QCoro::Task<usermanager::RemoveAccountDeviceResponse> removeAccountDevice(QString deviceId);
    QCoro::Task<usermanager::CreateTelegramAuthChallengeResponse> createTelegramChallenge();
    QCoro::Task<usermanager::GetTelegramAuthChallengeResponse> getTelegramChallenge(QString challengeId,
                                                                                    QString secret);
    QCoro::Task<usermanager::CancelTelegramAuthChallengeResponse> cancelTelegramChallenge(QString challengeId,
                                                                                          QString secret);
    QCoro::Task<usermanager::AuthenticateResponse>
    exchangeTelegramAuthChallenge(QString challengeId, QString secret, BackendApi::KeepTokens keepTokens = {});
    QCoro::Task<usermanager::ListSubscriptionsResponse> listSubscriptions();

    // Billing.
    QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse>
    purchaseSubscriptionWithBalance(QString idempotencyKey, QString subscriptionId);
    QCoro::Task<usermanager::GetAutoRenewStatusResponse> getAutoRenewStatus();
    QCoro::Task<usermanager::SetAutoRenewResponse> setAutoRenew(bool enabled);
    // The key comes from the caller, and this layer neither creates nor remembers one. A retry
    // meant as the same purchase therefore has to pass the same key again, while a new purchase
    // needs a new one.
    QCoro::Task<usermanager::PurchaseExtraDeviceSeatResponse> purchaseExtraDeviceSeat(QString idempotencyKey);
    QCoro::Task<usermanager::CancelExtraDeviceSeatResponse> cancelExtraDeviceSeat(QString seatId);
    QCoro::Task<usermanager::GetChannelSubscriptionRewardStatusResponse> getChannelSubscriptionRewardStatus();
    QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse> claimChannelSubscriptionReward();
    QCoro::Task<usermanager::GetReferralInfoResponse> getReferralInfo();

private:
    BackendApi &m_api;
};

} // namespace tavin
