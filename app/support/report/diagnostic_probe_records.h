#pragma once

// The records of a probe run and their report JSON: each probe's result, the
// results of one route context, the settings snapshot, the server selection
// and the whole matrix.

#include "core/json_readers.h"
#include "settings/diagnostic_server_candidate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavin {

// The probe that tells what a route context can do.
inline constexpr char kContextCapabilityProbe[] = "context_capability";

enum class DiagnosticRouteContext { directBaseline, activeVpn, noRoutingDiagnostic };
enum class DiagnosticProbeStatus { passed, failed, skipped, unsupported };

QString nameOf(DiagnosticRouteContext context);
QString nameOf(DiagnosticProbeStatus status);
// "DiagnosticRouteContext.activeVpn", "DiagnosticProbeStatus.passed".
QString printedForm(DiagnosticRouteContext context);
QString printedForm(DiagnosticProbeStatus status);

// One probe of one target.
struct DiagnosticProbeResult {
    QString probe;
    DiagnosticProbeStatus status = DiagnosticProbeStatus::skipped;
    std::optional<QString> targetId;
    std::optional<QString> targetKind;
    std::optional<qint64> durationMs;
    std::optional<QString> reason;
    Json details = Json::object();

    static DiagnosticProbeResult passed(QString probe, Json details, std::optional<QString> targetId = std::nullopt,
                                        std::optional<QString> targetKind = std::nullopt,
                                        std::optional<qint64> durationMs = std::nullopt);
    static DiagnosticProbeResult skipped(QString probe, QString reason, std::optional<QString> targetId = std::nullopt,
                                         std::optional<QString> targetKind = std::nullopt,
                                         Json details = Json::object());
    static DiagnosticProbeResult failed(QString probe, QString reason, std::optional<QString> targetId = std::nullopt,
                                        std::optional<QString> targetKind = std::nullopt,
                                        std::optional<qint64> durationMs = std::nullopt, Json details = Json::object());
    // "context_capability", unsupported, the fixed reason.
    static DiagnosticProbeResult noRouting();

    Json toJson() const;
};

struct DiagnosticContextResult {
    DiagnosticRouteContext context = DiagnosticRouteContext::directBaseline;
    QList<DiagnosticProbeResult> probes;

    // "failed" when any failed, else "passed", "unsupported" or "skipped" when
    // all are that, else "mixed".
    QString status() const;
    Json toJson() const;
};

struct DiagnosticSettingsSnapshot {
    QStringList bypassCountries; // a set; written sorted
    int bypassDomainsCount = 0;
    int bypassIpRulesCount = 0;
    int excludedAppsCount = 0;
    QString appRoutingMode = QStringLiteral("disabled");
    bool appRoutingModeSupported = true;
    bool killSwitchEnabled = false;

    QStringList sortedCountries() const;
    Json toJson() const;
};

struct DiagnosticServerListResult {
    bool loaded = false;
    QList<DiagnosticServerCandidate> candidates;
    QString reason;
};

struct DiagnosticServerSelection {
    std::optional<DiagnosticServerCandidate> candidate;
    QString source; // "last_successful", "backend_recommended" or "none"
    QString reason;
    bool backendServerListReachable = false;
};

struct DiagnosticProbeMatrix {
    QDateTime createdAt;
    DiagnosticServerSelection selection;
    DiagnosticSettingsSnapshot settings;
    Json helperCapabilities = Json::object();
    QList<DiagnosticContextResult> contexts;

    Json toJson() const;
};

} // namespace tavin
