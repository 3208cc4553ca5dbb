#pragma once

namespace tavin {

// The routing sheets the home opens by name: home_routes::exceptions and
// home_routes::appSelection (home/home_routes.h).
void registerRoutingRoutes();

} // namespace tavin
