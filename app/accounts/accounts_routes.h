#pragma once

// The accounts area's route names and their registration.

#include <QLatin1String>

namespace tavin {

namespace accounts_routes {

// The Telegram sign-in sheet (TelegramSignInSheet.qml); the opener hands in its state.
inline constexpr QLatin1String telegramSignIn{"accounts.telegramSignIn"};
// The device-limit dialog (DeviceLimitDialog.qml); the opener hands in its state.
inline constexpr QLatin1String deviceLimit{"accounts.deviceLimit"};
// The password of an encrypted backup (BackupPasswordDialog.qml, property `forImport`).
inline constexpr QLatin1String backupPassword{"accounts.backupPassword"};
// The account security sheet the account screen opens (AccountSecuritySheet.qml).
inline constexpr QLatin1String accountSecurity{"accounts.accountSecurity"};
// The re-authentication dialog the security actions ask for (ReauthSheet.qml).
inline constexpr QLatin1String reauth{"accounts.reauth"};

} // namespace accounts_routes

void registerAccountsRoutes();

} // namespace tavin
