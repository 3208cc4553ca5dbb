// Re-authentication: the method choice, the session's requests (generation
// kept, overtaken answers store nothing) and the sheet's flows over a
// scripted host, against the TLS test server and the harness keyring.
#include "accounts/security/security_test_rig.h"
#include "common/log_capture.h"
#include "common/private_keyring.h"

#include "accounts/recovery/recovery_phrase.h"
#include "accounts/recovery/recovery_texts.h"
#include "accounts/security/reauth_sheet_state.h"
#include "accounts/security/security_texts.h"
#include "settings/preferences_store.h"
#include "settings/settings_store.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// The normalised form, twelve lower-case words parted by single spaces. It is compared both with
// the seed_phrase that reaches the server and with what a paste of the numbered display form
// leaves in the sheet, so extra spaces or numbers here would break both checks.
const QString kPhrase =
    QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident");

// The login is not set here; a test that needs one assigns it to the returned state. An e-mail of
// std::nullopt and a blank one are different inputs, and the method table uses both.
AccountSecurityState stateWith(std::optional<QString> email, bool password, bool telegram)
{
    AccountSecurityState state;
    state.email = std::move(email);
    state.passwordConfigured = password;
    state.telegramLinked = telegram;
    return state;
}

// The open dialog answers with `picked`.
class PickedBackup : public BackupFileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override { co_return std::nullopt; }
    // The arguments are ignored. The call is counted before the answer is given, so a pick that
    // ends without a file still shows in `picks`.
    QCoro::Task<std::optional<QString>> pickBackupFile(QString, QString, QStringList) override
    {
        ++picks;
        co_return picked;
    }
    // std::nullopt plays a dialog closed without a file.
    std::optional<QString> picked;
    int picks = 0;
};

// The marker keeps a file that cannot be opened apart from an empty one, so comparing the bytes
// before and after also notices a file that has appeared or gone in between.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The index counts authenticate calls alone, from zero in order of arrival: 1 is the second
// confirmation, whatever other requests went out between the two.
usermanager::AuthenticateRequest authenticateRequestOf(const SessionHarness &h, size_t index = 0)
{
    return requestOf<usermanager::AuthenticateRequest>(callsOf(h.server, paths::authenticate).at(index));
}

// A sheet opened through showReauthSheet on a host that keeps it open.
struct OpenSheet {
    // `extra` brings only the optional services, such as a clipboard or file dialogs; its session
    // and ui are overwritten with those of the rig. The rig must outlive the sheet, since both are
    // passed as pointers into it.
    OpenSheet(SecurityRig &rig, AccountSecurityState account, ReauthSheetServices extra = {})
    {
        // Has to come before the sheet is opened, so that the scripted host already knows to leave
        // this route open when the opener pushes it.
        rig.ui.hold(accounts_routes::reauth);
        extra.session = &rig.h.controller;
        extra.ui = &rig.ui;
        result.emplace(showReauthSheet(std::move(extra), std::move(account)));
        // The opener runs up to its wait for the route when first awaited.
        runSync(eventually([&] { return !rig.ui.opened.empty(); }));
        // The sheet's state travels to the route as its "sheet" property. The cast gives null when
        // the property is absent or holds another type.
        state = qobject_cast<ReauthSheetState *>(
            rig.ui.opened.back().properties.value(QStringLiteral("sheet")).value<QObject *>());
    }

    // Optional because the task can only be made after the host has been told to hold the route.
    // Tests move it out to await it, so the answer can be taken once.
    std::optional<QCoro::Task<bool>> result;
    // Not owned by this struct. The tests stop using it once they have awaited the result.
    ReauthSheetState *state = nullptr;
};

} // namespace

TEST(ReauthMethod, FirstThatFits)
{
    struct Row {
        AccountSecurityState state;
        const char *authMethod;
        ReauthMethod expected;
    };
    // Each row leaves a later choice open to show which one wins. In the first, the padded e-mail
    // beats a password, a linked Telegram and the session's own method. In the second, three
    // spaces count as no e-mail, and the password wins although the session signed in by Telegram.
    // From the fourth row on the account offers nothing, so the session's method decides, and
    // "email_otp" without an address leaves nothing to confirm with.
    const std::vector<Row> rows = {
        {stateWith(QString(" a@b.com "), true, true), "login_password", ReauthMethod::email},
        {stateWith(QString("   "), true, true), "telegram", ReauthMethod::password},
        {stateWith(std::nullopt, false, true), "", ReauthMethod::telegram},
        {stateWith(std::nullopt, false, false), "telegram", ReauthMethod::telegram},
        {stateWith(std::nullopt, false, false), "register_apple_sso", ReauthMethod::apple},
        {stateWith(std::nullopt, false, false), "google_sso", ReauthMethod::google},
        {stateWith(std::nullopt, false, false), "register_seed_phrase", ReauthMethod::seedPhrase},
        {stateWith(std::nullopt, false, false), "email_otp", ReauthMethod::unavailable},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(chooseReauthMethod(row.state, QString::fromLatin1(row.authMethod)), row.expected) << row.authMethod;
    }
}

TEST(Reauthentication, EmailCodeKeepsTheGenerationAndBecomesTheSignInMethod)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    // Read before the confirmation, to be compared after it: new tokens are stored, yet the
    // session counts as the same one.
    const quint64 generation = rig.h.controller.requestGeneration();
    // Answers are queued before the call because runSync returns only when the whole confirmation
    // has finished.
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-access-r")));
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));

    EXPECT_TRUE(runSync(rig.h.controller.reauthenticateWithEmailCode("123456", "a@b.com")));
    const auto request = authenticateRequestOf(rig.h);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_EMAIL_CODE);
    EXPECT_EQ(request.email(), "a@b.com");
    EXPECT_EQ(request.code(), "123456");
    EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
    EXPECT_EQ(rig.h.controller.requestGeneration(), generation);
    EXPECT_EQ(rig.h.controller.authMethod(), QString("email_otp"));
    EXPECT_EQ(rig.h.controller.identity(), QString("a@b.com"));
    // The token of the answer has replaced the one from the sign-in, although the generation
    // stayed.
    EXPECT_EQ(rig.h.api.accessToken(), QString("access-r"));
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
}

TEST(Reauthentication, ARefusalOrAFailureRestoresTheStatusAndKeepsTheSession)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code("invalid_credentials");
    // The two answers are used up in order: the refusal goes to the password attempt, the
    // transport failure to the phrase attempt.
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(refused));
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));

    EXPECT_FALSE(runSync(rig.h.controller.reauthenticateWithLoginPassword("bob", "pass-word-1")));
    EXPECT_TRUE(rig.h.controller.lastError().has_value());
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
    EXPECT_FALSE(runSync(rig.h.controller.reauthenticateWithSeedPhrase(kPhrase)));
    EXPECT_FALSE(rig.h.controller.lastError().value_or(QString()).contains(QLatin1String("GrpcStatusError")));
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
    // Still the token of the first sign-in: neither attempt may touch it.
    EXPECT_EQ(rig.h.api.accessToken(), QString("access-1"));
    EXPECT_EQ(authenticateRequestOf(rig.h, 1).seed_phrase(), kPhrase.toStdString());
}

TEST(Reauthentication, ASignOutDuringTheHeldAnswerStoresNothingInTheKeyring)
{
    privateKeyring();
    // The keyring outlives a single test, so its session entries are cleared here and again at the
    // end.
    clearSessionEntries(*privateKeyring());
    // Old tokens are put in first, so that finding none at the end proves they were removed and
    // not merely never written.
    runSync(privateKeyring()->write(QStringLiteral("grpc_access_token"), QStringLiteral("old-access")));
    runSync(privateKeyring()->write(QStringLiteral("grpc_refresh_token"), QStringLiteral("old-access-refresh")));
    runSync(privateKeyring()->write(QStringLiteral("account_device_client_id"), kDeviceId));
    // Starts before the session exists and is read after it is gone, so the lines of its teardown
    // are searched too.
    LogCapture log;
    {
        // Runs on the default secure store and not on a rig, so that what the session stores or
        // removes can be checked through privateKeyring().
        SessionHarness h(defaultSecureValueStore());
        h.signInToAuthorized();
        auto hold = std::make_shared<Hold>();
        h.server.enqueue(paths::authenticate,
                         ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-access-r")).heldBy(hold));
        auto reauth = h.controller.reauthenticateWithEmailCode("654321", "a@b.com");
        // The request must have reached the server before the sign-out. Otherwise the sign-out
        // could come first, and there would be no answer on its way to be overtaken.
        ASSERT_TRUE(runSync(eventually([&] { return h.calls(paths::authenticate) == 1; })));
        runSync(h.controller.logout());
        // Everything the signed-out session holds and has stored.
        const auto identity = h.controller.identity();
        const auto method = h.controller.authMethod();
        const auto storedIdentity = runSync(SettingsStore::instance().readAuthIdentity());
        const auto storedMethod = runSync(SettingsStore::instance().readAuthMethod());
        // The whole file is kept as bytes besides the two values, so a write under some other key
        // would show as well.
        const QByteArray settingsFile = fileBytes(PreferencesStore::instance().filePath());
        // Only now may the answer arrive: the values above have to be taken while it is still
        // held.
        hold->release();
        EXPECT_FALSE(runSync(std::move(reauth)));
        EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
        // A token that is absent and one that is empty both count as signed out.
        EXPECT_FALSE(h.api.accessToken().has_value() && !h.api.accessToken()->isEmpty());
        EXPECT_EQ(h.controller.identity(), identity);
        EXPECT_EQ(h.controller.authMethod(), method);
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthIdentity()), storedIdentity);
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthMethod()), storedMethod);
        EXPECT_EQ(fileBytes(PreferencesStore::instance().filePath()), settingsFile) << "no stored value changed";
    }
    EXPECT_EQ(runSync(privateKeyring()->read(QStringLiteral("grpc_access_token"))), std::nullopt);
    EXPECT_EQ(runSync(privateKeyring()->read(QStringLiteral("grpc_refresh_token"))), std::nullopt);
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QLatin1String("654321"))) << line.toStdString();
        // One search covers several tokens, because "access-r" is also part of "refresh-access-r"
        // and of the seeded "old-access-refresh".
        EXPECT_FALSE(line.contains(QLatin1String("access-r"))) << line.toStdString();
    }
    clearSessionEntries(*privateKeyring());
}

TEST(Reauthentication, ARefusalOrAFailureAnsweredAfterASignOutLeavesTheSessionSignedOut)
{
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code("invalid_credentials");
    // Functions and not ready answers, so that each round builds its own answer and ties it to its
    // own hold.
    const std::vector<std::pair<const char *, std::function<ScriptedAnswer()>>> answers = {
        {"refused", [&] { return ScriptedAnswer::reply(refused); }},
        {"failed", [] { return ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"); }},
    };
    for (const auto &[name, answer] : answers) {
        SCOPED_TRACE(name);
        SecurityRig rig;
        rig.h.signInToAuthorized();
        auto hold = std::make_shared<Hold>();
        rig.h.server.enqueue(paths::authenticate, answer().heldBy(hold));
        auto reauth = rig.h.controller.reauthenticateWithLoginPassword("bob", "pass-word-1");
        ASSERT_TRUE(runSync(eventually([&] { return rig.h.calls(paths::authenticate) == 1; })));
        runSync(rig.h.controller.logout());
        ASSERT_EQ(rig.h.controller.status(), AuthGateStatus::unauthenticated);
        // Drops the changes made by the sign-in and the sign-out, so that the list afterwards
        // holds only what the late answer caused. Even a brief return to the signed-in status
        // would be recorded, which a look at the final status would miss.
        rig.h.statuses.clear();

        hold->release();
        EXPECT_FALSE(runSync(std::move(reauth)));
        EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::unauthenticated);
        EXPECT_EQ(rig.h.statuses, std::vector<AuthGateStatus>()) << "the signed-in status is never put back";
        EXPECT_TRUE(rig.h.controller.isSignedOut());
    }
}

// The sign-out makes the pending answer outdated, but the person waiting at the sheet still needs
// the reason. The text must therefore exist, differ from the sheet's general one and not show the
// name of the exception type.
TEST(Reauthentication, AFailureThatArrivesAfterTheGenerationMovedStillNamesItsError)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    auto hold = std::make_shared<Hold>();
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down").heldBy(hold));
    auto reauth = rig.h.controller.reauthenticateWithLoginPassword("bob", "pass-word-1");
    ASSERT_TRUE(runSync(eventually([&] { return rig.h.calls(paths::authenticate) == 1; })));
    runSync(rig.h.controller.logout());
    hold->release();
    EXPECT_FALSE(runSync(std::move(reauth)));
    // No error at all becomes an empty string, which the next check rejects.
    const QString text = rig.h.controller.lastError().value_or(QString());
    EXPECT_FALSE(text.isEmpty()) << "the sheet would say only that the sign-in was not confirmed";
    EXPECT_NE(text, security_texts::couldNotConfirm.current());
    EXPECT_FALSE(text.contains(QLatin1String("GrpcStatusError"))) << text.toStdString();
}

TEST(ReauthSheet, EmailSendsItsCodeOnTheFirstFrameAndClosesWithTrueWhenConfirmed)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    rig.h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-access-r")));
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));

    AccountSecurityState account = stateWith(QString(" a@b.com "), true, false);
    account.login = QString("bob");
    OpenSheet sheet(rig, account);
    ASSERT_NE(sheet.state, nullptr);
    EXPECT_EQ(sheet.state->methodName(), QString("email")) << "e-mail wins over a password";
    EXPECT_EQ(rig.ui.opened.back().options.kind, RouteKind::dialog);
    EXPECT_FALSE(rig.ui.opened.back().options.dismissible);
    EXPECT_EQ(sheet.state->login(), QString("bob"));

    // Called twice on purpose: the second call must not request another code, as the count of one
    // below shows.
    sheet.state->firstFrameShown();
    sheet.state->firstFrameShown();
    ASSERT_TRUE(runSync(eventually([&] { return sheet.state->codeSent(); })));
    EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 1u);
    EXPECT_EQ(
        requestOf<usermanager::RequestEmailCodeRequest>(callsOf(rig.h.server, paths::requestEmailCode).at(0)).email(),
        "a@b.com");

    sheet.state->setEmailCode(" 123456 ");
    runSync(sheet.state->confirm());
    EXPECT_TRUE(runSync(std::move(*sheet.result)));
    const auto request = authenticateRequestOf(rig.h);
    EXPECT_EQ(request.code(), "123456");
    EXPECT_EQ(request.email(), "a@b.com");
    EXPECT_EQ(rig.h.controller.authMethod(), QString("email_otp"));
}

TEST(ReauthSheet, PasswordIsSentWithItsSpacesAndARefusalKeepsTheSheetOpen)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    // No error code is set, so the sheet has to find a text for a refusal that gives no reason.
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(refused));

    OpenSheet sheet(rig, stateWith(std::nullopt, true, true));
    EXPECT_EQ(sheet.state->methodName(), QString("password"));
    // The login loses its outer spaces, "  bob " becoming "bob", while the password goes out
    // exactly as typed, because a space may be part of it.
    sheet.state->setLogin("  bob ");
    sheet.state->setPassword(" secret-password ");
    runSync(sheet.state->confirm());
    const auto request = authenticateRequestOf(rig.h);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_LOGIN_PASSWORD);
    EXPECT_EQ(request.login(), "bob");
    EXPECT_EQ(request.password(), " secret-password ");
    EXPECT_FALSE(sheet.state->errorText().isEmpty());
    EXPECT_FALSE(sheet.state->busy());
    // The opener is still waiting: a refusal does not answer the route. Only the cancel below ends
    // the wait, with false.
    EXPECT_FALSE(sheet.result->isReady());

    sheet.state->cancel();
    EXPECT_FALSE(runSync(std::move(*sheet.result)));
}

TEST(ReauthSheet, ClosingReleasesTheFields)
{
    SecurityRig rig;
    // Built directly, without a route or a sign-in, since only dispose() is under test.
    ReauthSheetState state(ReauthSheetServices{&rig.h.controller, &rig.ui}, stateWith(std::nullopt, true, false));
    state.setLogin("bob");
    state.setPassword("secret-password");
    state.setEmailCode("123456");
    state.setRecoveryPhrase(kPhrase);
    state.dispose();
    // The joined string is empty only if all four fields are.
    EXPECT_EQ(state.login() + state.password() + state.emailCode() + state.recoveryPhrase(), QString());
}

TEST(ReauthSheet, GoogleAndUnavailableNeverConfirmAndSendNothing)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    {
        // An empty account leaves the choice to the session's method, and the one this sign-in
        // sets fits none of the ways to confirm.
        OpenSheet sheet(rig, AccountSecurityState{});
        EXPECT_EQ(sheet.state->methodName(), QString("unavailable"));
        runSync(sheet.state->confirm());
        EXPECT_EQ(sheet.state->errorText(), security_texts::couldNotConfirm.current());
        sheet.state->cancel();
        EXPECT_FALSE(runSync(std::move(*sheet.result)));
    }
    // A session restored with the Google method: this platform offers no Google account.
    runSync(SettingsStore::instance().saveAuthMethod(QString("google_sso")));
    // Method and identity must both be stored before restoreSession(), which takes them from the
    // settings.
    runSync(SettingsStore::instance().saveAuthIdentity(QString("Google")));
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    runSync(rig.h.controller.restoreSession());
    ASSERT_EQ(rig.h.controller.authMethod(), QString("google_sso"));
    {
        OpenSheet sheet(rig, AccountSecurityState::fromSession(rig.h.controller));
        EXPECT_EQ(sheet.state->methodName(), QString("google"));
        runSync(sheet.state->confirm());
        EXPECT_FALSE(sheet.result->isReady());
        EXPECT_FALSE(sheet.state->errorText().isEmpty());
        sheet.state->cancel();
        EXPECT_FALSE(runSync(std::move(*sheet.result)));
    }
    // Covers both sheets. The harness's own sign-in adds nothing to this count, so zero means that
    // neither confirmation reached the server.
    EXPECT_EQ(rig.h.calls(paths::authenticate), 0u);
}

TEST(ReauthSheet, PasteNormalisesAndTheImportShowsItsFailuresInTheSheet)
{
    SecurityRig rig;
    QString clipboard = formatRecoveryPhraseForDisplay(kPhrase);
    PickedBackup dialogs;
    ReauthSheetServices services;
    // Reads the variable at each paste, so assigning to `clipboard` later changes what the sheet
    // gets. The variable and `dialogs` are declared before the sheet because it refers to both.
    services.readClipboard = [&] { return clipboard; };
    services.backupDialogs = &dialogs;
    OpenSheet sheet(rig, stateWith(std::nullopt, false, false), services);

    sheet.state->pasteRecoveryPhrase();
    EXPECT_EQ(sheet.state->recoveryPhrase(), kPhrase) << "numbers of the display form removed";
    clipboard = QStringLiteral("   ");
    sheet.state->pasteRecoveryPhrase();
    EXPECT_EQ(sheet.state->recoveryPhrase(), kPhrase) << "an empty clipboard changes nothing";

    // The password dialog closed without a password: nothing happens.
    runSync(sheet.state->importRecoveryBackup());
    EXPECT_EQ(sheet.state->errorText(), QString());
    EXPECT_FALSE(sheet.state->importing());

    // A password given, then no file picked, or a file that is no backup: the
    // sheet says which, and the phrase already entered stays.
    QTemporaryDir dir;
    const QString notABackup = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notABackup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an encrypted backup");
    // Closing writes out the buffered text, so the import finds the full content on disk.
    file.close();
    // From here on the password dialog gives this answer, so both cases below get past it to the
    // file dialog.
    rig.ui.answer(accounts_routes::backupPassword, QStringLiteral("backup-password"));
    struct Case {
        const char *name;
        std::optional<QString> picked;
        const Tr4 &shown;
    } cases[] = {
        {"no file picked", std::nullopt, recovery_texts::bkNotSelected},
        {"not a backup", notABackup, recovery_texts::bkOpenFailed},
    };
    for (const Case &c : cases) {
        // Reset for each case, so that the count of one belongs to this import alone and proves
        // that it got as far as asking for a file.
        dialogs.picks = 0;
        dialogs.picked = c.picked;
        runSync(sheet.state->importRecoveryBackup());
        EXPECT_EQ(sheet.state->errorText(), c.shown.current()) << c.name;
        EXPECT_FALSE(sheet.state->importing()) << c.name;
        EXPECT_EQ(sheet.state->recoveryPhrase(), kPhrase) << c.name;
        EXPECT_EQ(dialogs.picks, 1) << c.name;
    }
    sheet.state->cancel();
    EXPECT_FALSE(runSync(std::move(*sheet.result)));
}
