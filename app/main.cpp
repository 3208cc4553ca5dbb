// tavin-app: the Tavin VPN desktop application.
#include "core/logger.h"
#include "frame/startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

int main(int argc, char **argv)
{
    tavin::installUiErrorHook();
    tavin::installPlatformErrorHook();
    tavin::logLine(QStringLiteral("🚀 Starting Tavin VPN..."));
    // Later modules plug the tray, the connection status and the start-up
    // cleanup in here.
    tavin::StartupHooks hooks;
    return tavin::runTavinVpn(argc, argv, std::move(hooks));
}
