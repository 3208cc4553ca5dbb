#pragma once

// The frame's routes. Their names are opened from below the frame too (the
// home's title row opens the settings), so they live in ui/ui_routes.h:
// ui_routes::settings (SettingsScreen.qml).

namespace tavin {

// Registers the frame's routes and every area's; called once at start-up.
void registerFrameRoutes();

} // namespace tavin
