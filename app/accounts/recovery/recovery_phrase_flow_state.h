#pragma once

// The recovery-phrase flow of the sign-in form: the twelve cells (a new
// phrase to keep when creating an account, empty cells to fill when signing
// in), copy and paste, the "saved" confirmation and the encrypted backup file.
// The authentication gate owns it and forwards what QML uses; the snack bar,
// the busy flag and whether the gate is still shown stay the gate's.

#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class UiHost;

// What the flow reaches of the gate that owns it.
struct RecoveryPhraseFlowHooks {
    // A snack bar (error: with tap feedback); dropped while the gate is not shown.
    std::function<void(const QString &text, bool error)> showMessage;
    std::function<void(bool on)> setBusy;
    // False once the gate was disposed: no late result is applied.
    std::function<bool()> isShown;
};

class RecoveryPhraseFlowState : public QObject {
    Q_OBJECT

public:
    RecoveryPhraseFlowState(RecoveryPhraseService &phrases, BackupFileDialogs &dialogs, int backupIterations,
                            UiHost *ui, RecoveryPhraseFlowHooks hooks, QObject *parent = nullptr);

    const QStringList &recoveryWords() const { return m_cells.cells; }
    // The phrase as numbered pairs, one pair a line.
    QString recoveryPhraseDisplay() const;
    bool phraseSaved() const { return m_phraseSaved; }
    void setPhraseSaved(bool saved);
    const std::optional<QString> &savedBackupPath() const { return m_savedBackupPath; }

    // The phrase entered in the cells (normalised), kept as the phrase text;
    // with every cell empty the phrase text as it was.
    QString collectRecoveryPhrase();
    void applyRecoveryPhrase(const QString &text);
    // An edit of cell `index` (a pasted phrase spreads from it).
    void recoveryWordChanged(int index, const QString &text);
    // A valid phrase lets a submit go on; otherwise the message is shown and busy cleared.
    bool checkRecoveryPhrase(const QString &phrase);
    // A method or flow change: no saved confirmation, no saved path.
    void clearRecoveryConfirmation();
    // Applies a newly generated phrase (registration).
    void applyNewRecoveryPhrase();

    void copyRecoveryPhrase();
    void pasteRecoveryPhrase();
    void regenerateRecoveryPhrase();
    // Not awaited (the panel's buttons).
    void exportRecoveryBackupAction();
    void importRecoveryBackupAction();
    QCoro::Task<> exportRecoveryBackup();
    QCoro::Task<> importRecoveryBackup();
    // The password dialog; none when cancelled.
    QCoro::Task<std::optional<QString>> askBackupPassword(bool forImport);

signals:
    void recoveryPhraseChanged();
    void phraseSavedChanged();
    void savedBackupPathChanged();

private:
    bool isShown() const { return m_hooks.isShown(); }

    RecoveryPhraseService &m_phrases;
    BackupFileDialogs &m_dialogs;
    int m_backupIterations;
    UiHost *m_ui;
    RecoveryPhraseFlowHooks m_hooks;
    RecoveryPhraseCells m_cells;
    bool m_phraseSaved = false;
    std::optional<QString> m_savedBackupPath;
};

// "Name (*.a *.b)": the open dialog's one filter.
QString backupOpenFilter(const QString &filterName, const QStringList &patterns);

// The backup password dialog on `host`; none when cancelled, left empty or
// there is no host.
QCoro::Task<std::optional<QString>> askBackupPassword(UiHost *host, bool forImport);

} // namespace tavin
