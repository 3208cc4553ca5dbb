#pragma once

// The authentication gate with its sign-in form's flows: the Telegram sheet, the
// recovery-phrase flow (backupOpenFilter) and their services
// (AuthGateServices::flows, auth_gate_services.h).

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase_flow_state.h"
#include "accounts/telegram/telegram_sheet_state.h"
