#pragma once

// The billing test window the bench programs open: account and billing routes
// registered, BillingWindow.qml loaded into `view`, its UI host returned
// (null when the QML did not load).
#include "common/bench_window.h"

#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"

namespace tavin::test {

inline QuickUiHost *loadBillingBenchWindow(QQuickView &view)
{
    registerBillingRoutes();
    if (!loadBenchWindow(view, QStringLiteral(TAVIN_BILLING_TEST_QML "/BillingWindow.qml"), BenchRootSize::followsView))
        return nullptr;
    return benchHost(view);
}

} // namespace tavin::test
