#pragma once

// What the routing panel keeps of the routing settings and the installed
// applications (RoutingPanelState's fields).

#include "home/routing/app_icon_cache.h"

#include "connection/apps/installed_app.h"
#include "connection/split_tunnel/app_bypass.h"
#include "core/async.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavin {

struct HomeRoutingState {
    // Insertion-ordered sets are lists without duplicates.
    QStringList bypassCountries;
    QStringList bypassDomains;
    QStringList bypassIpRules;
    QStringList bypassServiceIds;
    bool exceptionsSectionExpanded = false;

    QStringList excludedApps;
    AppBypassMode appBypassMode = AppBypassMode::disabled;
    QList<InstalledApp> installedApps;
    // Non-empty icon bytes by lower-case id; the image provider reads it.
    AppIconCache *appIconCache = nullptr;
    // At most one pending icon load per lower-case id.
    QHash<QString, std::shared_ptr<SharedResult<std::optional<QByteArray>>>> appIconLoads;
    bool installedAppsLoaded = false;
    bool installedAppsLoading = false;
    bool appRoutingSectionExpanded = false;
};

} // namespace tavin
