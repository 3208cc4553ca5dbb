#pragma once

namespace tavin {

// The location picker sheet "home.locations" (LocationPickerSheet.qml).
void registerLocationPickerRoute();

} // namespace tavin
