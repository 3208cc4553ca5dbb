// The recovery phrase panels' handlers in the gate state: the cells, the
// system clipboard, the password dialog (answered by a scripted host) and the
// backup file, first through scripted dialogs, then through the real
// QFileDialog from export to a sign-in with the imported phrase.

#include "accounts/sign_in_flows_rig.h"
#include "common/qt_printers.h"

#include "accounts/sign_in/auth_gate_flows.h"
#include "accounts/accounts_routes.h"
#include "accounts/recovery/recovery_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavin::test {
namespace {

using namespace recovery_texts;

// Twelve words, one for each cell of the form, and a phrase that passes the validity check.
const QString kPhrase = QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access "
                                       "accident");

// Stands in for the user at the file dialogs. A path left unset means the dialog was closed
// without a choice. The suggested name and the filter are kept so that a test can see what was
// asked, or that nothing was.
class ScriptedDialogs : public BackupFileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override
    {
        suggested = suggestedName;
        co_return savePath;
    }
    QCoro::Task<std::optional<QString>> pickBackupFile(QString filterName, QString, QStringList patterns) override
    {
        // Joined by the same helper the program offers for this, so the test can compare the
        // finished filter text.
        filter = backupOpenFilter(filterName, patterns);
        co_return openPath;
    }
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QString suggested;
    QString filter;
};

// A gate that has already reached the sign-in view when the constructor returns, so tests can use
// its form at once. The test binding is on, which keeps background checks and VPN stops out of
// these tests. The gate holds pointers to the controller and the UI host and is therefore declared
// last.
struct PanelRig {
    explicit PanelRig(BackupFileDialogs *dialogs)
    {
        AuthGateServices services;
        services.session = &h.controller;
        services.ui = &ui;
        services.testBinding = [] { return true; };
        // None: the Qt file dialogs.
        if (dialogs)
            services.flows.backupDialogs = dialogs;
        gate = std::make_unique<AuthGateState>(std::move(services));
        gate->start();
        EXPECT_TRUE(waitUntil([&] { return gate->view() == AuthGateState::View::SignIn; }, 5000));
    }
    // Must be called before the action that opens the password dialog; without an answer the
    // dialog counts as closed.
    void answerPassword(const QString &password) { ui.answer(accounts_routes::backupPassword, password); }

    SessionHarness h{signedOutStore()};
    ScriptedUiHost ui;
    std::unique_ptr<AuthGateState> gate;
};

TEST(RecoveryPanel, CellsClipboardAndNewPhrase)
{
    PanelRig rig(nullptr);
    SignInFormState &form = rig.gate->form();
    // A pasted phrase spreads from its cell; words past the last cell are dropped.
    form.recoveryWordChanged(4, kPhrase);
    // Cells 4 to 11 hold eight words, so the first eight of the twelve fit and the last four are
    // dropped.
    EXPECT_EQ(form.recoveryWords().mid(4), kPhrase.split(' ').mid(0, 8));
    EXPECT_TRUE(form.recoveryWords().at(0).isEmpty());
    form.recoveryWordChanged(0, QStringLiteral("Lens"));
    EXPECT_EQ(form.recoveryWords().at(0), QString("Lens"));
    // Eleven of the cells were filled or left blank by the steps above and cells 1 to 3 are still
    // empty, so the phrase cannot be valid.
    EXPECT_FALSE(form.checkRecoveryPhrase(form.collectRecoveryPhrase()));
    EXPECT_EQ(rig.ui.snackTexts().last(), rpInvalid.current());

    // Copy puts the numbered form on the clipboard, marked as a secret; paste reads it back.
    form.applyRecoveryPhrase(kPhrase);
    form.copyRecoveryPhrase();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), formatRecoveryPhraseForDisplay(kPhrase));
    // Clipboard managers that know this KDE hint leave the entry out of their history.
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    EXPECT_EQ(rig.ui.snackTexts().last(), rpCopied.current());
    // Emptying the cells first proves that the words seen after the paste come from the clipboard.
    form.applyRecoveryPhrase(QString());
    EXPECT_EQ(form.recoveryWords(), QStringList(12, QString()));
    form.pasteRecoveryPhrase();
    EXPECT_EQ(form.recoveryWords(), kPhrase.split(' '));
    EXPECT_TRUE(form.checkRecoveryPhrase(form.collectRecoveryPhrase()));
    // Blank clipboard text changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("   "));
    form.pasteRecoveryPhrase();
    EXPECT_EQ(form.recoveryWords(), kPhrase.split(' '));

    // Set so that the next step can show it being dropped: a confirmation given for the old phrase
    // must not carry over to a new one.
    form.setPhraseSaved(true);
    form.regenerateRecoveryPhrase();
    EXPECT_FALSE(form.phraseSaved());
    EXPECT_NE(form.recoveryWords(), kPhrase.split(' '));
    EXPECT_TRUE(isValidRecoveryPhrase(form.collectRecoveryPhrase()));
}

// Walks through the export one step further each time: password dialog closed, save dialog closed,
// then a file written. The import rows afterwards read that same file, so the order of the parts
// matters.
TEST(RecoveryPanel, ExportAndImportThroughScriptedDialogs)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    PanelRig rig(&dialogs);
    SignInFormState &form = rig.gate->form();
    form.applyRecoveryPhrase(kPhrase);
    const QString path = dir.filePath("backup.tavinbak");

    // Password dialog closed: nothing happens, nothing is asked of the dialogs.
    runSync(form.exportRecoveryBackup());
    EXPECT_EQ(rig.ui.openedNames(), QStringList{accounts_routes::backupPassword});
    EXPECT_EQ(rig.ui.opened.at(0).options.kind, RouteKind::dialog);
    EXPECT_TRUE(rig.ui.opened.at(0).options.dismissible);
    EXPECT_FALSE(rig.ui.opened.at(0).properties.value("forImport").toBool());
    EXPECT_TRUE(dialogs.suggested.isEmpty());

    // Save dialog closed: silent.
    rig.answerPassword(QStringLiteral("  correct horse  "));
    runSync(form.exportRecoveryBackup());
    EXPECT_EQ(dialogs.suggested, QStringLiteral("tavin-vpn-recovery.tavinbak"));
    EXPECT_TRUE(rig.ui.snacks.empty());
    EXPECT_FALSE(form.phraseSaved());

    dialogs.savePath = path;
    runSync(form.exportRecoveryBackup());
    EXPECT_EQ(form.savedBackupPath(), path);
    EXPECT_TRUE(form.phraseSaved());
    EXPECT_FALSE(form.busy());
    EXPECT_EQ(rig.ui.snackTexts().last(), rpSavedPath.current() + isolated(path));
    // Decrypts the file directly instead of through the form, so an error shared by the form's
    // export and import could not hide.
    EXPECT_EQ(decryptRecoveryBackup(QStringLiteral("correct horse"),
                                    [&] {
                                        QFile file(path);
                                        file.open(QIODevice::ReadOnly);
                                        return QString::fromUtf8(file.readAll());
                                    }()),
              kPhrase);

    // A method change forgets the saved path and the confirmation.
    form.clearRecoveryConfirmation();
    EXPECT_FALSE(form.savedBackupPath());
    EXPECT_FALSE(form.phraseSaved());

    // One import attempt: the password given, the file picked (none for a closed dialog), the
    // message expected and whether the phrase reaches the cells.
    struct Row {
        QString password;
        std::optional<QString> file;
        const Tr4 *message;
        bool applied;
    };
    // A wrong password and a missing file give the same message. Neighbouring rows expect
    // different messages, so a row that showed none would fail on the one left by the row before
    // it.
    const Row rows[] = {
        {QStringLiteral("wrong password"), path, &bkOpenFailed, false},
        {QStringLiteral("correct horse"), std::nullopt, &bkNotSelected, false},
        {QStringLiteral("correct horse"), dir.filePath("missing"), &bkOpenFailed, false},
        {QStringLiteral("correct horse"), path, &bkImported, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.password.toStdString() + " " + row.file.value_or("none").toStdString());
        // Starts each row from empty cells, so a failed import must leave all twelve empty and a
        // successful one must fill them.
        form.applyRecoveryPhrase(QString());
        rig.answerPassword(row.password);
        dialogs.openPath = row.file;
        runSync(form.importRecoveryBackup());
        EXPECT_EQ(rig.ui.snackTexts().last(), row.message->current());
        EXPECT_EQ(form.recoveryWords(), row.applied ? kPhrase.split(' ') : QStringList(12, QString()));
        EXPECT_FALSE(form.busy());
    }
    EXPECT_EQ(dialogs.filter, QStringLiteral("Tavin encrypted recovery backup (*.tavinbak *.json)"));
    EXPECT_TRUE(rig.ui.opened.back().properties.value("forImport").toBool());
}

// Waits up to ten seconds for a visible dialog with this object name and returns null if none
// appears. The wait also lets the pending action run far enough to open it.
QFileDialog *openFileDialog(const QString &name)
{
    QFileDialog *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(widget);
                    dialog && dialog->objectName() == name && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        10000);
    return found;
}

// As a user would: the path typed into the name field, then Enter.
void typeFileName(QFileDialog *dialog, const QString &path)
{
    // This is the object name of the name field in Qt's own widget dialog; a native platform
    // dialog would have no such child.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A failed ASSERT leaves only this function, so the calling test carries on and fails at its
    // next wait.
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST(RecoveryPanel, AnExportThroughTheRealDialogSignsInAgainWithTheSamePhrase)
{
    QTemporaryDir dir;
    PanelRig rig(nullptr);
    SignInFormState &form = rig.gate->form();
    rig.h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    rig.h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    rig.answerPassword(QStringLiteral("correct horse battery"));
    form.regenerateRecoveryPhrase();
    const QString phrase = form.collectRecoveryPhrase();
    const QString path = dir.filePath("my-key.tavinbak");

    // The action returns at once while the export waits for the dialog. Running it with runSync
    // would block here, and nobody could fill in the dialog.
    form.exportRecoveryBackupAction();
    QFileDialog *save = openFileDialog(QStringLiteral("backupSaveDialog"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->isModal());
    EXPECT_TRUE(form.busy());
    QTest::qWait(300);
    // Saving an image does not create missing directories, so the path is made first. The picture
    // is kept for people to look at and is not compared with anything.
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    save->grab().save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/backup_save_dialog.png"));
    typeFileName(save, path);
    // The saved path is set only once the export has finished, which makes it the signal to wait
    // for.
    ASSERT_TRUE(waitUntil([&] { return form.savedBackupPath().has_value(); }, 10000));
    EXPECT_EQ(form.savedBackupPath(), path);
    EXPECT_TRUE(form.phraseSaved());

    // Registration with the phrase, sign-out, then the sign-in form imports the file.
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-1", "refresh-1", "1")));
    ASSERT_TRUE(runSync(rig.h.controller.registerWithSeedPhrase(phrase)));
    runSync(rig.h.controller.logout());
    // Clears the form so that the phrase used for the second sign-in can only come from the file.
    form.applyRecoveryPhrase(QString());

    form.importRecoveryBackupAction();
    QFileDialog *open = openFileDialog(QStringLiteral("backupOpenDialog"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->nameFilters(), QStringList{"Tavin encrypted recovery backup (*.tavinbak *.json)"});
    typeFileName(open, path);
    // The form stays busy while the dialog is open and the file is read, so the end of busy marks
    // the end of the import.
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }, 10000));
    EXPECT_EQ(rig.ui.snackTexts().last(), bkImported.current());
    const QString imported = form.collectRecoveryPhrase();
    EXPECT_EQ(imported, phrase);

    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-2", "refresh-2", "1")));
    ASSERT_TRUE(runSync(rig.h.controller.signInWithSeedPhrase(imported)));
    // Looks at what the server received: the registration and the later sign-in must carry the
    // same phrase, which proves that the file restores access to the account.
    const auto calls = callsOf(rig.h.server, paths::authenticate);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request<usermanager::AuthenticateRequest>().seed_phrase(), phrase.toStdString());
    EXPECT_EQ(calls[1].request<usermanager::AuthenticateRequest>().seed_phrase(), phrase.toStdString());
}

} // namespace
} // namespace tavin::test
