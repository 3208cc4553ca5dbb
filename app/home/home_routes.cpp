/*
 * Ties each home route name to the QML document in the application's resources that shows it. Both
 * dialog names lead to the same document, so a change to HomeDialog.qml reaches both.
 */
#include "home/home_routes.h"

#include "ui/quick_ui_host.h"

#include <QUrl>

namespace tavin {

void registerHomeRoutes()
{
    const QUrl dialog(QStringLiteral("qrc:/qt/qml/Tavin/Home/HomeDialog.qml"));
    registerRoute(home_routes::unstable, dialog);
    registerRoute(home_routes::conflict, dialog);
    registerRoute(home_routes::locations, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/LocationPickerSheet.qml")));
    registerRoute(home_routes::exceptions, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/ExceptionsSheet.qml")));
    registerRoute(home_routes::appSelection, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/AppSelectionScreen.qml")));
}

} // namespace tavin
