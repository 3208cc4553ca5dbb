#pragma once

// The frame's routes. Their names are opened from below the frame too (the
// home's title row opens the settings), so they live in ui/ui_routes.h:
// ui_routes::settings (SettingsScreen.qml) and ui_routes::account, the
// placeholder page until the billing screens register their own.

namespace tavin {

// Registers the frame's routes and, through them, every area's.
void registerFrameRoutes();

} // namespace tavin
