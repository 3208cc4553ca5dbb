#pragma once

// The server the last successful connect went to, as stored for diagnostics.

#include "core/app_exception.h"
#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavin {

struct DiagnosticServerCandidate {
    QString id;
    std::optional<QString> code;
    std::optional<QString> region;
    std::optional<QString> country;
    std::optional<QString> displayLabel;
    std::optional<QDateTime> lastConnectedAt; // UTC
    std::optional<QString> host;
    std::optional<int> port;
    bool diagnosticCapable = false;

    // {"id", then "code", "region", "country", "displayLabel" when not empty
    // after trimming (written trimmed), then "lastConnectedAt" as ISO-8601 UTC
    // with milliseconds and "Z"}. Host, port and the capability flag are not written.
    Json toJson() const;

    // Reads the stored record: none without an "id"; the texts are read as the
    // values' text forms, trimmed (empty counts as absent); an unparsable
    // "lastConnectedAt" gives no time. A value that is an object or a list
    // under one of these keys throws DiagnosticServerCandidateTypeError.
    static std::optional<DiagnosticServerCandidate> fromStoredJson(const Json &object);

    // Replaces the texts and the endpoint where a value is given and always
    // takes the capability; id and time stay.
    DiagnosticServerCandidate copyWith(std::optional<QString> newCode, std::optional<QString> newRegion,
                                       std::optional<QString> newCountry, std::optional<QString> newDisplayLabel,
                                       std::optional<QString> newHost, std::optional<int> newPort,
                                       bool newDiagnosticCapable) const;

    bool hasEndpoint() const { return host && !host->isEmpty() && port; }

    // What a diagnostics report may carry: id, code, region, country, whether
    // a label and an endpoint exist, the capability and the time; never the
    // host, the port or the label itself.
    Json toReportJson() const;

    bool operator==(const DiagnosticServerCandidate &) const = default;
};

// A stored record whose field has the wrong type.
class DiagnosticServerCandidateTypeError : public TypedException {
public:
    explicit DiagnosticServerCandidateTypeError(QString message)
        : TypedException(QStringLiteral("TypeError"), std::move(message))
    {
    }
};

// ISO-8601 in UTC with milliseconds, three more digits only when the
// microseconds are not zero (QDateTime holds none), and "Z".
QString isoUtcText(const QDateTime &time);

// Trimmed text form of a scalar JSON value; none when null or empty after trimming.
std::optional<QString> trimmedTextOrNone(const Json &value);

} // namespace tavin
