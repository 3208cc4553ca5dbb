#pragma once

// The home screen's interfaces over the process-wide services: the adapters
// behind HomeServices::process (defined here), the frame's factory for
// ScreenServices<HomeServices>.

#include "home/home_services.h"

#include <memory>

namespace tavin {

class LinuxVpnService;
class RouteConnectionConfigService;
class ServerService;
class SessionController;
class SettingsStore;

// The adapters one by one, over given services (peer tests build a home over their own).
std::unique_ptr<HomeEngine> homeEngineOver(LinuxVpnService &vpn);
std::unique_ptr<HomeRouteConfigs> homeRouteConfigsOver(RouteConnectionConfigService &routes);
std::unique_ptr<HomeServers> homeServersOver(ServerService &servers);
std::unique_ptr<HomeSession> homeSessionOver(SessionController &session);
std::unique_ptr<HomeSettings> homeSettingsOver(SettingsStore &store);
// The process-wide health monitor and traffic sampler.
std::unique_ptr<HomeMonitors> processHomeMonitors();

} // namespace tavin
