#pragma once

#include "backend/backend_api.h"

#include "xray.pb.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tavin {

// A channel to the XrayManager service (the connection pairs the channel with
// the service's methods; the caller shuts it down).
QCoro::Task<std::shared_ptr<BackendChannel>> openXrayManagerConnection(BackendEndpoint endpoint);

// The XrayManager facade: the client-app snapshot, the route connection
// configuration of a location and the purchase of a traffic package with the
// account balance. Every call is authorised, 10 s, on its own channel.
class XrayConnectionService {
public:
    static XrayConnectionService &instance();
    explicit XrayConnectionService(BackendApi &session) : m_session(session) {}

    BackendApi &session() { return m_session; }

    QCoro::Task<GetClientAppSnapshotResponse> getClientAppSnapshot();
    // The raw GenerateRouteConnectionConfig call; the answer as received.
    QCoro::Task<GenerateRouteConnectionConfigResponse>
    requestRouteConnectionConfig(QString countryCode, QString city, XrayRouteMode mode, QString displayName,
                                 QString locale, QStringList preferredReliabilityTags);
    // Trims the package id; logs the request and the answer (never the key).
    QCoro::Task<PurchaseTrafficPackageWithBalanceResponse> purchaseTrafficPackageWithBalance(QString idempotencyKey,
                                                                                             QString packageId);

private:
    template <typename Response, typename Request>
    QCoro::Task<Response> callAuthorized(const char *method, Request request);

    BackendApi &m_session;
};

// The XrayServer endpoint holder of the server catalogue.
class XrayServerApi {
public:
    static XrayServerApi &instance();
    explicit XrayServerApi(BackendApi &session) : m_session(session) {}

    // GetServersList with an empty request: authorised, 8 s.
    QCoro::Task<GetServersListResponse> getServersList();

private:
    BackendApi &m_session;
};

} // namespace tavin
