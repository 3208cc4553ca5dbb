#pragma once

// What the Apps and websites panel shows, as one value the routing panel
// publishes on every change (RoutingPanelState::view). QML reads it by
// property; the two lists hold plain maps:
//   regions:      {code, label, selected}
//   selectedApps: {id, name, subtitle, iconUrl, glyph, glyphColor, removable}

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace app_routing_mode {
Q_NAMESPACE
QML_NAMED_ELEMENT(AppRoutingMode)
// The panel's app routing choice, the stored AppBypassMode as QML reads it
// (by capitalised names: AppRoutingMode.OnlySelected).
enum class AppRoutingMode { Off, EverythingExcept, OnlySelected };
Q_ENUM_NS(AppRoutingMode)
} // namespace app_routing_mode

using app_routing_mode::AppRoutingMode;

struct RoutingPanelView {
    Q_GADGET
    QML_VALUE_TYPE(routingPanelView)
    // Every edit is refused (connected, connecting or a connect in flight).
    Q_PROPERTY(bool locked MEMBER locked)
    Q_PROPERTY(QString panelTitle MEMBER panelTitle)
    Q_PROPERTY(QString panelSubtitle MEMBER panelSubtitle)
    Q_PROPERTY(QString panelGlyph MEMBER panelGlyph)
    // What opens directly: the regions and the Exceptions sheet.
    Q_PROPERTY(QString exceptionsTitle MEMBER exceptionsTitle)
    Q_PROPERTY(QString exceptionsSummary MEMBER exceptionsSummary)
    Q_PROPERTY(bool exceptionsExpanded MEMBER exceptionsExpanded)
    Q_PROPERTY(QString exceptionsGlyph MEMBER exceptionsGlyph)
    Q_PROPERTY(QString regionCardTitle MEMBER regionCardTitle)
    Q_PROPERTY(QString regionLine MEMBER regionLine)
    Q_PROPERTY(bool regionsActive MEMBER regionsActive)
    Q_PROPERTY(QVariantList regions MEMBER regions)
    Q_PROPERTY(QString configureText MEMBER configureText)
    // VPN by app.
    Q_PROPERTY(QString appRoutingTitle MEMBER appRoutingTitle)
    Q_PROPERTY(QString appRoutingSummary MEMBER appRoutingSummary)
    Q_PROPERTY(bool appRoutingExpanded MEMBER appRoutingExpanded)
    Q_PROPERTY(QString appRoutingGlyph MEMBER appRoutingGlyph)
    Q_PROPERTY(QString perAppTitle MEMBER perAppTitle)
    Q_PROPERTY(QString perAppLine MEMBER perAppLine)
    Q_PROPERTY(bool perAppEnabled MEMBER perAppEnabled)
    Q_PROPERTY(tavin::app_routing_mode::AppRoutingMode mode MEMBER mode)
    Q_PROPERTY(QString everythingExcept MEMBER everythingExcept)
    Q_PROPERTY(QString onlySelected MEMBER onlySelected)
    // Shown only while no app is selected.
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QVariantList selectedApps MEMBER selectedApps)
    Q_PROPERTY(bool installedAppsLoading MEMBER installedAppsLoading)
    Q_PROPERTY(QString chooseAppsText MEMBER chooseAppsText)
    Q_PROPERTY(bool chooseAppsEnabled MEMBER chooseAppsEnabled)

public:
    bool locked = false;
    QString panelTitle;
    QString panelSubtitle;
    QString panelGlyph;
    QString exceptionsTitle;
    QString exceptionsSummary;
    bool exceptionsExpanded = false;
    QString exceptionsGlyph;
    QString regionCardTitle;
    QString regionLine;
    bool regionsActive = false;
    QVariantList regions;
    QString configureText;
    QString appRoutingTitle;
    QString appRoutingSummary;
    bool appRoutingExpanded = false;
    QString appRoutingGlyph;
    QString perAppTitle;
    QString perAppLine;
    bool perAppEnabled = false;
    AppRoutingMode mode = AppRoutingMode::Off;
    QString everythingExcept;
    QString onlySelected;
    QString hint;
    QVariantList selectedApps;
    bool installedAppsLoading = false;
    QString chooseAppsText;
    bool chooseAppsEnabled = false;

    bool operator==(const RoutingPanelView &) const = default;
};

} // namespace tavin
