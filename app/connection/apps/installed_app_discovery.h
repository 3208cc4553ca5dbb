#pragma once

#include "connection/apps/app_discovery_roots.h"
#include "connection/apps/installed_app.h"
#include "connection/apps/installed_app_page.h"

#include "connection/split_tunnel/split_tunnel_policy.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace tavin {

// The applications installed on this machine, for per-app routing: one
// merged list (user applications first, then by name) served whole or in
// pages of 100 with a text filter. Nothing is cached: every call scans again,
// on the event loop. Only Linux is discovered; other platforms give nothing.
class InstalledAppDiscovery {
public:
    explicit InstalledAppDiscovery(AppDiscoveryRoots roots = AppDiscoveryRoots::fromEnvironment());

    QCoro::Task<QList<InstalledApp>> listInstalledApps(AppBypassPlatform platform) const;
    // Icons are read for the applications of the page only.
    QCoro::Task<InstalledAppPage> loadPage(AppBypassPlatform platform, int page = 1, QString query = QString()) const;
    // The icon bytes the record already carries.
    QCoro::Task<std::optional<QByteArray>> loadIcon(InstalledApp app) const;

    static constexpr int kPageSize = 100;

private:
    AppDiscoveryRoots m_roots;
};

} // namespace tavin
