#pragma once

// Where the billing screens plug into the main page and the home screen.
// Until they fill the process-wide hooks, every member completes at once.

#include <QCoroTask>

#include <functional>

namespace tavin {

struct HomeBillingHooks {
    // The plans sheet, opened as a prompt; completes when it has closed.
    std::function<QCoro::Task<>()> openPlansSheet;
    // The main page's refresh on start (payment data and the plan list); its
    // failures are ignored by the caller.
    std::function<QCoro::Task<>()> refreshOnStart;

    static HomeBillingHooks defaults();
};

// The hooks the main page and the home screen made from QML use.
const HomeBillingHooks &homeBillingHooks();
// Members left empty keep their defaults.
void setHomeBillingHooks(HomeBillingHooks hooks);

} // namespace tavin
