// The authentication gate's sign-in flows: the Telegram sheet, the
// device-limit dialog, the recovery phrase panels and the encrypted backup.
#include "accounts/sign_in/auth_gate_flows.h"

#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/session/session_controller.h"
#include "accounts/sign_in/sign_in_flow_routes.h"
#include "accounts/recovery/recovery_texts.h"

#include "core/async.h"
#include "core/clock.h"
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

struct AuthGateState::FlowState {
    AuthGateFlowServices services;
    RecoveryPhraseCells cells;
    bool phraseSaved = false;
    std::optional<QString> savedBackupPath;

    RecoveryPhraseService &phraseService() { return *services.recoveryPhrase; }
    BackupFileDialogs &dialogs() { return *services.backupDialogs; }
};

AuthGateState::FlowState &AuthGateState::flows()
{
    if (!m_flowState) {
        m_flowState = std::make_shared<FlowState>();
        m_flowState->services = m_services.flows;
    }
    return *m_flowState;
}

const AuthGateState::FlowState &AuthGateState::flows() const { return const_cast<AuthGateState *>(this)->flows(); }

// ---- Telegram and the device limit ----

QCoro::Task<bool> AuthGateState::openTelegramSheet(bool isRegistration)
{
    TelegramSheetServices services = flows().services.telegram;
    services.session = &session();
    services.ui = ui();
    services.clock = &clock();
    TelegramSheetOptions options;
    options.isRegistration = isRegistration;
    co_return co_await showTelegramSignInSheet(std::move(services), std::move(options));
}

QCoro::Task<bool> AuthGateState::showDeviceLimitDialogIfPending()
{
    const SessionController::PendingLimit pending = session().pendingDeviceLimit();
    if (!pending)
        co_return false;
    co_return co_await showDeviceLimitDialog(*pending);
}

QCoro::Task<bool> AuthGateState::showDeviceLimitDialog(PendingDeviceLimit pending)
{
    co_return co_await tavin::showDeviceLimitDialog(session(), ui(), std::move(pending));
}

// ---- Recovery phrase ----

QStringList AuthGateState::recoveryWords() const { return flows().cells.cells; }

QString AuthGateState::recoveryPhraseDisplay() const
{
    RecoveryPhraseCells cells = flows().cells;
    return formatRecoveryPhraseForDisplay(cells.collect());
}

bool AuthGateState::phraseSaved() const { return flows().phraseSaved; }

void AuthGateState::setPhraseSaved(bool saved)
{
    if (flows().phraseSaved == saved)
        return;
    flows().phraseSaved = saved;
    emit phraseSavedChanged();
}

std::optional<QString> AuthGateState::savedBackupPath() const { return flows().savedBackupPath; }

QString AuthGateState::collectRecoveryPhrase()
{
    const QString before = flows().cells.phraseText;
    const QString phrase = flows().cells.collect();
    if (flows().cells.phraseText != before)
        emit recoveryPhraseChanged();
    return phrase;
}

void AuthGateState::applyRecoveryPhrase(const QString &text)
{
    flows().cells.apply(text);
    emit recoveryPhraseChanged();
}

void AuthGateState::recoveryWordChanged(int index, const QString &text)
{
    if (index < 0 || index >= kRecoveryPhraseLength)
        return;
    const QStringList before = flows().cells.cells;
    flows().cells.wordChanged(index, text);
    // A plain edit of one cell comes from that cell's own field: no echo.
    if (flows().cells.cells != before)
        emit recoveryPhraseChanged();
}

bool AuthGateState::checkRecoveryPhrase(const QString &phrase)
{
    if (isValidRecoveryPhrase(phrase))
        return true;
    setBusy(false);
    showMessage(rpInvalid.current(), true);
    return false;
}

void AuthGateState::clearRecoveryConfirmation()
{
    setPhraseSaved(false);
    if (flows().savedBackupPath) {
        flows().savedBackupPath.reset();
        emit savedBackupPathChanged();
    }
}

void AuthGateState::applyNewRecoveryPhrase() { applyRecoveryPhrase(flows().phraseService().generateRecoveryPhrase()); }

void AuthGateState::copyRecoveryPhrase()
{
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
    clipboard->setMimeData(data);
    showMessage(rpCopied.current());
}

void AuthGateState::pasteRecoveryPhrase()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    if (!text.trimmed().isEmpty())
        applyRecoveryPhrase(text);
}

void AuthGateState::regenerateRecoveryPhrase()
{
    applyNewRecoveryPhrase();
    clearRecoveryConfirmation();
}

// ---- Encrypted backup ----

QCoro::Task<std::optional<QString>> AuthGateState::askBackupPassword(bool forImport)
{
    ensureSignInFlowRoutes();
    UiHost *host = ui();
    if (!host)
        co_return std::nullopt;
    const QVariantMap properties{{QStringLiteral("forImport"), forImport}};
    const RouteResult result =
        co_await host->openAndWait(QString::fromLatin1(kBackupPasswordRoute), properties, RouteOptions::dialog(true));
    if (!result || result->typeId() != QMetaType::QString || result->toString().isEmpty())
        co_return std::nullopt;
    co_return result->toString();
}

void AuthGateState::exportRecoveryBackupAction()
{
    spawnLogged(exportRecoveryBackup(), QStringLiteral("Recovery backup export"));
}

void AuthGateState::importRecoveryBackupAction()
{
    spawnLogged(importRecoveryBackup(), QStringLiteral("Recovery backup import"));
}

QCoro::Task<> AuthGateState::exportRecoveryBackup()
{
    const QPointer<AuthGateState> self(this);
    const QString phrase = collectRecoveryPhrase();
    const std::optional<QString> password = co_await askBackupPassword(false);
    if (!password || !self || !isShown())
        co_return;
    setBusy(true);
    RecoveryBackupService service(flows().dialogs(), flows().services.backupIterations);
    std::optional<QString> savedPath;
    std::optional<QString> error;
    try {
        const RecoveryBackupExportResult exported = co_await service.exportBackup(*password, phrase);
        savedPath = exported.path;
    } catch (const BackupSaveCancelledException &) {
    } catch (const BackupPassphraseException &) {
        error = bkShortPassword.current();
    } catch (...) {
        error = bkSaveFailed.current();
    }
    if (!self || !isShown())
        co_return;
    if (savedPath) {
        flows().savedBackupPath = savedPath;
        emit savedBackupPathChanged();
        setPhraseSaved(true);
        showMessage(rpSavedPath.current() + *savedPath);
    } else if (error) {
        showMessage(*error, true);
    }
    setBusy(false);
}

QCoro::Task<> AuthGateState::importRecoveryBackup()
{
    const QPointer<AuthGateState> self(this);
    const std::optional<QString> password = co_await askBackupPassword(true);
    if (!password || !self || !isShown())
        co_return;
    setBusy(true);
    RecoveryBackupService service(flows().dialogs(), flows().services.backupIterations);
    std::optional<QString> phrase;
    bool failed = false;
    try {
        phrase = co_await service.importBackup(*password);
    } catch (...) {
        failed = true;
    }
    if (!self || !isShown())
        co_return;
    if (failed) {
        showMessage(bkOpenFailed.current(), true);
    } else if (!phrase || phrase->isEmpty()) {
        showMessage(bkNotSelected.current(), true);
    } else {
        applyRecoveryPhrase(*phrase);
        showMessage(bkImported.current());
    }
    setBusy(false);
}

// ---- The Qt file dialogs ----

namespace {

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    const QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int code = co_await qCoro(dialog, &QDialog::finished);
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
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : documents;
}

} // namespace

QString backupOpenFilter(const QString &filterName, const QStringList &patterns)
{
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> QtBackupFileDialogs::chooseSavePath(QString suggestedName)
{
    auto *dialog = new QFileDialog(nullptr, bkSaveDialogTitle.current(), startDirectory());
    dialog->setObjectName(QStringLiteral("backupSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    co_return co_await runFileDialog(dialog);
}

QCoro::Task<std::optional<QString>> QtBackupFileDialogs::pickBackupFile(QString filterName, QString mimeType,
                                                                        QStringList patterns)
{
    Q_UNUSED(mimeType) // Linux filters are the name patterns.
    auto *dialog = new QFileDialog(nullptr, bkOpenDialogTitle.current(), startDirectory(),
                                   backupOpenFilter(filterName, patterns));
    dialog->setObjectName(QStringLiteral("backupOpenDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    co_return co_await runFileDialog(dialog);
}

} // namespace tavin
