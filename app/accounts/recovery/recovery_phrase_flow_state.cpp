// The recovery-phrase flow: the cells, the clipboard, the encrypted backup
// and the platform's file dialogs for it.
#include "accounts/recovery/recovery_phrase_flow_state.h"

#include "accounts/recovery/recovery_texts.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "accounts/accounts_routes.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "ui/ui_host.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

namespace tavin {

using namespace recovery_texts;

// The phrase service and the dialogs are held by reference and must outlive this object. A null
// UiHost is allowed: asking for the backup password then gives none.
RecoveryPhraseFlowState::RecoveryPhraseFlowState(RecoveryPhraseService &phrases, BackupFileDialogs &dialogs,
                                                 int backupIterations, UiHost *ui, RecoveryPhraseFlowHooks hooks,
                                                 QObject *parent)
    : QObject(parent),
      m_phrases(phrases),
      m_dialogs(dialogs),
      m_backupIterations(backupIterations),
      m_ui(ui),
      m_hooks(std::move(hooks))
{
    // The hooks are called below without testing them, and calling an empty std::function throws,
    // so all three must be set.
    Q_ASSERT(m_hooks.showMessage && m_hooks.setBusy && m_hooks.isShown);
}

// ---- Recovery phrase ----

QString RecoveryPhraseFlowState::recoveryPhraseDisplay() const
{
    // collect() writes the phrase text, so it runs on a copy: reading the display neither changes
    // the flow's state nor emits a signal.
    RecoveryPhraseCells cells = m_cells;
    return formatRecoveryPhraseForDisplay(cells.collect());
}

void RecoveryPhraseFlowState::setPhraseSaved(bool saved)
{
    setIfChanged(this, m_phraseSaved, saved, &RecoveryPhraseFlowState::phraseSavedChanged);
}

QString RecoveryPhraseFlowState::collectRecoveryPhrase()
{
    // Collecting may rewrite the stored phrase text; comparing it with the earlier value keeps
    // repeated calls from signalling when nothing moved.
    const QString before = m_cells.phraseText;
    const QString phrase = m_cells.collect();
    if (m_cells.phraseText != before)
        emit recoveryPhraseChanged();
    return phrase;
}

void RecoveryPhraseFlowState::applyRecoveryPhrase(const QString &text)
{
    m_cells.apply(text);
    emit recoveryPhraseChanged();
}

void RecoveryPhraseFlowState::recoveryWordChanged(int index, const QString &text)
{
    if (index < 0 || index >= kRecoveryPhraseLength)
        return;
    const QStringList before = m_cells.cells;
    m_cells.wordChanged(index, text);
    // A plain edit of one cell comes from that cell's own field: no echo.
    if (m_cells.cells != before)
        emit recoveryPhraseChanged();
}

bool RecoveryPhraseFlowState::checkRecoveryPhrase(const QString &phrase)
{
    // The failing path clears busy itself, so a caller that gets false has only to stop its
    // submit.
    if (isValidRecoveryPhrase(phrase))
        return true;
    m_hooks.setBusy(false);
    m_hooks.showMessage(rpInvalid.current(), true);
    return false;
}

void RecoveryPhraseFlowState::clearRecoveryConfirmation()
{
    setPhraseSaved(false);
    if (m_savedBackupPath) {
        m_savedBackupPath.reset();
        emit savedBackupPathChanged();
    }
}

void RecoveryPhraseFlowState::applyNewRecoveryPhrase() { applyRecoveryPhrase(m_phrases.generateRecoveryPhrase()); }

void RecoveryPhraseFlowState::copyRecoveryPhrase()
{
    // Collecting first brings the phrase text up to date with the cells. An empty phrase returns
    // early, leaving the clipboard as it was and showing no message.
    const QString display = formatRecoveryPhraseForDisplay(collectRecoveryPhrase());
    if (display.isEmpty())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *data = new QMimeData;
    data->setText(display);
    // Clipboard managers that honour the hint keep the phrase out of their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard->setMimeData(data);
    m_hooks.showMessage(rpCopied.current(), false);
}

void RecoveryPhraseFlowState::pasteRecoveryPhrase()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A missing clipboard counts as empty text. White space alone leaves the cells as they are;
    // other text replaces the contents of all twelve.
    const QString text = clipboard ? clipboard->text() : QString();
    if (!text.trimmed().isEmpty())
        applyRecoveryPhrase(text);
}

void RecoveryPhraseFlowState::regenerateRecoveryPhrase()
{
    // The saved mark and path belonged to the previous phrase, so they are dropped along with it.
    applyNewRecoveryPhrase();
    clearRecoveryConfirmation();
}

// ---- Encrypted backup ----

QCoro::Task<std::optional<QString>> RecoveryPhraseFlowState::askBackupPassword(bool forImport)
{
    // The qualifier picks the free function; the plain name would find this member, which takes no
    // host.
    return tavin::askBackupPassword(m_ui, forImport);
}

QCoro::Task<std::optional<QString>> askBackupPassword(UiHost *host, bool forImport)
{
    if (!host)
        co_return std::nullopt;
    const QVariantMap properties{{QStringLiteral("forImport"), forImport}};
    const RouteResult result =
        co_await host->openAndWait(accounts_routes::backupPassword, properties, RouteOptions::dialog(true));
    // A dialog closed without a value, with a value that is not a string, or with an empty string
    // all count as cancelled, so callers have one case to test.
    if (!result || result->typeId() != QMetaType::QString || result->toString().isEmpty())
        co_return std::nullopt;
    co_return result->toString();
}

void RecoveryPhraseFlowState::exportRecoveryBackupAction()
{
    spawnLogged(exportRecoveryBackup(), QStringLiteral("Recovery backup export"));
}

void RecoveryPhraseFlowState::importRecoveryBackupAction()
{
    spawnLogged(importRecoveryBackup(), QStringLiteral("Recovery backup import"));
}

QCoro::Task<> RecoveryPhraseFlowState::exportRecoveryBackup()
{
    // This object can be destroyed while the coroutine is suspended. After each wait `self` is
    // tested before isShown(), because isShown() reads a member.
    const QPointer<RecoveryPhraseFlowState> self(this);
    // The phrase is taken before the password dialog opens, so edits made to the cells while it is
    // open do not reach the file.
    const QString phrase = collectRecoveryPhrase();
    const std::optional<QString> password = co_await askBackupPassword(false);
    if (!password || !self || !isShown())
        co_return;
    // Busy goes on only once there is a password; from here each path that finds the flow still
    // shown must reach the setBusy(false) at the end.
    m_hooks.setBusy(true);
    RecoveryBackupService service(m_dialogs, m_backupIterations);
    // At most one of these two gets set. A cancelled save sets neither, so it ends without a
    // message and just clears busy.
    std::optional<QString> savedPath;
    std::optional<QString> error;
    try {
        const RecoveryBackupExportResult exported = co_await service.exportBackup(*password, phrase);
        savedPath = exported.path;
    } catch (const BackupSaveCancelledException &) {
    } catch (const BackupPassphraseException &) {
        // Of this exception's two causes only the short password fits an export, as there is no
        // existing backup to authenticate.
        error = bkShortPassword.current();
    } catch (...) {
        error = bkSaveFailed.current();
    }
    if (!self || !isShown())
        co_return;
    if (savedPath) {
        // An export counts as keeping the phrase, so it sets the saved mark too. The path goes
        // first, so listeners to phraseSavedChanged already see it.
        setIfChanged(this, m_savedBackupPath, savedPath, &RecoveryPhraseFlowState::savedBackupPathChanged);
        setPhraseSaved(true);
        m_hooks.showMessage(rpSavedPath.current() + isolated(*savedPath), false);
    } else if (error) {
        m_hooks.showMessage(*error, true);
    }
    m_hooks.setBusy(false);
}

QCoro::Task<> RecoveryPhraseFlowState::importRecoveryBackup()
{
    const QPointer<RecoveryPhraseFlowState> self(this);
    const std::optional<QString> password = co_await askBackupPassword(true);
    if (!password || !self || !isShown())
        co_return;
    m_hooks.setBusy(true);
    RecoveryBackupService service(m_dialogs, m_backupIterations);
    // The failure comes back as a value instead of an exception; import shows one text for all of
    // them, so its type is not looked at.
    const Outcome<std::optional<QString>> imported = co_await outcomeOf(service.importBackup(*password));
    if (!self || !isShown())
        co_return;
    // This flattens the nested optional: a failed import and an unpicked file both become none.
    // The failure must therefore be tested first to tell them apart.
    const std::optional<QString> phrase = imported.value.value_or(std::nullopt);
    if (imported.failure) {
        m_hooks.showMessage(bkOpenFailed.current(), true);
    } else if (!phrase || phrase->isEmpty()) {
        m_hooks.showMessage(bkNotSelected.current(), true);
    } else {
        applyRecoveryPhrase(*phrase);
        m_hooks.showMessage(bkImported.current(), false);
    }
    m_hooks.setBusy(false);
}

// ---- The Qt file dialogs ----

namespace {

// Takes over the dialog, which must be on the heap: it is released here with deleteLater() whether
// the user accepts or cancels.
QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    const QPointer<QFileDialog> guard(dialog);
    // The dialog has to survive its own closing, because the selected files are read from it after
    // finished arrives.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() returns at once, unlike exec(), so the wait is the coroutine's suspension and no
    // nested event loop runs.
    dialog->open();
    const int code = co_await qCoro(dialog, &QDialog::finished);
    // If the dialog was destroyed during the wait there is no selection to read and nothing left
    // to release.
    if (!guard)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (code != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QString startDirectory()
{
    // The lookup gives an empty string when the location cannot be determined; the home directory
    // is then used.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : documents;
}

} // namespace

// Qt splits the bracketed part at spaces: "Backup" with "*.a" and "*.b" gives "Backup (*.a *.b)",
// and a pattern containing a space would be read as two.
QString backupOpenFilter(const QString &filterName, const QStringList &patterns)
{
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> QtBackupFileDialogs::chooseSavePath(QString suggestedName)
{
    auto *dialog = new QFileDialog(nullptr, bkSaveDialogTitle.current(), startDirectory());
    dialog->setObjectName(QStringLiteral("backupSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a new backup needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    co_return co_await runFileDialog(dialog);
}

QCoro::Task<std::optional<QString>> QtBackupFileDialogs::pickBackupFile(QString filterName, QString mimeType,
                                                                        QStringList patterns)
{
    Q_UNUSED(mimeType) // Linux filters are the name patterns.
    auto *dialog =
        new QFileDialog(nullptr, bkOpenDialogTitle.current(), startDirectory(), backupOpenFilter(filterName, patterns));
    dialog->setObjectName(QStringLiteral("backupOpenDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile limits the choice to a single file that is already there.
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await runFileDialog(dialog);
}

} // namespace tavin
