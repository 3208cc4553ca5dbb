#pragma once

namespace tavin {

// The routing sheets the home opens by name: "home.exceptions" (property
// `sheet`, an ExceptionsSheetState) and "home.appSelection" (property
// `screen`, an AppSelectionScreenState).
void registerRoutingRoutes();

} // namespace tavin
