#pragma once

// Texts of the conflict check that reach the user.

namespace tavin::conflict_texts {

// %1 the conflicts, one a line.
inline constexpr char conflictReport[] =
    "Обнаружен активный VPN или системный маршрут, который конфликтует с Tavin VPN:\n\n%1"
    "\n\nИсправьте конфликтующий маршрут или отключите VPN, который им владеет.";

} // namespace tavin::conflict_texts
