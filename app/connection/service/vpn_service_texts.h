#pragma once

// Texts of the desktop VPN service that reach the user (as the failure of a
// connect) or the log.

namespace tavin::vpn_service_texts {

// Followed by the printed failure of the permission check.
inline constexpr char permissionCheckFailed[] = "Не удалось проверить права Linux: ";
// Appended, after a blank line, to the permission check's own answer.
inline constexpr char tunPermissionMissing[] = "\n\nНедостаточно прав для создания TUN интерфейса.";
// Followed by the printed failure, when the helper said nothing on stderr.
inline constexpr char helperStartFailed[] = "Не удалось запустить Linux VPN helper: ";
// Followed by the exit code and ".".
inline constexpr char helperExitedWithCode[] = "Linux helper exited with code ";

inline constexpr char operationQueueName[] = "Linux VPN operation queue";
inline constexpr char postConnectVerificationName[] = "Linux post-connect verification";

} // namespace tavin::vpn_service_texts
