/*
 * Derives from one catalog entry everything the home shows of it: name, mode label, chips, ping
 * badge, spoken description and the map QML reads. The three mode and availability tests feed both
 * the label and the chips, and the description and the map are built from those. Nothing is kept
 * between calls, so a changed entry or language shows up only when the caller asks again.
 */
#include "home/location_labels.h"

#include "home/home_layout_texts.h"

#include <QStringList>
#include <QVariantList>

namespace tavin {

namespace {

// Trimming and upper-casing make " gaming " match "GAMING". The entry keeps its mode as stored.
QString normalizedMode(const ServerEntry &entry) { return entry.mode.trimmed().toUpper(); }

} // namespace

std::optional<ServerEntry> chooseDefaultServer(const QList<ServerEntry> &entries)
{
    // List order decides among usable entries: for unavailable, usable, usable the second is
    // returned.
    for (const ServerEntry &entry : entries) {
        if (!isUnavailableLocation(entry))
            return entry;
    }
    if (entries.isEmpty())
        return std::nullopt;
    // Here no entry is usable. The first is still returned, so a result is no promise that the
    // location can be connected to.
    return entries.first();
}

bool is5gLocation(const ServerEntry &entry) { return normalizedMode(entry) == QLatin1String("TAVIN_5G"); }
bool isGamingLocation(const ServerEntry &entry) { return normalizedMode(entry) == QLatin1String("GAMING"); }
// Either flag is enough: a connectable entry over its quota is unavailable too.
bool isUnavailableLocation(const ServerEntry &entry) { return !entry.connectable || entry.quotaLimitExceeded; }

QString serverDisplayName(const ServerEntry &entry, const AppLocalizations &l)
{
    // The normalized code serves the comparisons only, so " gb " and "uk" both give the United
    // Kingdom. The fallback at the end returns the code untouched.
    const QString code = entry.code.trimmed().toUpper();
    if (code == QLatin1String("DE"))
        return home_layout_texts::germany.in(l);
    if (code == QLatin1String("GB") || code == QLatin1String("UK"))
        return home_layout_texts::unitedKingdom.in(l);
    if (code == QLatin1String("FR"))
        return home_layout_texts::france.in(l);
    if (code == QLatin1String("RU"))
        return home_layout_texts::russia.in(l);
    const QString name = entry.name.trimmed();
    return name.isEmpty() ? entry.code : name;
}

QString routeModeLabel(const ServerEntry &entry, const AppLocalizations &l)
{
    // A mode equals at most one of the two strings. Whatever matches neither, an empty mode
    // included, is labelled standard.
    if (is5gLocation(entry))
        return QStringLiteral("Tavin 5G");
    if (isGamingLocation(entry))
        return home_layout_texts::modeGaming.in(l);
    return home_layout_texts::modeStandard.in(l);
}

BadgeLook locationPingBadge(std::optional<int> latencyMs)
{
    // Only a missing value counts as unmeasured; a latency of 0 reads "0 ms" in green.
    if (!latencyMs)
        return {QStringLiteral("..."), QColor(0xFF71717A)};
    const int ms = *latencyMs;
    const QString text = QString::number(ms) + QStringLiteral(" ms");
    // The bounds are exclusive: 49 is green, 50 yellow, 100 orange, and 150 or more red.
    if (ms < 50)
        return {text, QColor(0xFF16A34A)};
    if (ms < 100)
        return {text, QColor(0xFFCA8A04)};
    if (ms < 150)
        return {text, QColor(0xFFEA580C)};
    return {text, QColor(0xFFDC2626)};
}

QList<BadgeLook> locationModeChips(const ServerEntry &entry, const AppLocalizations &l)
{
    // Stays empty for a usable standard entry. The two mode chips exclude each other, so there are
    // two chips at the most, for example Gaming and Not connectable.
    QList<BadgeLook> chips;
    if (is5gLocation(entry))
        chips << BadgeLook{QStringLiteral("Tavin 5G"), QColor(0xFF2563EB)};
    if (isGamingLocation(entry))
        chips << BadgeLook{home_layout_texts::modeGaming.in(l), QColor(0xFF7C3AED)};
    if (isUnavailableLocation(entry))
        chips << BadgeLook{home_layout_texts::notConnectable.in(l), QColor(0xFFEF4444)};
    return chips;
}

QString locationDescription(const ServerEntry &entry, const AppLocalizations &l)
{
    QStringList parts{routeModeLabel(entry, l)};
    for (const BadgeLook &chip : locationModeChips(entry, l)) {
        // For 5G and gaming the mode label and the mode chip carry the same text, which would
        // otherwise be read out twice. An unavailable 5G entry gives "Tavin 5G" once, then the
        // not-connectable text.
        if (!parts.contains(chip.text))
            parts << chip.text;
    }
    if (entry.latencyMs)
        parts << home_layout_texts::latencyOf.in(l).arg(*entry.latencyMs);
    return parts.join(home_layout_texts::partsSeparator.in(l));
}

QVariantMap locationViewOf(const ServerEntry &entry, const AppLocalizations &l)
{
    QVariantList chips;
    for (const BadgeLook &chip : locationModeChips(entry, l))
        chips << QVariantMap{{QStringLiteral("text"), chip.text}, {QStringLiteral("color"), chip.color}};
    const BadgeLook ping = locationPingBadge(entry.latencyMs);
    // The title is localized while the code stays as stored. A missing latency is wrapped as
    // nullptr because QML sees that as null, whereas an invalid QVariant would arrive as
    // undefined.
    return {{QStringLiteral("id"), entry.id},
            {QStringLiteral("code"), entry.code},
            {QStringLiteral("title"), serverDisplayName(entry, l)},
            {QStringLiteral("subtitle"), routeModeLabel(entry, l)},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("pingText"), ping.text},
            {QStringLiteral("pingColor"), ping.color},
            {QStringLiteral("latencyMs"), entry.latencyMs ? QVariant(*entry.latencyMs) : QVariant::fromValue(nullptr)},
            {QStringLiteral("overQuota"), entry.quotaLimitExceeded},
            {QStringLiteral("description"), locationDescription(entry, l)}};
}

DiagnosticServerCandidate diagnosticCandidateOf(const ServerEntry &entry, const QDateTime &at)
{
    DiagnosticServerCandidate candidate;
    candidate.id = QString::number(entry.id);
    candidate.code = entry.code;
    candidate.region = entry.name;
    candidate.country = entry.code;
    // Only a truly empty label falls back to the name; one made of spaces is kept.
    candidate.displayLabel = entry.displayLabel.isEmpty() ? entry.name : entry.displayLabel;
    // The instant stays the same, only its representation moves to UTC.
    candidate.lastConnectedAt = at.toUTC();
    candidate.diagnosticCapable = false;
    return candidate;
}

} // namespace tavin
