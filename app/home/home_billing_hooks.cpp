#include "home/home_billing_hooks.h"

#include "settings/screen_hooks.h"

namespace tavin {

HomeBillingHooks HomeBillingHooks::defaults()
{
    HomeBillingHooks hooks;
    hooks.openPlansSheet = [] { return noOpAsync(); };
    hooks.refreshOnStart = [] { return noOpAsync(); };
    return hooks;
}

} // namespace tavin
