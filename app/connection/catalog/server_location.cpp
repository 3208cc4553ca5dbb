/*
 * Describes the built-in fallback locations and renders them as server maps. The switches supply
 * the texts of a location, and toServerMap joins them with a base configuration. A new location
 * needs its enumerator, an entry in the list and a case in each of the four switches.
 */
#include "connection/catalog/server_location.h"

#include "connection/xray/base_xray_config.h"

namespace tavin {

QList<ServerLocation> allServerLocations()
{
    // Kept by hand: an enumerator left out here still compiles but is not offered as a fallback.
    // The order carries through toServerMaps.
    return {ServerLocation::germany, ServerLocation::unitedKingdom, ServerLocation::france, ServerLocation::russia};
}

QString displayNameOf(ServerLocation location)
{
    // Without a default label the compiler can warn about an unhandled enumerator. The return
    // after the switch serves values outside the enumeration.
    switch (location) {
    case ServerLocation::germany: return QStringLiteral("Germany");
    case ServerLocation::unitedKingdom: return QStringLiteral("United Kingdom");
    case ServerLocation::france: return QStringLiteral("France");
    case ServerLocation::russia: return QStringLiteral("Russia");
    }
    return {};
}

QString flagOf(ServerLocation location)
{
    switch (location) {
    case ServerLocation::germany: return QStringLiteral("🇩🇪");
    case ServerLocation::unitedKingdom: return QStringLiteral("🇬🇧");
    case ServerLocation::france: return QStringLiteral("🇫🇷");
    case ServerLocation::russia: return QStringLiteral("🇷🇺");
    }
    return {};
}

QString codeOf(ServerLocation location)
{
    // These codes agree with what normalizeCountryCode yields, hence "GB" and not "UK".
    switch (location) {
    case ServerLocation::germany: return QStringLiteral("DE");
    case ServerLocation::unitedKingdom: return QStringLiteral("GB");
    case ServerLocation::france: return QStringLiteral("FR");
    case ServerLocation::russia: return QStringLiteral("RU");
    }
    return {};
}

QString textFormOf(ServerLocation location)
{
    // Spelled out because the language offers no plain way to get an enumerator's name at run
    // time.
    switch (location) {
    case ServerLocation::germany: return QStringLiteral("ServerLocation.germany");
    case ServerLocation::unitedKingdom: return QStringLiteral("ServerLocation.unitedKingdom");
    case ServerLocation::france: return QStringLiteral("ServerLocation.france");
    case ServerLocation::russia: return QStringLiteral("ServerLocation.russia");
    }
    return {};
}

Json toServerMap(ServerLocation location)
{
    // No "city", "mode" or "connectable" is written; ServerEntry::fromJson then reads an empty
    // city, "STANDARD" and true.
    Json map = Json::object();
    map["id"] = toStd(codeOf(location));
    map["name"] = toStd(displayNameOf(location));
    map["flag"] = toStd(flagOf(location));
    map["code"] = toStd(codeOf(location));
    map["config"] = baseXrayConfig();
    return map;
}

QList<Json> toServerMaps(const QList<ServerLocation> &locations)
{
    QList<Json> maps;
    for (ServerLocation location : locations)
        maps << toServerMap(location);
    return maps;
}

} // namespace tavin
