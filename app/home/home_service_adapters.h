#pragma once

// The home screen's interfaces over the process-wide services.

#include "home/home_services.h"

#include <memory>

namespace tavin {

class LinuxVpnService;
class RouteConnectionConfigService;
class ServerService;
class SessionController;
class SettingsStore;

// The process's services behind HomeServices, with the window's host and the
// icon cache the window's "appicon" provider reads; the frame's factory for
// ScreenServices<HomeServices>.
HomeServices processHomeServices(UiHost *ui, AppIconCache *appIcons);

// The adapters one by one, over given services (peer tests build a home over their own).
std::unique_ptr<HomeEngine> homeEngineOver(LinuxVpnService &vpn);
std::unique_ptr<HomeRouteConfigs> homeRouteConfigsOver(RouteConnectionConfigService &routes);
std::unique_ptr<HomeServers> homeServersOver(ServerService &servers);
std::unique_ptr<HomeSession> homeSessionOver(SessionController &session);
std::unique_ptr<HomeSettings> homeSettingsOver(SettingsStore &store);
// The process-wide health monitor and traffic sampler.
std::unique_ptr<HomeMonitors> processHomeMonitors();

} // namespace tavin
