#include "home/home_billing_hooks.h"

#include "settings/screen_hooks.h"

namespace tavin {

namespace {

HomeBillingHooks &slot()
{
    static HomeBillingHooks hooks = HomeBillingHooks::defaults();
    return hooks;
}

} // namespace

HomeBillingHooks HomeBillingHooks::defaults()
{
    HomeBillingHooks hooks;
    hooks.openPlansSheet = [] { return noOpAsync(); };
    hooks.refreshOnStart = [] { return noOpAsync(); };
    return hooks;
}

const HomeBillingHooks &homeBillingHooks() { return slot(); }

void setHomeBillingHooks(HomeBillingHooks hooks)
{
    const HomeBillingHooks fallback = HomeBillingHooks::defaults();
    if (!hooks.openPlansSheet)
        hooks.openPlansSheet = fallback.openPlansSheet;
    if (!hooks.refreshOnStart)
        hooks.refreshOnStart = fallback.refreshOnStart;
    slot() = std::move(hooks);
}

} // namespace tavin
