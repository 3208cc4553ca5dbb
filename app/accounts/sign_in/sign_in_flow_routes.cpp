/*
 * Maps the three sign-in flow route names to their QML files in the Accounts resource folder. The
 * function-local static runs the registration on the first call only; it has to happen before one
 * of these routes is opened.
 */
#include "accounts/sign_in/sign_in_flow_routes.h"

#include "accounts/telegram/telegram_sheet_state.h"

#include "ui/quick_ui_host.h"

namespace tavin {

void ensureSignInFlowRoutes()
{
    static const bool registered = [] {
        const auto add = [](const char *name, const char *file) {
            registerRoute(QString::fromLatin1(name),
                          QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Accounts/") + QString::fromLatin1(file)));
        };
        add(kTelegramSheetRoute, "TelegramSignInSheet.qml");
        add(kDeviceLimitRoute, "DeviceLimitDialog.qml");
        add(kBackupPasswordRoute, "BackupPasswordDialog.qml");
        return true;
    }();
    (void)registered;
}

} // namespace tavin
