/*
 * Reads one loosely typed server map into a candidate. Just two things reject the map: not being
 * an object, and having no usable id; other gaps are filled from a fallback or left empty. Texts
 * and the capability flag come from the map itself, while host and port are searched inside its
 * config by one template that is handed the reader to use.
 */
#include "support/report/diagnostic_server_map.h"

#include "connection/xray/share_link_config_builder.h"

#include <limits>

namespace tavin {

namespace {

// A missing key and a value without usable text both give none, so the fallbacks of the caller
// treat them alike.
std::optional<QString> mapText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : trimmedTextOrNone(*it);
}

bool diagnosticCapableFlag(const Json &server)
{
    // The search ends at the first key present, even when its value means no: "diagnosticCapable":
    // "no" beside "diagnostics_enabled": true gives false.
    for (const char *key : {"diagnosticCapable", "diagnostic_capable", "diagnosticsEnabled", "diagnostics_enabled"}) {
        const auto it = server.find(key);
        if (it == server.end())
            continue;
        if (it->is_boolean())
            return it->get<bool>();
        const auto text = textFormOfJson(*it);
        // A value with no text form folds to an empty string and so counts as false, while " YES "
        // counts as true.
        const QString folded = text ? text->trimmed().toLower() : QString();
        return folded == QLatin1String("true") || folded == QLatin1String("1") || folded == QLatin1String("yes");
    }
    return false;
}

// A blank or non-string address is none, which sends endpointValue on to the proxy servers.
std::optional<QString> addressOf(const Json &object)
{
    const auto it = object.find("address");
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QString text = fromStd(it->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<int> portOf(const Json &object)
{
    const auto it = object.find("port");
    if (it == object.end())
        return std::nullopt;
    if (it->is_number_integer()) {
        // The range is tested in the wider type before narrowing, so a huge number cannot wrap
        // into a plausible port.
        const auto value = it->get<long long>();
        if (value > 0 && value <= std::numeric_limits<int>::max())
            return int(value);
    }
    // Text must be a whole positive number once trimmed: " 443 " gives 443, "443a" and "0" give
    // none.
    if (const auto text = textFormOfJson(*it)) {
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        if (ok && value > 0)
            return value;
    }
    return std::nullopt;
}

// The config's own value, else the first proxy server's with an address that
// has one: a server without an address is no endpoint, so its port is not one either.
template <typename T>
std::optional<T> endpointValue(const Json &server, std::optional<T> (*read)(const Json &))
{
    const auto config = server.find("config");
    if (config == server.end() || !config->is_object())
        return std::nullopt;
    if (auto value = read(*config))
        return value;
    for (const Json *proxy : proxyServersOf(*config)) {
        if (!addressOf(*proxy))
            continue;
        if (auto value = read(*proxy))
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<DiagnosticServerCandidate> diagnosticCandidateOfServerMap(const Json &server)
{
    if (!server.is_object())
        return std::nullopt;
    const auto id = mapText(server, "id");
    if (!id)
        return std::nullopt;
    const auto code = mapText(server, "code");
    const auto name = mapText(server, "name");
    DiagnosticServerCandidate candidate;
    candidate.id = *id;
    candidate.code = code;
    candidate.region = mapText(server, "region");
    // With name "Berlin", code "DE" and neither region nor country, the region and label become
    // "Berlin" and the country "DE". Without name and code they stay empty.
    if (!candidate.region)
        candidate.region = name ? name : code;
    candidate.country = mapText(server, "country");
    if (!candidate.country)
        candidate.country = code;
    candidate.displayLabel = name ? name : code;
    candidate.diagnosticCapable = diagnosticCapableFlag(server);
    // Host and port are two separate searches, each stopping at its own first hit.
    candidate.host = endpointValue(server, addressOf);
    candidate.port = endpointValue(server, portOf);
    return candidate;
}

} // namespace tavin
