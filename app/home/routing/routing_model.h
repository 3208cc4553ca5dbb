#pragma once

// The routing screens' pure rules: editor text to rule lists, the section
// summaries and hints, the region and quick-service labels, the category
// fallback of an application icon and the app lists the home keeps.

#include "connection/apps/installed_app.h"
#include "connection/split_tunnel/app_bypass.h"

#include "settings/app_localizations.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavin {

// Split at runs of newline, "," and ";"; pieces trimmed, empty ones dropped,
// duplicates under ruleFoldKey kept once in their first spelling. No validation.
QStringList parseRuleLines(const QString &text);
// The first IPv4 rule whose prefix is /0 or /1 (half the address space or
// more: the helper drops such a bypass), or empty when there is none.
QString firstTooWideIpRule(const QStringList &rules);

// The fixed regions the screens offer, in order.
const QStringList &offeredRegions();
// "ru" -> "Russia", "ir" -> "Region IR", "cn" -> "Region CN", else the code in upper case.
QString regionLabel(const QString &code, const AppLocalizations &l);

// The quick-service tiles; ids compared exactly.
QString quickServiceName(const QString &id, const AppLocalizations &l);
QString quickServiceDescription(const QString &id, const AppLocalizations &l);
QColor quickServiceColor(const QString &id);
// A glyph of the preset's own; a generic one for an unknown id.
QString quickServiceGlyph(const QString &id);

// The "Open directly" section's subtitle; each item isolated (`isolated`), so a
// Latin name keeps its place in an Arabic line.
QString exceptionsSummary(const QStringList &serviceIds, const QStringList &countries, const QStringList &domains,
                          const QStringList &ipRules, const AppLocalizations &l);
// The direct-region card's line: "Direct: RU · CN" (the codes isolated), or its hint for an empty set.
QString directRegionLine(const QStringList &countries, const AppLocalizations &l);

QString perAppRoutingSummary(AppBypassMode mode, int appCount, const AppLocalizations &l);
QString perAppRoutingHint(AppBypassMode mode, const AppLocalizations &l);

// The selection screen's counter: "3 selected - 100/250"; the loaded part only
// while fewer than `total` are loaded.
QString selectionCounter(int selected, int loaded, int total, const AppLocalizations &l);

// The fallback picture of an application without a usable icon.
struct AppCategoryStyle {
    QString category; // "system", "games", ..., "other"
    QString glyph;
    QColor color;

    bool operator==(const AppCategoryStyle &) const = default;
};
AppCategoryStyle categoryStyleFor(const QString &name, const std::optional<QString> &detail);
// The glyph the "other" category and the "VPN by app" section share.
QString perAppGlyph();
// Every font symbol the routing screens show (the tables above, the panel's
// own and the QML's): each must render from DejaVu Sans, which scripts/setup
// installs; a test renders them all.
QStringList routingGlyphs();

// Known applications keep their place (keyed by lower-case id, the known
// record wins); new ones are appended in order.
QList<InstalledApp> mergeInstalledApps(const QList<InstalledApp> &known, const QList<InstalledApp> &incoming);

// The first page's applications followed by a placeholder for each saved id
// the page lacks (compared in lower case), named from `known` when it has one.
QList<InstalledApp> withSavedAppPlaceholders(const QList<InstalledApp> &pageItems, const QStringList &savedIds,
                                             const QList<InstalledApp> &known);

} // namespace tavin
