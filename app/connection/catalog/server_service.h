#pragma once

// The location catalog: the session's server maps, else the backend's server
// list, else (after a failure) the built-in locations.

#include "core/json_readers.h"
#include "core/logger.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace tavin {

class XrayServerApi;

class ServerService {
public:
    // SessionController.serverMaps: the locations of the signed-in session.
    using SessionServerMaps = std::function<QList<Json>()>;

    static ServerService &instance();
    explicit ServerService(XrayServerApi &api, SessionServerMaps sessionServerMaps = {});

    // The session controller hands in its list once it exists.
    void setSessionServerMaps(SessionServerMaps provider) { m_sessionServerMaps = std::move(provider); }

    // The session's maps when it has any; else GetServersList: route options
    // first, logical servers when no route option maps. Fails with the call's
    // errors, or with a FormatException when a non-empty answer maps to nothing.
    QCoro::Task<QList<Json>> loadServers();
    // loadServers, or the built-in locations after any failure; never fails.
    QCoro::Task<QList<Json>> loadServersOrFallback();
    // germany, unitedKingdom, france, russia.
    static QList<Json> builtInServers();

private:
    void logLoadFailure(const QString &text, std::exception_ptr error);

    XrayServerApi &m_api;
    SessionServerMaps m_sessionServerMaps;
    TaggedLogger m_log{QStringLiteral("ServerService")};
};

} // namespace tavin
