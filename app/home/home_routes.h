#pragma once

// The home's route names and their registration.

#include <QLatin1String>

namespace tavin {

namespace home_routes {

// The location picker sheet (LocationPickerSheet.qml, property `home`);
// closes with the picked id.
inline constexpr QLatin1String locations{"home.locations"};
// The connection-unstable and the VPN-conflict dialogs (HomeDialog.qml);
// confirm closes with true.
inline constexpr QLatin1String unstable{"home.unstable"};
inline constexpr QLatin1String conflict{"home.conflict"};
// The routing sheets: the Exceptions sheet (property `sheet`, an
// ExceptionsSheetState) and the app selection screen (property `screen`, an
// AppSelectionScreenState).
inline constexpr QLatin1String exceptions{"home.exceptions"};
inline constexpr QLatin1String appSelection{"home.appSelection"};

} // namespace home_routes

// The dialogs, the location picker and the routing sheets; the frame calls it at start-up.
void registerHomeRoutes();

} // namespace tavin
