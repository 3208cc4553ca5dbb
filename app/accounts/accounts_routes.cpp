/*
 * Ties each accounts route name to its QML file, so that code can open a sheet or dialog by name.
 */
#include "accounts/accounts_routes.h"

#include "ui/quick_ui_host.h"

#include <QUrl>

namespace tavin {

void registerAccountsRoutes()
{
    // Builds the resource URL from one shared folder, so `file` is a bare file name inside it.
    const auto add = [](QLatin1String name, const char *file) {
        registerRoute(name, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Accounts/") + QLatin1String(file)));
    };
    add(accounts_routes::telegramSignIn, "TelegramSignInSheet.qml");
    add(accounts_routes::deviceLimit, "DeviceLimitDialog.qml");
    add(accounts_routes::backupPassword, "BackupPasswordDialog.qml");
    add(accounts_routes::accountSecurity, "AccountSecuritySheet.qml");
    add(accounts_routes::reauth, "ReauthSheet.qml");
}

} // namespace tavin
