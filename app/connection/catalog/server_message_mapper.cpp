// The mappers over the backend's generated messages.

#include "connection/catalog/server_mapper.h"

#include "core/app_exception.h"

#include "xray.pb.h"

namespace tavin {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

Json tagsOf(const google::protobuf::RepeatedPtrField<std::string> &tags)
{
    // Started as an array so that an entry without tags yields [] and not null.
    Json out = Json::array();
    for (const std::string &tag : tags)
        out.push_back(tag);
    return out;
}

QString modeText(XrayServerRouteMode mode)
{
    switch (mode) {
    case XRAY_SERVER_ROUTE_MODE_GAMING: return QStringLiteral("GAMING");
    case XRAY_SERVER_ROUTE_MODE_TAVIN_5G: return QStringLiteral("TAVIN_5G");
    // Also takes the unspecified value and numbers this build does not know, which protobuf can
    // deliver.
    default: return QStringLiteral("STANDARD");
    }
}

// The texts match those of the overload above, and routeModeFromText turns them back into the same
// modes.
QString modeText(XrayRouteMode mode)
{
    switch (mode) {
    case XRAY_ROUTE_MODE_GAMING: return QStringLiteral("GAMING");
    case XRAY_ROUTE_MODE_TAVIN_5G: return QStringLiteral("TAVIN_5G");
    default: return QStringLiteral("STANDARD");
    }
}

// The keys every mapper writes, in their order.
struct MapFields {
    // The defaults matter, as a mapper leaves untouched what its message does not offer.
    // Connectable starts false here, so a mapper has to grant it.
    qint64 id = 0;
    QString name, flag, code, city, mode;
    bool billable = false, connectable = false, quotaLimitExceeded = false;
    Json reliabilityTags = Json::array();
    QString displayLabel, routeId;
    bool diagnosticCapable = false;
    QString address;
    qint64 port = 0;
    bool isPro = false;
    qint64 connections = 0;

    Json toMap() const
    {
        Json map = Json::object();
        // Written as text although it is a number; ServerEntry::fromJson parses it back.
        map["id"] = toStd(QString::number(id));
        map["name"] = toStd(name);
        map["flag"] = toStd(flag);
        map["code"] = toStd(code);
        map["city"] = toStd(city);
        map["mode"] = toStd(mode);
        map["billable"] = billable;
        map["connectable"] = connectable;
        map["quota_limit_exceeded"] = quotaLimitExceeded;
        map["reliability_tags"] = reliabilityTags;
        map["display_label"] = toStd(displayLabel);
        map["route_id"] = toStd(routeId);
        map["diagnostic_capable"] = diagnosticCapable;
        // ServerEntry reads "address" and "port" from here first. The defaults, an empty address
        // and port 0, read back as none.
        map["config"] =
            Json{{"address", toStd(address)}, {"port", port}, {"isPro", isPro}, {"connections", connections}};
        return map;
    }
};

// Does not trim, so a text of spaces would win; callers trim what they pass.
QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

Json ServerMapper::fromServerInfo(const ServerInfo &info)
{
    if (q(info.ip()).trimmed().isEmpty())
        throw FormatException(QStringLiteral("Server IP is empty"));
    bool ok = false;
    // The port arrives as text. Anything that is not a number becomes -1 and fails the check below
    // together with 0.
    int port = q(info.port()).toInt(&ok);
    if (!ok)
        port = -1;
    if (port < 1)
        throw FormatException(QStringLiteral("Invalid server port: ") + q(info.port()));

    // The country value takes precedence, and the free location text is used for other values:
    // "FRANCE" gives "FR". Without either the entry is rejected.
    QString code;
    if (info.country() == XRAY_SERVER_COUNTRY_GERMANY)
        code = QStringLiteral("DE");
    else if (info.country() == XRAY_SERVER_COUNTRY_RUSSIA)
        code = QStringLiteral("RU");
    else if (!q(info.location()).trimmed().isEmpty())
        code = normalizeCountryCode(q(info.location()));
    if (code.isEmpty())
        throw FormatException(QStringLiteral("Server location is empty"));

    MapFields f;
    f.mode = modeText(info.mode());
    f.routeId = q(info.logical_server_id()).trimmed();
    // The backend's own positive id wins, then the hash of the logical server id, then a hash of a
    // composed key such as "ip:443:DE:STANDARD". Code, mode and route id must therefore be set
    // before this step.
    if (info.id() >= 1)
        f.id = info.id();
    else if (!f.routeId.isEmpty())
        f.id = stableServerId(f.routeId);
    else
        f.id = stableServerId(q(info.ip()) + u':' + q(info.port()) + u':' + code + u':' + f.mode);

    f.quotaLimitExceeded = info.quota_limit_exceeded();
    // An unspecified mode counts as connectable even when the flag is false, but an exceeded quota
    // overrules both.
    f.connectable = !f.quotaLimitExceeded && (info.connectable() || info.mode() == XRAY_SERVER_ROUTE_MODE_UNSPECIFIED);
    // TAVIN_5G is billable whatever the flag says, GAMING is not even with the flag set, and
    // STANDARD follows the flag.
    f.billable = f.mode == u"TAVIN_5G" || (info.billable() && f.mode != u"GAMING");

    f.displayLabel = q(info.display_label()).trimmed();
    // The trimmed location is the fallback for a code outside the country table; the bare code
    // comes last.
    f.name = firstNonEmpty({f.displayLabel, englishNameForCode(code, q(info.location()).trimmed())});
    f.flag = flagForCode(code);
    f.code = code;
    // Other city values leave the city empty.
    if (info.city() == XRAY_SERVER_CITY_MOSCOW)
        f.city = QStringLiteral("Moscow");
    else if (info.city() == XRAY_SERVER_CITY_FRANKFURT)
        f.city = QStringLiteral("Frankfurt");
    f.reliabilityTags = tagsOf(info.reliability_tags());
    // Address and port have already passed the checks above, so being connectable is enough here.
    f.diagnosticCapable = f.connectable;
    f.address = q(info.ip());
    f.port = port;
    f.isPro = info.pro();
    f.connections = info.connection_count();
    return f.toMap();
}

Json ServerMapper::fromRouteOption(const RouteOptionInfo &option)
{
    const QString code = normalizeCountryCode(q(option.country_code()));
    if (code.isEmpty())
        throw FormatException(QStringLiteral("Route country is empty"));

    // This message supplies no address, port or connection count, so those keep their defaults and
    // the entry stays not diagnostic capable.
    MapFields f;
    f.code = code;
    f.mode = modeText(option.mode());
    f.quotaLimitExceeded = option.quota_limit_exceeded();
    f.connectable = option.connectable() && !f.quotaLimitExceeded;
    f.routeId = q(option.route_id()).trimmed();
    if (!f.routeId.isEmpty()) {
        f.id = stableServerId(f.routeId);
    } else {
        QStringList serverIds;
        for (const std::string &id : option.server_ids())
            serverIds << q(id);
        // Without a route id the key is built like "DE:GAMING:a,b". The order of the server ids
        // counts: "b,a" gives another id.
        f.id = stableServerId(code + u':' + f.mode + u':' + serverIds.join(u','));
    }
    f.displayLabel = q(option.display_label()).trimmed();
    // The code serves as its own fallback, so the name is not empty even for a country outside the
    // table.
    f.name = firstNonEmpty({f.displayLabel, q(option.country_name()).trimmed(), englishNameForCode(code, code)});
    f.flag = flagForCode(code);
    f.city = q(option.city());
    // Billable and isPro follow from the mode alone for route options.
    f.billable = f.mode == u"TAVIN_5G";
    f.reliabilityTags = tagsOf(option.reliability_tags());
    f.isPro = f.mode == u"TAVIN_5G";
    return f.toMap();
}

std::optional<Json> SnapshotRouteMapper::fromRouteOption(const XrayRouteOption &option)
{
    // Protobuf returns a default instance for an unset submessage, so both references are valid
    // without a check; they live as long as `option`.
    const XrayRouteInfo &route = option.route();
    const XrayRouteDisplayMetadata &display = option.display();
    // The display metadata wins over the route's own value, here and for city and tags below.
    const QString code =
        normalizeCountryCode(!display.country_code().empty() ? q(display.country_code()) : q(route.country_code()));
    // Gives none where ServerMapper would throw, so one nameless option does not end the caller's
    // loop.
    if (code.isEmpty())
        return std::nullopt;

    MapFields f;
    f.code = code;
    f.mode = modeText(route.mode());
    // Without a primary transport the address stays empty and the port 0.
    if (route.has_primary_transport()) {
        f.address = q(route.primary_transport().host()).trimmed();
        f.port = route.primary_transport().port();
    }
    // Either flag is enough to block the route.
    f.quotaLimitExceeded = option.quota_limit_exceeded() || display.quota_limit_exceeded();
    f.connectable = option.connectable() && !f.quotaLimitExceeded;
    // Stricter than connectable: a route without a transport can be connectable yet not diagnostic
    // capable, as there is no endpoint to test.
    f.diagnosticCapable = f.connectable && !f.address.isEmpty() && f.port > 0;
    f.routeId = q(route.route_id()).trimmed();
    if (!f.routeId.isEmpty()) {
        f.id = stableServerId(f.routeId);
    } else {
        QStringList serverIds;
        // The hops' server ids take the place of the option's server list, in hop order.
        for (const XrayRouteHop &hop : route.hops())
            serverIds << q(hop.server_id());
        f.id = stableServerId(code + u':' + f.mode + u':' + serverIds.join(u','));
    }
    f.displayLabel = q(display.display_label()).trimmed();
    f.name = firstNonEmpty(
        {f.displayLabel, q(display.country_name()).trimmed(), ServerMapper::englishNameForCode(code, code)});
    f.flag = ServerMapper::flagForCode(code);
    f.city = !display.city().empty() ? q(display.city()) : q(route.city());
    f.billable = f.mode == u"TAVIN_5G";
    // The display tags replace the route's tags; the two lists are not merged.
    f.reliabilityTags =
        display.reliability_tags_size() > 0 ? tagsOf(display.reliability_tags()) : tagsOf(route.reliability_tags());
    f.isPro = f.mode == u"TAVIN_5G";
    return f.toMap();
}

QList<Json> serverMapsFromRouteOptions(const google::protobuf::RepeatedPtrField<XrayRouteOption> &options)
{
    QList<Json> maps;
    for (const XrayRouteOption &option : options) {
        // Options without a country are dropped silently, so the result can be shorter than the
        // input and positions need not match.
        if (auto map = SnapshotRouteMapper::fromRouteOption(option))
            maps << *map;
    }
    return maps;
}

} // namespace tavin
