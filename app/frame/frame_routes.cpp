/*
 * Registers the settings screen by its QML address, then has the accounts, home, support and
 * billing areas add their own routes in the same call.
 */
#include "frame/frame_routes.h"

#include "accounts/accounts_routes.h"
#include "billing/billing_routes.h"
#include "home/home_routes.h"
#include "support/support_routes.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include <QUrl>

namespace tavin {

void registerFrameRoutes()
{
    registerRoute(ui_routes::settings, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Frame/SettingsScreen.qml")));
    registerAccountsRoutes();
    registerHomeRoutes();
    registerSupportRoutes();
    registerBillingRoutes();
}

} // namespace tavin
