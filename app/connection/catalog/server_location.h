#pragma once

#include "core/json_readers.h"

#include <QList>
#include <QString>

namespace tavin {

// The built-in fallback locations, in this order.
enum class ServerLocation { germany, unitedKingdom, france, russia };

QList<ServerLocation> allServerLocations();
QString displayNameOf(ServerLocation location);
QString flagOf(ServerLocation location);
QString codeOf(ServerLocation location);
// "ServerLocation.germany" and so on.
QString textFormOf(ServerLocation location);

// {"id", "name", "flag", "code", "config"}: id and code are the location's
// code; config is a fresh base configuration.
Json toServerMap(ServerLocation location);
QList<Json> toServerMaps(const QList<ServerLocation> &locations);

} // namespace tavin
