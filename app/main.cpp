// tavin-app: the Tavin VPN desktop application.
#include "billing/billing_startup.h"
#include "connection/catalog/server_location.h"
#include "connection/service/linux_vpn_service.h"
#include "core/logger.h"
#include "frame/debug_report_sources.h"
#include "frame/startup.h"

#include <QtQml/qqmlextensionplugin.h>

// For QML modules linked in statically, where nothing else refers to the plugin classes. Each
// macro line keeps one plugin in the binary; without it the linker may drop the plugin, and
// importing its module fails at run time.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

namespace {

// Fills in the hooks through which the start-up code and the tray reach the VPN service. Each
// lambda fetches the service only when it runs, so building the hooks does not create it.
tavin::StartupHooks startupHooks()
{
    using tavin::LinuxVpnService;
    tavin::StartupHooks hooks;
    hooks.subscribeConnectionStatus = [](std::function<void()> onStatus) {
        // qApp is read when the hook runs, so the application object must exist by then. As the
        // context object it also ends the subscription when it is destroyed.
        QObject::connect(&LinuxVpnService::instance(), &LinuxVpnService::statusStream, qApp,
                         [onStatus = std::move(onStatus)](bool) { onStatus(); });
    };
    hooks.startupCleanup = [] { return LinuxVpnService::instance().startupCleanup(); };
    tavin::TrayVpnHooks tray;
    tray.running = [] { return LinuxVpnService::instance().running(); };
    tray.trayLocationName = []() -> std::optional<QString> {
        const auto &location = LinuxVpnService::instance().trayLocation();
        if (!location)
            return std::nullopt;
        return tavin::displayNameOf(*location);
    };
    tray.connectToTrayLocation = [] {
        LinuxVpnService &vpn = LinuxVpnService::instance();
        return vpn.connectToLocation(vpn.trayLocation());
    };
    tray.disconnect = [] { return LinuxVpnService::instance().disconnect(true); };
    tray.reconnectConnect = [] { return LinuxVpnService::instance().reconnectToLast(); };
    tray.shutdownForQuit = [] { return LinuxVpnService::instance().shutdownForQuit(); };
    // Without progress or cancellation; the tray keeps one run at a time.
    tray.sendDiagnostics = [] { return tavin::DebugReportService::processWide()->sendReport(); };
    hooks.tray = std::move(tray);
    return hooks;
}

} // namespace

int main(int argc, char **argv)
{
    tavin::startFontConfigurationWarmup();
    tavin::installUiErrorHook();
    tavin::installPlatformErrorHook();
    tavin::logLine(QStringLiteral("🚀 Starting Tavin VPN..."));
    // Before anything can restore, sign in or sign out the session.
    tavin::installBillingCore();
    tavin::installDebugReportService();
    // Runs last, once the hooks and services above are installed; its result becomes the exit code
    // of the process.
    return tavin::runTavinVpn(argc, argv, startupHooks());
}
