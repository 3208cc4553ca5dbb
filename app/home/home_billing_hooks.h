#pragma once

// Where the billing screens plug into the main page and the home screen:
// part of HomeServices (its seams), filled by the composition root. Until the
// billing screens exist every member completes at once.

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

} // namespace tavin
