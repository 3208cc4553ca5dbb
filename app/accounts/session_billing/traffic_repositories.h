/*
 * Each wrapper holds a reference to a service it does not own, so that service must outlive the
 * wrapper. The methods are plain functions, not coroutines: the service's own task is handed back,
 * so its result or exception reaches whoever awaits it.
 */
#pragma once

// The session controller's way to the traffic package purchase and the
// traffic auto top-up calls; each forwards unchanged.

#include "backend/backend_api.h"
#include "backend/xray_connection_service.h"

#include <QCoroTask>

namespace tavin {

class TrafficPackageRepository {
public:
    explicit TrafficPackageRepository(XrayConnectionService &service) : m_service(service) {}
    // The key comes from the caller and none is made here, so a caller that repeats a purchase
    // must itself pass the same key again.
    QCoro::Task<PurchaseTrafficPackageWithBalanceResponse> purchaseWithBalance(QString idempotencyKey,
                                                                               QString packageId)
    {
        return m_service.purchaseTrafficPackageWithBalance(std::move(idempotencyKey), std::move(packageId));
    }

private:
    XrayConnectionService &m_service;
};

class TrafficAutoTopUpRepository {
public:
    explicit TrafficAutoTopUpRepository(BackendApi &api) : m_api(api) {}
    QCoro::Task<usermanager::GetTrafficAutoTopUpStatusResponse> getStatus()
    {
        return m_api.getTrafficAutoTopUpStatus();
    }
    QCoro::Task<usermanager::SetTrafficAutoTopUpResponse> setEnabled(bool enabled)
    {
        return m_api.setTrafficAutoTopUp(enabled);
    }

private:
    BackendApi &m_api;
};

} // namespace tavin
