/*
 * Sends the XrayManager and XrayServer calls over gRPC channels opened for one call each. A public
 * method builds its request, a channel is opened to the session's current endpoint, and
 * runOnConnection runs the call on it while the session's runAuthorized supplies the call options.
 * Both facades keep only a reference to the BackendApi, which must therefore outlive them; their
 * shared instances use the process-wide one.
 */
#include "backend/xray_connection_service.h"

#include "backend/request_builders.h"
#include "core/logger.h"

namespace tavin {

using namespace std::chrono_literals;

QCoro::Task<std::shared_ptr<BackendChannel>> openXrayManagerConnection(BackendEndpoint endpoint)
{
    return BackendChannel::open(std::move(endpoint));
}

XrayConnectionService &XrayConnectionService::instance()
{
    static XrayConnectionService service(BackendApi::instance());
    return service;
}

// Shared path of the XrayManager calls: "GetClientAppSnapshot" becomes
// "/XrayManager/GetClientAppSnapshot". The request is taken by value so that it lives in this
// coroutine's frame. The lambdas refer to it and to the path by reference, which holds because the
// frame stays alive until the awaited call has ended.
template <typename Response, typename Request>
QCoro::Task<Response> XrayConnectionService::callAuthorized(const char *method, Request request)
{
    const QString path = QStringLiteral("/XrayManager/") + QLatin1String(method);
    co_return co_await runOnConnection(
        openXrayManagerConnection(m_session.endpoint()),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<Response> {
            // The request is passed without a move, so the lambda can be run again with fresh
            // options and still send the full request.
            co_return co_await m_session.runAuthorized<Response>(
                10s, [&](CallOptions options) { return channel->unary<Response>(path, request, std::move(options)); });
        });
}

QCoro::Task<GetClientAppSnapshotResponse> XrayConnectionService::getClientAppSnapshot()
{
    // Not a coroutine itself: the request is built at once and moved into the task that is
    // returned.
    return callAuthorized<GetClientAppSnapshotResponse>("GetClientAppSnapshot", buildClientAppSnapshotRequest());
}

QCoro::Task<GenerateRouteConnectionConfigResponse>
XrayConnectionService::requestRouteConnectionConfig(QString countryCode, QString city, XrayRouteMode mode,
                                                    QString displayName, QString locale,
                                                    QStringList preferredReliabilityTags)
{
    return callAuthorized<GenerateRouteConnectionConfigResponse>(
        "GenerateRouteConnectionConfig",
        buildRouteConnectionConfigRequest(countryCode, city, mode, displayName, locale, preferredReliabilityTags));
}

QCoro::Task<PurchaseTrafficPackageWithBalanceResponse>
XrayConnectionService::purchaseTrafficPackageWithBalance(QString idempotencyKey, QString packageId)
{
    static TaggedLogger log(QStringLiteral("XrayConnectionService"));
    const QString trimmedId = packageId.trimmed();
    // Read for the log line; callAuthorized asks the session for the endpoint again when it opens
    // the channel.
    const BackendEndpoint endpoint = m_session.endpoint();
    log.log(QStringLiteral("➡️ Request purchaseTrafficPackageWithBalance: packageId=%1 host=%2 port=%3 timeout=10s")
                .arg(trimmedId, endpoint.host)
                .arg(endpoint.port));
    PurchaseTrafficPackageWithBalanceResponse response;
    try {
        response = co_await callAuthorized<PurchaseTrafficPackageWithBalanceResponse>(
            "PurchaseTrafficPackageWithBalance", buildPurchaseTrafficPackageRequest(idempotencyKey, trimmedId));
    } catch (...) {
        // Only a thrown failure comes here, and it is rethrown unchanged for the caller. A refusal
        // carried in the answer, such as insufficient funds, is returned normally and logged below
        // with its flags.
        log.logError(QStringLiteral("❌ purchaseTrafficPackageWithBalance failed: "), std::current_exception());
        throw;
    }
    log.log(QStringLiteral(
                "⬅️ Response purchaseTrafficPackageWithBalance: success=%1, errorCode=\"%2\", insufficientFunds=%3")
                .arg(response.success() ? "true" : "false", QString::fromStdString(response.error_code()),
                     response.insufficient_funds() ? "true" : "false"));
    co_return response;
}

XrayServerApi &XrayServerApi::instance()
{
    static XrayServerApi api(BackendApi::instance());
    return api;
}

QCoro::Task<GetServersListResponse> XrayServerApi::getServersList()
{
    // Written out instead of using callAuthorized, which is bound to the XrayManager path and to
    // 10 s.
    co_return co_await runOnConnection(
        BackendChannel::open(m_session.endpoint()),
        [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<GetServersListResponse> {
            co_return co_await m_session.runAuthorized<GetServersListResponse>(8s, [&](CallOptions options) {
                return channel->unary<GetServersListResponse>(QStringLiteral("/XrayServer/GetServersList"),
                                                              GetServersListRequest(), std::move(options));
            });
        });
}

} // namespace tavin
