// tavin-app: the Tavin VPN desktop application.
#include "billing/billing_startup.h"
#include "core/logger.h"
#include "frame/startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

int main(int argc, char **argv)
{
    tavin::installUiErrorHook();
    tavin::installPlatformErrorHook();
    tavin::logLine(QStringLiteral("🚀 Starting Tavin VPN..."));
    // Before anything can restore, sign in or sign out the session.
    tavin::installBillingCore();
    // Later modules plug the tray, the connection status and the start-up
    // cleanup in here.
    tavin::StartupHooks hooks;
    return tavin::runTavinVpn(argc, argv, std::move(hooks));
}
