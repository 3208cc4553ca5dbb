/*
 * Ties the exceptions and app selection route names to their QML resources; run it before either
 * is opened by name.
 */
#include "home/routing/routing_routes.h"

#include "home/home_routes.h"
#include "ui/quick_ui_host.h"

namespace tavin {

void registerRoutingRoutes()
{
    registerRoute(home_routes::exceptions, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/ExceptionsSheet.qml")));
    registerRoute(home_routes::appSelection, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/AppSelectionScreen.qml")));
}

} // namespace tavin
