#pragma once

// Route names that more than one area opens, so they live below all of them.
// Each area's own routes are in its own header (home/home_routes.h,
// frame/frame_routes.h, the accounts' route header).

#include <QLatin1String>

namespace tavin::ui_routes {

// The account screen (properties `openTopUp`, `openAccountSecurity`): the
// billing screens register it, the frame a placeholder until then.
inline constexpr QLatin1String account{"account"};
// The settings screen, registered by the frame.
inline constexpr QLatin1String settings{"settings"};

} // namespace tavin::ui_routes
