#pragma once

// Route names of the sign-in flows' pages and dialogs, registered with the
// window's host on first use.

namespace tavin {

inline constexpr char kDeviceLimitRoute[] = "device_limit";
inline constexpr char kBackupPasswordRoute[] = "backup_password";

// Registers the Telegram sheet, the device-limit dialog and the backup
// password dialog (idempotent).
void ensureSignInFlowRoutes();

} // namespace tavin
