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

// Log lines.
inline constexpr char repairing[] = "🛠️ Repairing Tavin Linux network state...";
inline constexpr char repaired[] = "✅ Tavin Linux network state repaired";
inline constexpr char quitRequested[] = "🚪 App quit requested; shutting down VPN completely...";
inline constexpr char shutdownComplete[] = "✅ VPN shutdown complete; app can exit";
inline constexpr char startupCleanupFailed[] = "⚠️ Startup cleanup failed: ";
inline constexpr char startupCleanupSkipped[] = "🐧 Startup cleanup skipped: Linux VPN session is already active";
inline constexpr char startingHelper[] = "🐧 Starting Linux VPN with helper...";
inline constexpr char configPrepared[] = "📝 Config prepared for TUN";
inline constexpr char startedViaHelper[] = "✅ Linux VPN started via helper";
inline constexpr char helperOutput[] = "🐧 helper: ";
inline constexpr char helperError[] = "🐧 helper err: ";
// The helper ended on its own (not stopped by the app): %1 its exit status;
// %1 the signal's number, %2 its name.
inline constexpr char helperExitedWithStatus[] = "⚠️ Linux helper exited with status %1";
inline constexpr char helperKilledBySignal[] = "⚠️ Linux helper killed by signal %1 (%2)";
inline constexpr char staleStateCleaned[] = "✅ Stale Tavin Linux routes and TUN interfaces cleaned up";
inline constexpr char cleanupHelperFailed[] = "⚠️ Linux cleanup helper failed: ";
inline constexpr char staleStateNotCleaned[] = "⚠️ Could not clean stale Tavin Linux network state: ";
// %1 the countries, %2 the number of domains, %3 the number of IP rules.
inline constexpr char bypassViaRoutes[] = "🌐 Linux bypass will be applied via OS routes: %1 + %2 domains + %3 ip rules";

} // namespace tavin::vpn_service_texts
