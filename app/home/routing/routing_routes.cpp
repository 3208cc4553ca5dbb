#include "home/routing/routing_routes.h"

#include "ui/quick_ui_host.h"

namespace tavin {

void registerRoutingRoutes()
{
    registerRoute(QStringLiteral("home.exceptions"), QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/ExceptionsSheet.qml")));
    registerRoute(QStringLiteral("home.appSelection"),
                  QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/AppSelectionScreen.qml")));
}

} // namespace tavin
