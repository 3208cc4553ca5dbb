#include "settings/diagnostic_server_candidate.h"

#include <limits>
#include <vector>

namespace tavin {

std::optional<QString> trimmedTextOrNone(const Json &value)
{
    const auto text = textFormOfJson(value);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace {

void putTrimmed(Json &out, const char *key, const std::optional<QString> &value)
{
    if (!value)
        return;
    const QString trimmed = value->trimmed();
    if (!trimmed.isEmpty())
        out[key] = toStd(trimmed);
}

std::optional<QString> storedText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_object() || it->is_array())
        throw DiagnosticServerCandidateTypeError(
            QStringLiteral("stored diagnostic server field \"%1\" is not a text").arg(QLatin1String(key)));
    return trimmedTextOrNone(*it);
}

} // namespace

Json DiagnosticServerCandidate::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(id);
    putTrimmed(out, "code", code);
    putTrimmed(out, "region", region);
    putTrimmed(out, "country", country);
    putTrimmed(out, "displayLabel", displayLabel);
    if (lastConnectedAt)
        out["lastConnectedAt"] = toStd(lastConnectedAt->toUTC().toString(Qt::ISODateWithMs));
    return out;
}

QString isoUtcText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

namespace {

std::optional<QString> mapText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : trimmedTextOrNone(*it);
}

std::optional<QString> addressOf(const Json &object);

// The first vnext entry of each outbound tagged "proxy" whose address is
// given, in order: an entry without an address is no endpoint, so its port
// is not one either.
std::vector<const Json *> proxyEndpoints(const Json &config)
{
    std::vector<const Json *> out;
    const auto outbounds = config.find("outbounds");
    if (outbounds == config.end() || !outbounds->is_array())
        return out;
    for (const Json &entry : *outbounds) {
        if (!entry.is_object())
            continue;
        const auto tag = entry.find("tag");
        if (tag == entry.end() || !tag->is_string() || tag->get<std::string>() != "proxy")
            continue;
        const auto settings = entry.find("settings");
        if (settings == entry.end() || !settings->is_object())
            continue;
        const auto vnext = settings->find("vnext");
        if (vnext == settings->end() || !vnext->is_array() || vnext->empty() || !vnext->front().is_object()
            || !addressOf(vnext->front()))
            continue;
        out.push_back(&vnext->front());
    }
    return out;
}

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
        const auto value = it->get<long long>();
        if (value > 0 && value <= std::numeric_limits<int>::max())
            return int(value);
    }
    if (const auto text = textFormOfJson(*it)) {
        bool ok = false;
        const int value = text->trimmed().toInt(&ok);
        if (ok && value > 0)
            return value;
    }
    return std::nullopt;
}

const Json *configOf(const Json &server)
{
    const auto it = server.find("config");
    return it != server.end() && it->is_object() ? &*it : nullptr;
}

// The config's own value, else the first proxy endpoint's that has one.
template <typename T>
std::optional<T> firstEndpointValue(const Json &server, std::optional<T> (*read)(const Json &))
{
    const Json *config = configOf(server);
    if (!config)
        return std::nullopt;
    if (auto value = read(*config))
        return value;
    for (const Json *endpoint : proxyEndpoints(*config)) {
        if (auto value = read(*endpoint))
            return value;
    }
    return std::nullopt;
}

} // namespace

bool DiagnosticServerCandidate::diagnosticCapableFlag(const Json &server)
{
    for (const char *key : {"diagnosticCapable", "diagnostic_capable", "diagnosticsEnabled", "diagnostics_enabled"}) {
        const auto it = server.find(key);
        if (it == server.end())
            continue;
        if (it->is_boolean())
            return it->get<bool>();
        const auto text = textFormOfJson(*it);
        const QString folded = text ? text->trimmed().toLower() : QString();
        return folded == QLatin1String("true") || folded == QLatin1String("1") || folded == QLatin1String("yes");
    }
    return false;
}

std::optional<QString> DiagnosticServerCandidate::serverEndpointHost(const Json &server)
{
    return firstEndpointValue(server, addressOf);
}

std::optional<int> DiagnosticServerCandidate::serverEndpointPort(const Json &server)
{
    return firstEndpointValue(server, portOf);
}

std::optional<DiagnosticServerCandidate> DiagnosticServerCandidate::fromServerMap(const Json &server)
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
    if (!candidate.region)
        candidate.region = name ? name : code;
    candidate.country = mapText(server, "country");
    if (!candidate.country)
        candidate.country = code;
    candidate.displayLabel = name ? name : code;
    candidate.diagnosticCapable = diagnosticCapableFlag(server);
    candidate.host = serverEndpointHost(server);
    candidate.port = serverEndpointPort(server);
    return candidate;
}

DiagnosticServerCandidate
DiagnosticServerCandidate::copyWith(std::optional<QString> newCode, std::optional<QString> newRegion,
                                    std::optional<QString> newCountry, std::optional<QString> newDisplayLabel,
                                    std::optional<QString> newHost, std::optional<int> newPort,
                                    bool newDiagnosticCapable) const
{
    DiagnosticServerCandidate copy = *this;
    if (newCode)
        copy.code = std::move(newCode);
    if (newRegion)
        copy.region = std::move(newRegion);
    if (newCountry)
        copy.country = std::move(newCountry);
    if (newDisplayLabel)
        copy.displayLabel = std::move(newDisplayLabel);
    if (newHost)
        copy.host = std::move(newHost);
    if (newPort)
        copy.port = newPort;
    copy.diagnosticCapable = newDiagnosticCapable;
    return copy;
}

Json DiagnosticServerCandidate::toReportJson() const
{
    Json out = Json::object();
    out["id"] = toStd(id);
    if (code)
        out["code"] = toStd(*code);
    if (region)
        out["region"] = toStd(*region);
    if (country)
        out["country"] = toStd(*country);
    out["displayLabelPresent"] = displayLabel.has_value() && !displayLabel->isEmpty();
    out["endpointPresent"] = hasEndpoint();
    out["diagnosticCapable"] = diagnosticCapable;
    if (lastConnectedAt)
        out["lastConnectedAt"] = toStd(isoUtcText(*lastConnectedAt));
    return out;
}

std::optional<DiagnosticServerCandidate> DiagnosticServerCandidate::fromStoredJson(const Json &object)
{
    if (!object.is_object())
        throw DiagnosticServerCandidateTypeError(QStringLiteral("stored diagnostic server is not an object"));
    const auto id = storedText(object, "id");
    if (!id)
        return std::nullopt;
    DiagnosticServerCandidate candidate;
    candidate.id = *id;
    candidate.code = storedText(object, "code");
    candidate.region = storedText(object, "region");
    candidate.country = storedText(object, "country");
    candidate.displayLabel = storedText(object, "displayLabel");
    if (const auto when = storedText(object, "lastConnectedAt")) {
        QDateTime parsed = QDateTime::fromString(*when, Qt::ISODateWithMs);
        if (!parsed.isValid())
            parsed = QDateTime::fromString(*when, Qt::ISODate);
        if (parsed.isValid())
            candidate.lastConnectedAt = parsed.toUTC();
    }
    return candidate;
}

} // namespace tavin
