#pragma once

// The support area's route names and their registration.

#include <QLatin1String>

namespace tavin {

namespace support_routes {

// The support chat page (SupportChatScreen.qml); it makes its own state.
inline constexpr QLatin1String chat{"support.chat"};
// The bug report bottom sheet (BugReportForm.qml); the opener hands in its state as `form`.
inline constexpr QLatin1String bugReport{"support.bugReport"};
// The progress overlay of a diagnostics run (DiagnosticReportProgressSheet.qml), a
// full-window page; the run hands in its state as `run`.
inline constexpr QLatin1String diagnosticReport{"support.diagnosticReport"};

} // namespace support_routes

void registerSupportRoutes();

} // namespace tavin
