#pragma once

// What the sign-in flows of the authentication gate use besides the gate's
// own services: the recovery phrase source, the backup file dialogs and the
// Telegram sheet's seams. Empty members take the process-wide ones.

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase.h"
#include "accounts/telegram/telegram_sheet_state.h"

namespace tavin {

struct AuthGateState::FlowServices {
    RecoveryPhraseService *recoveryPhrase = nullptr;
    // Default: the Qt file dialogs.
    BackupFileDialogs *backupDialogs = nullptr;
    int backupIterations = kBackupIterations;
    // Session, host and clock default to the gate's.
    TelegramSheetServices telegram = {};
};

// The platform's save and open dialogs: QFileDialog opened with open() and
// awaited (never exec(), which would spin a nested event loop under the
// gate's coroutines).
class QtBackupFileDialogs : public BackupFileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> pickBackupFile(QString filterName, QString mimeType,
                                                       QStringList patterns) override;
};

// "Name (*.a *.b)": the open dialog's one filter.
QString backupOpenFilter(const QString &filterName, const QStringList &patterns);

} // namespace tavin
