#pragma once

// The billing test window the bench programs open: account and billing routes
// registered, BillingWindow.qml loaded into `view`, its UI host returned
// (null when the QML did not load).
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/billing_routes.h"
#include "ui/quick_ui_host.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

namespace tavin::test {

inline QuickUiHost *loadBillingBenchWindow(QQuickView &view)
{
    registerBillingRoutes();
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.engine()->addImportPath(QStringLiteral(TAVIN_TEST_SUPPORT_QML));
    view.setSource(QUrl::fromLocalFile(QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml")));
    if (!view.rootObject())
        return nullptr;
    return qobject_cast<QuickUiHost *>(view.rootObject()->property("host").value<QObject *>());
}

} // namespace tavin::test
