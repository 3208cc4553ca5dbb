#pragma once

// Helpers of the authentication gate's sign-in flows (their services are
// AuthGateServices::flows, auth_gate_services.h).

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase.h"
#include "accounts/telegram/telegram_sheet_state.h"

namespace tavin {

// "Name (*.a *.b)": the open dialog's one filter.
QString backupOpenFilter(const QString &filterName, const QStringList &patterns);

} // namespace tavin
