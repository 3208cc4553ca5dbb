/*
 * Reads a loosely typed server map into a ServerEntry, so that a missing or mistyped key costs its
 * own value and not the whole entry. Texts and booleans go through tolerant readers with defaults.
 * The proxy address and port are sought directly in "config", the flat shape the message mappers
 * write, and then in the first usable "proxy" outbound of a full Xray configuration.
 */
#include "connection/catalog/server_entry.h"

#include "connection/xray/xray_json.h"

namespace tavin {

namespace {

QString textOr(const Json &map, const char *key, const QString &fallback)
{
    // The fallback applies when the member has no text form; an empty text that is present stays
    // empty.
    return textFormOfJson(memberOf(map, key)).value_or(fallback);
}

// The number 443 and the text "443" both give 443; 0, -1 and "https" give none.
std::optional<int> positivePort(const Json &value)
{
    if (value.is_boolean())
        return std::nullopt;
    if (value.is_number_integer()) {
        const auto port = value.get<qint64>();
        // The range is checked before narrowing, so a value beyond int gives none instead of a
        // wrapped port.
        return port > 0 && port <= INT_MAX ? std::optional<int>(int(port)) : std::nullopt;
    }
    const auto text = textFormOfJson(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int port = text->toInt(&ok);
    return ok && port > 0 ? std::optional<int>(port) : std::nullopt;
}

// The first vnext server of the first outbound tagged "proxy" that has an
// object "settings", a non-empty "vnext" list and an object first element.
const Json *firstProxyServer(const Json &config)
{
    const Json &outbounds = memberOf(config, "outbounds");
    if (!outbounds.is_array())
        return nullptr;
    for (const Json &entry : outbounds) {
        // An unusable outbound is passed over rather than ending the search, so a later one with
        // the same tag can still serve.
        if (!entry.is_object() || memberOf(entry, "tag") != "proxy")
            continue;
        const Json &settings = memberOf(entry, "settings");
        if (!settings.is_object())
            continue;
        const Json &vnext = memberOf(settings, "vnext");
        // The pointer leads into `config`, which must outlive its use.
        if (vnext.is_array() && !vnext.empty() && vnext.front().is_object())
            return &vnext.front();
    }
    return nullptr;
}

// Stricter than textOr: a number is not converted to text but gives none.
std::optional<QString> nonBlankText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = fromStd(value.get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

bool ServerEntry::parseFlexibleBool(const Json &value, bool fallback) { return flexibleBool(value).value_or(fallback); }

std::optional<QString> ServerEntry::proxyAddressFromConfig(const Json &map)
{
    const Json &config = memberOf(map, "config");
    if (!config.is_object())
        return std::nullopt;
    if (auto address = nonBlankText(memberOf(config, "address")))
        return address;
    const Json *server = firstProxyServer(config);
    return server ? nonBlankText(memberOf(*server, "address")) : std::nullopt;
}

std::optional<int> ServerEntry::proxyPortFromConfig(const Json &map)
{
    const Json &config = memberOf(map, "config");
    if (!config.is_object())
        return std::nullopt;
    // Decided separately from the address, so one may come from "config" itself and the other from
    // the outbound.
    if (auto port = positivePort(memberOf(config, "port")))
        return port;
    const Json *server = firstProxyServer(config);
    return server ? positivePort(memberOf(*server, "port")) : std::nullopt;
}

ServerEntry ServerEntry::fromJson(const Json &map)
{
    ServerEntry entry;
    bool ok = false;
    // The mappers write ids as decimal text, which is parsed back here; a text such as "DE" is no
    // number and gives 0.
    entry.id = textOr(map, "id", QString()).trimmed().toLongLong(&ok);
    if (!ok)
        entry.id = 0;
    entry.name = textOr(map, "name", QStringLiteral("Unknown"));
    entry.flag = textOr(map, "flag", QStringLiteral("🌍"));
    entry.code = textOr(map, "code", QStringLiteral("UN"));
    entry.city = textOr(map, "city", QString());
    // Upper-cased but not checked against the known modes, so an unknown mode text is kept.
    entry.mode = textOr(map, "mode", QStringLiteral("STANDARD")).trimmed().toUpper();
    entry.billable = parseFlexibleBool(memberOf(map, "billable"), false);
    // Defaults to true, unlike the other flags, so a map without the key, such as a built-in
    // location's, stays connectable.
    entry.connectable = parseFlexibleBool(memberOf(map, "connectable"), true);
    entry.quotaLimitExceeded = parseFlexibleBool(memberOf(map, "quota_limit_exceeded"), false);
    entry.displayLabel = textOr(map, "display_label", QString());
    entry.routeId = textOr(map, "route_id", QString());
    const Json &tags = memberOf(map, "reliability_tags");
    if (tags.is_array()) {
        for (const Json &tag : tags) {
            const QString text = textFormOfJson(tag).value_or(QString()).trimmed();
            if (!text.isEmpty())
                entry.reliabilityTags << text;
        }
    }
    entry.proxyAddress = proxyAddressFromConfig(map);
    entry.proxyPort = proxyPortFromConfig(map);
    return entry;
}

ServerEntry ServerEntry::withLatency(std::optional<int> latency) const
{
    ServerEntry copy = *this;
    copy.latencyMs = latency;
    // Set even when `latency` is empty, which tells a measurement without a result from one not
    // yet made.
    copy.latencyKnown = true;
    return copy;
}

} // namespace tavin
