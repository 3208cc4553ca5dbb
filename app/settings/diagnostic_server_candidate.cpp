/*
 * Moves a server record between its stored JSON, its in-memory form and a diagnostics report. The
 * stored form leaves out blank texts and carries no host, port or capability, which copyWith can
 * add after reading. toReportJson reduces the label and the endpoint to yes or no. Times are
 * written in UTC.
 */
#include "settings/diagnostic_server_candidate.h"

namespace tavin {

std::optional<QString> trimmedTextOrNone(const Json &value)
{
    // A value with no text form and a blank text both end as none; "  de " gives "de".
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
    // Checked before the text conversion, so that a nested value is reported as a wrong type and
    // not taken for a missing field. A missing key has already given none.
    if (it->is_object() || it->is_array())
        throw DiagnosticServerCandidateTypeError(
            QStringLiteral("stored diagnostic server field \"%1\" is not a text").arg(QLatin1String(key)));
    return trimmedTextOrNone(*it);
}

} // namespace

Json DiagnosticServerCandidate::toJson() const
{
    Json out = Json::object();
    // The id is written as it is, untrimmed and even when empty; fromStoredJson then gives none
    // for a record with a blank id.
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

DiagnosticServerCandidate
DiagnosticServerCandidate::copyWith(std::optional<QString> newCode, std::optional<QString> newRegion,
                                    std::optional<QString> newCountry, std::optional<QString> newDisplayLabel,
                                    std::optional<QString> newHost, std::optional<int> newPort,
                                    bool newDiagnosticCapable) const
{
    DiagnosticServerCandidate copy = *this;
    // None means keep, so this method cannot clear a field; only the capability is replaced on
    // each call.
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
    // Unlike in toJson, the texts are not trimmed, and one that is present but empty is still
    // written.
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
    // Returning here leaves the other fields unread, so a wrongly typed one throws only when an id
    // exists.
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
        // If both formats fail, the time stays absent and the rest of the record is kept. A time
        // of 12:00 at +02:00 is kept as 10:00 UTC.
        if (!parsed.isValid())
            parsed = QDateTime::fromString(*when, Qt::ISODate);
        if (parsed.isValid())
            candidate.lastConnectedAt = parsed.toUTC();
    }
    return candidate;
}

} // namespace tavin
