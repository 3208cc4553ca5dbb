/*
 * Ties the billing route names, and the account route shared with other areas, to the QML pages
 * that show them. The pages are plain qrc strings, so moving or renaming a QML file means editing
 * its address here.
 */
#include "billing/billing_routes.h"

#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include <QUrl>

namespace tavin {

void registerBillingRoutes()
{
    registerRoute(billing_routes::payment, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Billing/PaymentSheet.qml")));
    registerRoute(billing_routes::transactionHistory,
                  QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Billing/TransactionHistoryScreen.qml")));
    registerRoute(billing_routes::plansSheet,
                  QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Billing/SubscriptionPlansSheet.qml")));
    registerRoute(ui_routes::account, QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Billing/AccountScreen.qml")));
}

} // namespace tavin
