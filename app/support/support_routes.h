#pragma once

// The support area's route names and their registration.

#include <QLatin1String>

namespace tavin {

namespace support_routes {

// The support chat page (SupportChatScreen.qml); it makes its own state.
inline constexpr QLatin1String chat{"support.chat"};

} // namespace support_routes

void registerSupportRoutes();

} // namespace tavin
