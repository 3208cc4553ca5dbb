/*
 * Ties the support route names to QML pages in the application's resources; it has to run before
 * UiHost opens one of them, as openBugReportTask does.
 */
#include "support/support_routes.h"

#include "ui/quick_ui_host.h"

#include <QUrl>

namespace tavin {

void registerSupportRoutes()
{
    registerRoute(support_routes::chat, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Support/SupportChatScreen.qml")));
    registerRoute(support_routes::bugReport, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Support/BugReportForm.qml")));
    registerRoute(support_routes::diagnosticReport,
                  QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Support/DiagnosticReportProgressSheet.qml")));
}

} // namespace tavin
