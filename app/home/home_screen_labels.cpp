/*
 * Turns the connection flags, the traffic balance and the measured rates into the texts, colours
 * and icon names of the home screen. The free functions hold the rules and take the language as a
 * parameter. The HomeLooks methods are thin wrappers for QML: they pass the current language, turn
 * loose QML values into typed ones and pack the looks into maps. Nothing is kept between calls, so
 * a shown result has to be asked for again when a flag or the language changes.
 */
#include "home/home_screen_labels.h"

#include "home/home_layout_texts.h"
#include "home/home_texts.h"

#include "ui/traffic_formats.h"

#include <QHash>

#include <cmath>

namespace tavin {

HomeLook homeLookOf(bool connected, bool showConnecting, bool disconnecting)
{
    // The order is the rule, as several flags can be true at once: connected together with
    // disconnecting gives disconnecting.
    if (disconnecting)
        return HomeLook::disconnecting;
    if (showConnecting)
        return HomeLook::connecting;
    if (connected)
        return HomeLook::connected;
    return HomeLook::idle;
}

QString homeStatusLabel(HomeLook look, bool hasSelection, const AppLocalizations &l)
{
    switch (look) {
    case HomeLook::disconnecting: return home_texts::disconnecting.in(l);
    case HomeLook::connecting: return home_texts::connecting.in(l);
    case HomeLook::connected: return home_texts::connected.in(l);
    // Only idle leaves the switch; the selection has no influence on the other looks.
    case HomeLook::idle: break;
    }
    return hasSelection ? home_layout_texts::tapToConnect.in(l) : home_layout_texts::statusChooseLocation.in(l);
}

namespace {

QColor withAlpha(QRgb rgb, qreal alpha)
{
    // Built from an RGB value the colour is opaque, whatever its top byte holds, so the alpha has
    // to be set afterwards.
    QColor c(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

StatusLineLook statusLineLook(HomeLook look, const AppLocalizations &l)
{
    switch (look) {
    case HomeLook::disconnecting:
        return {home_texts::disconnecting.in(l), withAlpha(0xEF4444, 0.2), QColor(0xFECACA),
                QStringLiteral("power_off")};
    case HomeLook::connecting:
        return {home_texts::connecting.in(l), withAlpha(0xF59E0B, 0.2), QColor(0xFDE68A), QStringLiteral("autorenew")};
    case HomeLook::connected:
        return {home_layout_texts::lineProtected.in(l), withAlpha(0x22C55E, 0.2), QColor(0xBBF7D0),
                QStringLiteral("shield")};
    case HomeLook::idle: break;
    }
    return {home_layout_texts::lineNotConnected.in(l), withAlpha(0xFFFFFF, 0.1), withAlpha(0xFFFFFF, 0.7),
            QStringLiteral("info")};
}

TrafficBadgeLook trafficBadgeLook(bool hasData, qint64 balanceBytes, bool summaryExceeded, bool locationExceeded,
                                  const AppLocalizations &l)
{
    if (!hasData)
        return {};
    constexpr qint64 gib = 1073741824;
    // Either flag ends the traffic even when bytes are left; a zero or negative balance does so
    // alone.
    if (locationExceeded || summaryExceeded || balanceBytes < 1)
        return {true, home_layout_texts::trafficEnded.in(l), QColor(0xEF4444)};
    // The limit is inclusive: exactly 1073741824 bytes still reads as low, one byte more shows the
    // figure.
    if (balanceBytes <= gib)
        return {true, home_layout_texts::lowGb.in(l), QColor(0xF59E0B)};
    return {true, formatGigabytes(balanceBytes) + QStringLiteral(" GB"), QColor(0x22C55E)};
}

QString sessionTimeText(qint64 seconds)
{
    // Hours don't wrap into days: 90061 seconds gives 25:01:01.
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString formatMbps(std::optional<double> rate, const AppLocalizations &l)
{
    if (!rate || !std::isfinite(*rate))
        return QStringLiteral("...");
    // A negative rate counts as zero and so ends in the fixed zero text below.
    const double r = std::max(0.0, *rate);
    if (r < 0.001)
        return home_layout_texts::zeroKbps.in(l);
    // Fewer decimals as the number grows: 12.6 reads 13, 3.14 reads 3.1.
    if (r >= 10)
        return QString::number(std::round(r), 'f', 0) + home_layout_texts::mbps.in(l);
    if (r >= 1)
        return QString::number(r, 'f', 1) + home_layout_texts::mbps.in(l);
    // Below 1 the rate is shown in thousandths with the same split at 10: 0.0456 reads 46, 0.0042
    // reads 4.2.
    const double k = r * 1000;
    return (k >= 10 ? QString::number(std::round(k), 'f', 0) : QString::number(k, 'f', 1))
        + home_layout_texts::kbps.in(l);
}

QColor speedMeterPingColor(std::optional<int> latencyMs)
{
    if (!latencyMs)
        return QColor(0x71717A);
    // 49 is still green, 50 is yellow.
    return *latencyMs <= 49 ? QColor(0x22C55E) : QColor(0xEAB308);
}

// --- QML ---

namespace {

const AppLocalizations &lang() { return currentAppLocalizations(); }

std::optional<double> numberOf(const QVariant &value)
{
    // A missing value must stay missing: as 0 it would show a zero speed instead of the dots, and
    // a green ping instead of the grey one.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

QString HomeLooks::statusLabel(bool connected, bool showConnecting, bool disconnecting, bool hasSelection) const
{
    return homeStatusLabel(homeLookOf(connected, showConnecting, disconnecting), hasSelection, lang());
}

QVariantMap HomeLooks::statusLine(bool connected, bool showConnecting, bool disconnecting) const
{
    const StatusLineLook look = statusLineLook(homeLookOf(connected, showConnecting, disconnecting), lang());
    // QML reads these entries by key, so renaming one here means changing its readers too.
    return {{QStringLiteral("text"), look.text},
            {QStringLiteral("fill"), look.fill},
            {QStringLiteral("foreground"), look.foreground},
            {QStringLiteral("icon"), look.icon}};
}

QVariantMap HomeLooks::trafficBadge(bool hasData, double balanceBytes, bool summaryExceeded,
                                    bool locationExceeded) const
{
    // The cast drops the fraction, so a balance of 0.9 becomes 0 and counts as ended.
    const TrafficBadgeLook look =
        trafficBadgeLook(hasData, qint64(balanceBytes), summaryExceeded, locationExceeded, lang());
    return {{QStringLiteral("shown"), look.shown},
            {QStringLiteral("text"), look.text},
            {QStringLiteral("accent"), look.accent}};
}

QString HomeLooks::mbps(const QVariant &rate) const { return formatMbps(numberOf(rate), lang()); }

QColor HomeLooks::pingColor(const QVariant &latencyMs) const
{
    const auto v = numberOf(latencyMs);
    // The fraction is cut, not rounded: 49.9 becomes 49 and stays green.
    return speedMeterPingColor(v ? std::optional<int>(int(*v)) : std::nullopt);
}

} // namespace tavin
