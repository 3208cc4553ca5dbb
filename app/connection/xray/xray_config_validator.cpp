/*
 * Works through one configuration in a fixed order: size and counts first, then each inbound, the
 * api section and last the proxy outbound. Missing members read as null through memberOf, so a
 * root that is no object ends at the inbounds check instead of crashing. The first failed check
 * throws. The inbound loop is the one step that writes, and values it filled in stay in the
 * caller's tree even when a later check throws.
 */
#include "connection/xray/xray_config_validator.h"

#include "connection/xray/xray_json.h"

#include "core/app_exception.h"

namespace tavin {

namespace {

[[noreturn]] void fail(const QString &message) { throw FormatException(message); }

QString textOf(const Json &value) { return textFormOfJson(value).value_or(QString()); }

bool isLoopback(const QString &listen)
{
    const QString value = listen.trimmed().toLower();
    return value == u"127.0.0.1" || value == u"localhost" || value == u"::1" || value == u"[::1]";
}

bool validPort(const Json &value)
{
    // A port may be a number or its text: 443 and "443" pass, 0, 70000 and "https" do not.
    // Booleans are refused below whatever their text form is.
    if (value.is_number_integer()) {
        const auto port = value.get<qint64>();
        return port >= 1 && port <= 65535;
    }
    const auto text = textFormOfJson(value);
    if (!text || value.is_boolean())
        return false;
    bool ok = false;
    const qint64 port = text->toLongLong(&ok);
    return ok && port >= 1 && port <= 65535;
}

bool firstServerUsable(const Json &list)
{
    // Only the first entry is examined; a usable second server does not make up for a broken first
    // one.
    if (!list.is_array() || list.empty() || !list.front().is_object())
        return false;
    const Json &address = memberOf(list.front(), "address");
    return address.is_string() && !fromStd(address.get<std::string>()).trimmed().isEmpty()
        && validPort(memberOf(list.front(), "port"));
}

} // namespace

void XrayConfigValidator::validate(Json &config) const
{
    // The size is that of the compact dump, not of the source text. The replace handler keeps
    // invalid UTF-8 from making dump throw its own exception type.
    const size_t bytes = config.dump(-1, ' ', false, Json::error_handler_t::replace).size();
    if (bytes > maxConfigBytes)
        fail(QStringLiteral("Xray config is too large: %1 bytes (max %2)").arg(bytes).arg(maxConfigBytes));

    const Json &inbounds = memberOf(config, "inbounds");
    if (inbounds.is_array() && inbounds.size() > maxInbounds)
        fail(QStringLiteral("Xray config has too many inbounds: %1").arg(inbounds.size()));
    const Json &outbounds = memberOf(config, "outbounds");
    if (outbounds.is_array() && outbounds.size() > maxOutbounds)
        fail(QStringLiteral("Xray config has too many outbounds: %1").arg(outbounds.size()));
    const Json &rules = memberOf(memberOf(config, "routing"), "rules");
    if (rules.is_array() && rules.size() > maxRoutingRules)
        fail(QStringLiteral("Xray config has too many routing rules: %1").arg(rules.size()));

    if (!inbounds.is_array())
        fail(QStringLiteral("Xray config must contain inbounds list"));
    // The array check above guarantees the key exists, so operator[] inserts nothing and the
    // references taken earlier stay valid.
    for (Json &entry : config["inbounds"]) {
        if (!entry.is_object())
            fail(QStringLiteral("Xray inbound must be an object"));
        const QString protocol = textOf(memberOf(entry, "protocol"));
        // A tun inbound is exempt from the listen rule and gets no default address.
        if (protocol == u"tun")
            continue;
        const QString listen = textOf(memberOf(entry, "listen")).trimmed();
        if (listen.isEmpty()) {
            entry["listen"] = "127.0.0.1";
        } else if (!isLoopback(listen)) {
            const Json &tag = memberOf(entry, "tag");
            const QString name = tag.is_null() ? protocol : textOf(tag);
            fail(QStringLiteral("Inbound \"%1\" listens on non-loopback address \"%2\"").arg(name, listen));
        }
    }

    const Json &api = memberOf(config, "api");
    if (!api.is_null()) {
        if (!api.is_object())
            fail(QStringLiteral("Xray api section must be an object"));
        const QString apiTag = textOf(memberOf(api, "tag"));
        if (apiTag.isEmpty())
            fail(QStringLiteral("Xray api section must define a tag"));
        // The loop above filled in empty listen values, so this one must follow it. It matters for
        // a tun inbound with the api tag, which was skipped there and fails here unless its listen
        // is loopback.
        for (const Json &entry : config["inbounds"]) {
            if (!entry.is_object() || textFormOfJson(memberOf(entry, "tag")) != apiTag)
                continue;
            if (!isLoopback(textOf(memberOf(entry, "listen"))))
                fail(QStringLiteral("Xray api inbound \"%1\" must be loopback-only").arg(apiTag));
        }
    }

    if (!outbounds.is_array())
        fail(QStringLiteral("Xray config must contain outbounds list"));
    // One usable "proxy" outbound is enough; entries with another tag or without a settings object
    // are passed over, not rejected.
    for (const Json &entry : outbounds) {
        if (!entry.is_object() || memberOf(entry, "tag") != "proxy" || !memberOf(entry, "settings").is_object())
            continue;
        const Json &settings = memberOf(entry, "settings");
        if (firstServerUsable(memberOf(settings, "vnext")) || firstServerUsable(memberOf(settings, "servers")))
            return;
    }
    fail(QStringLiteral("Xray config must contain proxy outbound endpoint"));
}

} // namespace tavin
