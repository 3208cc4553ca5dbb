#pragma once

// How a location is chosen by default and shown: its name, mode label, chips
// and latency badge. Pure functions, shared by the state and its tests.

#include "connection/catalog/server_entry.h"
#include "settings/app_localizations.h"
#include "settings/diagnostic_server_candidate.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tavin {

// The first location that can be used now, else the first one, else none.
std::optional<ServerEntry> chooseDefaultServer(const QList<ServerEntry> &entries);

bool is5gLocation(const ServerEntry &entry);
bool isGamingLocation(const ServerEntry &entry);
bool isUnavailableLocation(const ServerEntry &entry);

// The country's name for the four known codes, else the trimmed name, else the code as stored.
QString serverDisplayName(const ServerEntry &entry, const AppLocalizations &l);
QString routeModeLabel(const ServerEntry &entry, const AppLocalizations &l);

struct BadgeLook {
    QString text;
    QColor color;
    bool operator==(const BadgeLook &) const = default;
};

// "..." in grey until measured, then "<n> ms" from green to red.
BadgeLook locationPingBadge(std::optional<int> latencyMs);
// 5G, Gaming, Not connectable: those that apply, in that order.
QList<BadgeLook> locationModeChips(const ServerEntry &entry, const AppLocalizations &l);

// What a screen reader hears after a location's name: what its row shows
// besides the name (the mode, the chips, the latency once measured), in order,
// each once.
QString locationDescription(const ServerEntry &entry, const AppLocalizations &l);

// What QML shows of one location: id, code, title, subtitle, chips
// [{text, color}], pingText, pingColor, latencyMs (null until measured),
// overQuota, description (locationDescription).
QVariantMap locationViewOf(const ServerEntry &entry, const AppLocalizations &l);

// The location as the diagnostics remember the last one connected to `at`.
DiagnosticServerCandidate diagnosticCandidateOf(const ServerEntry &entry, const QDateTime &at);

} // namespace tavin
