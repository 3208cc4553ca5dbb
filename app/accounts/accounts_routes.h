#pragma once

// The accounts area's route names: the sign-in flows' pages and dialogs,
// registered with the window's host on first use (ensureSignInFlowRoutes).

namespace tavin {

inline constexpr char kTelegramSheetRoute[] = "telegram_sign_in";
inline constexpr char kDeviceLimitRoute[] = "device_limit";
inline constexpr char kBackupPasswordRoute[] = "backup_password";
// Account security: the sheet the account screen opens and the
// re-authentication dialog its actions ask for (ensureSecurityRoutes).
inline constexpr char kAccountSecuritySheetRoute[] = "account_security";
inline constexpr char kReauthSheetRoute[] = "security_reauth";

} // namespace tavin
