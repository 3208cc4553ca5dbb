/*
 * Supplies the server maps from the first source that has some: the session's maps, the reply's
 * route options, then its logical servers. loadServers passes failures on, while
 * loadServersOrFallback logs them and answers with the built-in locations. A reply with no entries
 * at all is not a failure and gives an empty list from both.
 */
#include "connection/catalog/server_service.h"

#include "connection/catalog/server_location.h"
#include "connection/catalog/server_mapper.h"

#include "backend/xray_connection_service.h"
#include "core/app_exception.h"
#include "core/async.h"

namespace tavin {

ServerService &ServerService::instance()
{
    static ServerService service(XrayServerApi::instance());
    return service;
}

ServerService::ServerService(XrayServerApi &api, SessionServerMaps sessionServerMaps)
    : m_api(api), m_sessionServerMaps(std::move(sessionServerMaps))
{
}

QList<Json> ServerService::builtInServers() { return toServerMaps(allServerLocations()); }

void ServerService::logLoadFailure(const QString &text, std::exception_ptr error)
{
    m_log.logError(QStringLiteral("⚠️ ") + text + QStringLiteral(": "), error);
}

namespace {

// Maps every entry; a FormatException skips the entry (logged), any other error ends the load.
template <typename Message, typename Mapper>
QList<Json> mapEntries(const google::protobuf::RepeatedPtrField<Message> &entries, Mapper map, const QString &skipText,
                       TaggedLogger &log)
{
    QList<Json> maps;
    for (const Message &entry : entries) {
        // The try block sits inside the loop so that one malformed entry does not cost the rest.
        try {
            maps << map(entry);
        } catch (const FormatException &) {
            log.logError(QStringLiteral("⚠️ ") + skipText + QStringLiteral(": "), std::current_exception());
        }
    }
    return maps;
}

} // namespace

QCoro::Task<QList<Json>> ServerService::loadServers()
{
    // An unset provider is skipped, and an empty session list falls through to the backend
    // request.
    if (m_sessionServerMaps) {
        QList<Json> session = m_sessionServerMaps();
        if (!session.isEmpty())
            co_return session;
    }

    const GetServersListResponse response = co_await m_api.getServersList();
    // Route options are preferred. The logical servers below are read when no option could be
    // mapped, and the two are never mixed.
    QList<Json> maps = mapEntries(response.routes(), ServerMapper::fromRouteOption,
                                  QStringLiteral("Skipping invalid route option while loading server list"), m_log);
    if (!maps.isEmpty())
        co_return maps;
    maps = mapEntries(response.servers(), ServerMapper::fromServerInfo,
                      QStringLiteral("Skipping invalid logical server while loading server list"), m_log);
    // Tells an empty catalogue from an unusable one: three routes that were all skipped and no
    // servers throw, while none of either returns the empty list.
    if (maps.isEmpty() && (response.routes_size() > 0 || response.servers_size() > 0))
        throw FormatException(QStringLiteral("Server catalog contains no valid locations"));
    co_return maps;
}

QCoro::Task<QList<Json>> ServerService::loadServersOrFallback()
{
    try {
        // Awaited inside the try block, because the task's exception surfaces at the await;
        // handing the task on unawaited would bypass the handlers.
        co_return co_await loadServers();
    } catch (const TimeoutException &) {
        logLoadFailure(QStringLiteral("gRPC timeout while loading server list"), std::current_exception());
    } catch (const GrpcStatusError &) {
        logLoadFailure(QStringLiteral("gRPC transport error while loading server list"), std::current_exception());
    } catch (const FormatException &) {
        // Covers the reply without a valid location as well, which loadServers throws as a
        // FormatException.
        logLoadFailure(QStringLiteral("gRPC payload mapping error while loading server list"),
                       std::current_exception());
    } catch (...) {
        // Takes whatever the handlers above did not, so that an unforeseen error also ends in the
        // fallback.
        logLoadFailure(QStringLiteral("Unexpected error while loading server list"), std::current_exception());
    }
    // Reached after a logged failure alone, since a successful load has already returned, even
    // with an empty list.
    co_return builtInServers();
}

} // namespace tavin
