#pragma once

// Texts of the proxy core's configuration that reach the user.

namespace tavin::xray_texts {

inline constexpr char noFreeLocalPort[] = "Не удалось подобрать свободный локальный порт для VPN.";
inline constexpr char noUniqueLocalPort[] = "Не удалось подобрать уникальный локальный порт для VPN.";

} // namespace tavin::xray_texts
