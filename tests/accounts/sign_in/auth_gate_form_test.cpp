// The sign-in form in the gate state over the TLS test server: submits of
// each method and flow, the local checks, the method chips and buttons the
// policy allows, the sign-in-with buttons, and failures that must leave the
// form usable.
#include "accounts/sign_in/gate_rig.h"
#include "common/qt_printers.h"

#include "accounts/recovery/recovery_phrase.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "accounts/telegram/telegram_sheet_state.h"
#include "settings/appearance_settings.h"
#include "settings/preferences_store.h"
#include "settings/settings_save_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QTest>

namespace tavin::test {
namespace {

using View = AuthGateState::View;
using Flow = SignInFormState::Flow;
using Method = SignInFormState::Method;

const QString kGeneric = QStringLiteral("Could not complete the action. Try again.");

// Gives the request of the one sign-in call that was made. It fails the test when there was none
// or more than one, so a form that submits twice is caught here.
usermanager::AuthenticateRequest onlyAuthenticate(GateRig &rig)
{
    const auto calls = callsOf(rig.h.server, paths::authenticate);
    EXPECT_EQ(calls.size(), 1u);
    usermanager::AuthenticateRequest request;
    // EXPECT does not stop the test, and back() on an empty list would be undefined.
    if (!calls.empty()) {
        EXPECT_TRUE(request.ParseFromString(calls.back().requestBytes));
    }
    return request;
}

// A signed-out gate on its sign-in screen.
struct FormRig : GateRig {
    // Starts without stored tokens, so the gate settles on its sign-in screen by itself.
    explicit FormRig(SsoAdapters sso = {}) : GateRig(signedOutStore(), std::move(sso))
    {
        start();
        EXPECT_TRUE(waitUntil([&] { return gate->view() == View::SignIn; }, 5000));
        // Events still queued from the start are run before the messages are cleared, so a test
        // sees only those it causes.
        drainEvents();
        ui.snacks.clear();
    }

    void answerCodeRequest()
    {
        usermanager::RequestEmailCodeResponse sent;
        sent.set_success(true);
        h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    }
    void answerSignIn()
    {
        h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
    }
};

// settings.ini a link into a folder that is not there: the choice cannot be
// saved, and the screen says where and why; the language stays.
TEST(SignInForm, ALanguageChoiceThatCannotBeSavedSaysSo)
{
    FormRig rig;
    const QString path = PreferencesStore::instance().filePath();
    const QString kept = path + QStringLiteral(".kept-by-test");
    // QFile::rename does not overwrite, so a copy left by a broken run would stop the real file
    // from being moved aside.
    QFile::remove(kept);
    // False when there were no preferences yet; then there is nothing to put back at the end.
    const bool hadFile = QFile::rename(path, kept);
    // The link needs its own folder to exist. Only the folder "gone", where it points, is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString target = QFileInfo(path).absolutePath() + QStringLiteral("/gone/settings.ini");
    ASSERT_TRUE(QFile::link(target, path));
    const auto before = AppearanceSettings::instance().locale();

    // Returns before the save has failed, so the message is waited for.
    rig.form().chooseLanguage(QStringLiteral("ru"));
    EXPECT_TRUE(runSync(eventually([&] { return !rig.ui.snacks.empty(); })));
    EXPECT_EQ(rig.ui.snackTexts(),
              QStringList{saveSettingsDanglingLink.current().arg(isolated(path), isolated(target))});
    // The language must not change on screen when it could not be stored, or it would jump back at
    // the next start.
    EXPECT_EQ(AppearanceSettings::instance().locale(), before);

    // Removes the link itself, after which the name is free for the real file.
    QFile::remove(path);
    if (hadFile)
        QFile::rename(kept, path);
}

TEST(SignInForm, EmailCodeSignInSendsTheTrimmedFieldsAndReachesTheMainPage)
{
    FormRig rig;
    rig.form().setEmail(" neo@example.org ");
    rig.form().setEmailCode(" 123456 ");
    rig.answerSignIn();
    std::vector<bool> busy;
    // Connected before the submit, so both edges are seen: busy goes on once and off once, with no
    // flicker between steps.
    QObject::connect(&rig.form(), &SignInFormState::busyChanged, [&] { busy.push_back(rig.form().busy()); });
    runSync(rig.form().submit());

    const auto request = onlyAuthenticate(rig);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_EMAIL_CODE);
    EXPECT_EQ(request.email(), "neo@example.org");
    EXPECT_EQ(request.code(), "123456");
    EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
    EXPECT_EQ(request.client_device_name(), "Linux PC");
    EXPECT_EQ(request.client_platform(), "linux");
    EXPECT_EQ(rig.gate->view(), View::Main);
    EXPECT_EQ(busy, (std::vector{true, false}));
    EXPECT_TRUE(rig.ui.snacks.empty());
    // The policy is asked once, and for the feature of the chosen method only.
    EXPECT_EQ(rig.policy.checked, QStringList{"email_otp_auth_v1"});
}

TEST(SignInForm, RefusalReturnsToTheFormAsTypedWithTheGenericMessage)
{
    FormRig rig;
    rig.form().selectMethod(Method::LoginPassword);
    rig.form().setLogin(" neo ");
    // The password keeps its outer spaces, which may be part of it, while the login is trimmed.
    rig.form().setPassword(" secret pass ");
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code("invalid_credentials");
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(refused));
    runSync(rig.form().submit());

    const auto request = onlyAuthenticate(rig);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_LOGIN_PASSWORD);
    EXPECT_EQ(request.login(), "neo");
    EXPECT_EQ(request.password(), " secret pass ");
    // The form is left for the progress view and then comes back, so its text has to outlive the
    // change of view.
    EXPECT_EQ(rig.views, (std::vector{View::SignIn, View::Progress, View::SignIn}));
    // Trimming applies to the request only; the fields still hold what was typed.
    EXPECT_EQ(rig.form().login(), " neo ");
    EXPECT_EQ(rig.form().password(), " secret pass ");
    EXPECT_EQ(rig.form().selectedMethod(), Method::LoginPassword);
    EXPECT_FALSE(rig.form().busy());
    EXPECT_EQ(rig.ui.snackTexts(), QStringList{kGeneric});
    EXPECT_TRUE(rig.ui.snacks[0].options.duration == std::chrono::milliseconds(4000));
}

TEST(SignInForm, LoginRegistrationWithEmailSendsTheCodeFirstThenRegistersWithBoth)
{
    FormRig rig;
    rig.form().selectFlow(Flow::Registration);
    rig.form().selectMethod(Method::LoginPassword);
    rig.form().setLogin("neo");
    rig.form().setPassword("pass-word-1");
    rig.form().setConfirmPassword("pass-word-1");
    rig.form().setOptionalEmail(" neo@example.org ");

    // Only the code request is answered, because the first submit must stop there and not register
    // yet.
    rig.answerCodeRequest();
    runSync(rig.form().submit());
    ASSERT_EQ(rig.h.calls(paths::requestEmailCode), 1u);
    EXPECT_EQ(rig.h.calls(paths::authenticate), 0u);
    EXPECT_TRUE(rig.form().registrationCodeSent());
    // The first submit ends without a session, so the generic message follows the news that the
    // code was sent. It is queued behind it and must not replace it.
    EXPECT_EQ(rig.ui.snackTexts(), (QStringList{"Code sent to email", kGeneric}));
    EXPECT_FALSE(rig.ui.snacks.at(1).options.replaceCurrent);
    EXPECT_FALSE(rig.form().busy());

    rig.form().setRegistrationCode(" 654321 ");
    rig.answerSignIn();
    // The same action again: with a code sent and typed in, it now registers.
    runSync(rig.form().submit());
    const auto request = onlyAuthenticate(rig);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_LOGIN_PASSWORD);
    EXPECT_EQ(request.login(), "neo");
    EXPECT_EQ(request.password(), "pass-word-1");
    EXPECT_EQ(request.email(), "neo@example.org");
    EXPECT_EQ(request.code(), "654321");
    EXPECT_EQ(rig.gate->view(), View::Main);
}

// An account made with a login, a password and a confirmed address, then
// deleted (a session check finds no user): the form it was made with keeps
// only the login and the sign-in address.
TEST(SignInForm, ADeletedAccountLeavesNoSecretInTheForm)
{
    FormRig rig;
    SignInFormState &form = rig.form();
    // Each method gets something typed in before the registration, so the check covers fields that
    // were not on screen when the account was made.
    form.setEmail("neo@example.org");
    form.setEmailCode("123456");
    form.selectMethod(Method::SeedPhrase);
    form.recoveryWordChanged(0, QStringLiteral("abandon ability"));
    form.selectMethod(Method::LoginPassword);
    form.selectFlow(Flow::Registration);
    form.setLogin("neo");
    form.setPassword("pass-word-1");
    form.setConfirmPassword("pass-word-1");
    form.setOptionalEmail("neo@example.org");
    rig.answerCodeRequest();
    // Sends the code only. The code is typed in afterwards, and the second submit registers.
    runSync(form.submit());
    form.setRegistrationCode("654321");
    rig.answerSignIn();
    runSync(form.submit());
    ASSERT_EQ(rig.gate->view(), View::Main);

    // This failure means that the account is gone, not that the network is down, so the session
    // ends and the gate shows the form again.
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::PERMISSION_DENIED, "user_not_found"));
    runSync(rig.h.controller.refreshSession());
    ASSERT_EQ(rig.gate->view(), View::SignIn);
    EXPECT_EQ(form.password(), QString());
    EXPECT_EQ(form.confirmPassword(), QString());
    EXPECT_EQ(form.emailCode(), QString());
    EXPECT_EQ(form.registrationCode(), QString());
    EXPECT_EQ(form.optionalEmail(), QString());
    EXPECT_FALSE(form.registrationCodeSent());
    // Twelve empty cells, not an empty list: the screen still has its cells.
    EXPECT_EQ(form.recoveryWords(), QStringList(12, QString()));
    EXPECT_EQ(form.login(), "neo");
    EXPECT_EQ(form.email(), "neo@example.org");
}

// Every row must end in its own reason followed by the generic message, with no call made. No
// answer is scripted, since none should be needed.
TEST(SignInForm, LocalChecksStopBeforeTheBackend)
{
    struct Row {
        const char *name;
        std::function<void(SignInFormState &)> fill;
        QStringList snacks;
    };
    const std::vector<Row> rows = {
        {"passwords differ",
         [](SignInFormState &g) {
             g.selectFlow(Flow::Registration);
             g.selectMethod(Method::LoginPassword);
             g.setPassword("pass-word-1");
             // The extra space at the end makes them differ: passwords are compared exactly,
             // without trimming.
             g.setConfirmPassword("pass-word-1 ");
         },
         {"Passwords do not match", kGeneric}},
        {"phrase not confirmed",
         [](SignInFormState &g) {
             g.selectFlow(Flow::Registration);
             g.selectMethod(Method::SeedPhrase);
         },
         {"Confirm that you saved the recovery phrase", kGeneric}},
        {"phrase of 11 words",
         [](SignInFormState &g) {
             g.selectMethod(Method::SeedPhrase);
             // Eleven words, one short. The flow is still signing in, so the phrase is typed and
             // not generated.
             g.applyRecoveryPhrase("abandon ability able about above absent absorb abstract absurd abuse access");
         },
         {"The recovery phrase must contain 12 words from the Tavin list", kGeneric}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new form for each row, so that no field or message carries over.
        FormRig rig;
        row.fill(rig.form());
        runSync(rig.form().submit());
        EXPECT_EQ(rig.h.calls(paths::authenticate), 0u);
        EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 0u);
        EXPECT_EQ(rig.ui.snackTexts(), row.snacks);
        EXPECT_FALSE(rig.form().busy());
        // Each waits its turn: the generic one follows the reason, never replaces it.
        for (const auto &snack : rig.ui.snacks) {
            EXPECT_TRUE(snack.options.duration == std::chrono::milliseconds(4000));
            EXPECT_FALSE(snack.options.replaceCurrent) << snack.text.toStdString();
        }
    }
}

TEST(SignInForm, RecoveryPhraseRegistrationGetsANewPhraseOnEveryEntryAndSendsItOnceConfirmed)
{
    FormRig rig;
    rig.form().selectFlow(Flow::Registration);
    rig.form().selectMethod(Method::SeedPhrase);
    const QString first = rig.form().recoveryWords().join(' ');
    EXPECT_TRUE(isValidRecoveryPhrase(first));

    rig.form().setPhraseSaved(true);
    // Choosing the method that is already chosen counts as a new entry: the phrase is made again,
    // and the confirmation goes with it because it was given for the old words.
    rig.form().selectMethod(Method::SeedPhrase);
    EXPECT_NE(rig.form().recoveryWords().join(' '), first);
    EXPECT_FALSE(rig.form().phraseSaved());

    // Signing in with the method empties the cells.
    rig.form().selectFlow(Flow::Login);
    EXPECT_EQ(rig.form().recoveryWords(), QStringList(12, QString()));

    rig.form().selectFlow(Flow::Registration);
    // Taken before the submit, to compare with what is sent.
    const QString phrase = rig.form().recoveryWords().join(' ');
    rig.form().setPhraseSaved(true);
    rig.answerSignIn();
    runSync(rig.form().submit());
    const auto request = onlyAuthenticate(rig);
    EXPECT_EQ(request.method(), usermanager::AUTH_METHOD_SEED_PHRASE);
    EXPECT_EQ(QString::fromStdString(request.seed_phrase()), phrase);
}

TEST(SignInForm, FlowAndMethodChangesResetTheSentFlagsButNotTheCooldown)
{
    FormRig rig;
    rig.form().setEmail("neo@example.org");
    rig.answerCodeRequest();
    runSync(rig.form().sendEmailCode(false));
    ASSERT_TRUE(rig.form().codeSent());
    QStringList keys;
    // Connected after the code was sent, so only the changes below are recorded.
    QObject::connect(&rig.form(), &SignInFormState::fieldsKeyChanged, [&] { keys << rig.form().fieldsKey(); });

    // Away and back again: the method is the same as before, yet the sent flag is gone.
    rig.form().selectMethod(Method::LoginPassword);
    rig.form().selectMethod(Method::EmailOtp);
    EXPECT_FALSE(rig.form().codeSent());
    // The wait before another code survives the switch; otherwise changing the method twice would
    // get round it.
    EXPECT_EQ(rig.form().resendSecondsLeft(), 119);
    // Moves the clock 120 seconds on, past the 119 that were left, so the button offers a code
    // again.
    rig.clock.ms += 120'000;
    EXPECT_EQ(rig.form().emailCodeButtonLabel(), "Get code");
    rig.form().selectFlow(Flow::Registration);
    // One key for each change, made of the flow and the method, so every combination has its own.
    EXPECT_EQ(keys, (QStringList{"login-loginPassword", "login-emailOtp", "register-emailOtp"}));
}

TEST(SignInForm, PolicyDecidesTheChipsAndButtons)
{
    FormRig rig;
    // The list comes as variants holding numbers; they are turned back into methods to compare
    // them.
    const auto methods = [&] {
        QList<Method> list;
        for (const QVariant &m : rig.form().allowedMethods())
            list << Method(m.toInt());
        return list;
    };
    EXPECT_EQ(methods(), (QList{Method::EmailOtp, Method::LoginPassword, Method::SeedPhrase}));
    EXPECT_TRUE(rig.form().telegramVisible());
    EXPECT_FALSE(rig.form().appleVisible());
    EXPECT_FALSE(rig.form().googleVisible());

    rig.policy.disable({"email_otp_auth_v1", "telegram_auth_challenge_v1"});
    EXPECT_EQ(methods(), (QList{Method::LoginPassword, Method::SeedPhrase}));
    EXPECT_FALSE(rig.form().telegramVisible());
    // The next allowed method is chosen after the chips were rebuilt.
    EXPECT_EQ(rig.form().selectedMethod(), Method::EmailOtp);
    // The selection moves only when the event loop runs. Until then the form still names a method
    // that is no longer offered.
    drainEvents();
    EXPECT_EQ(rig.form().selectedMethod(), Method::LoginPassword);

    rig.policy.disable({"email_otp_auth_v1", "login_password_auth_v1", "seed_phrase_auth_v1"});
    drainEvents();
    EXPECT_TRUE(methods().isEmpty());
    // With no method left there is nothing to move to, so the last selection stays.
    EXPECT_EQ(rig.form().selectedMethod(), Method::LoginPassword);
}

TEST(SignInForm, RefusalAtPressShowsThePolicyMessageAndCallsNothing)
{
    // An empty policy message falls back to the built-in text; any other is shown as it is.
    for (const QString &message : {QString(), QStringLiteral("Update to 2.0 to keep signing in.")}) {
        SCOPED_TRACE(message.toStdString());
        FormRig rig;
        rig.policy.refuse = true;
        rig.policy.message = message;
        rig.form().setEmail("neo@example.org");
        runSync(rig.form().sendEmailCode(false));
        const QString shown = message.isEmpty()
            ? QStringLiteral("This version is no longer supported. Update Tavin VPN to continue.")
            : message;
        EXPECT_EQ(rig.ui.snackTexts(), QStringList{shown});
        runSync(rig.form().onTelegramPressed());
        // The second press adds its own message, so a refusal is not shown just once.
        EXPECT_EQ(rig.ui.snackTexts(), (QStringList{shown, shown}));
        // The sheet must not open either: the policy is asked before anything else happens.
        EXPECT_TRUE(rig.ui.opened.empty());
        EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 0u);
        EXPECT_FALSE(rig.form().busy());
    }
}

TEST(SignInForm, AFailingStepLeavesTheButtonsEnabled)
{
    FormRig rig;
    // The policy check itself throws, unlike a refusal, which is an answer.
    rig.policy.checkFails = true;
    rig.form().setEmail("neo@example.org");
    rig.form().setEmailCode("123456");
    // The form's own entry point, with no task to await; the exception must end inside it and
    // become a message.
    rig.form().submitForm();
    ASSERT_TRUE(waitUntil([&] { return !rig.ui.snacks.empty(); }, 3000));
    EXPECT_FALSE(rig.form().busy());
    EXPECT_EQ(rig.ui.snackTexts(), QStringList{kGeneric});
    EXPECT_EQ(rig.h.calls(paths::authenticate), 0u);
    EXPECT_EQ(rig.gate->view(), View::SignIn);
}

TEST(SignInForm, TelegramOpensItsSheetAndSaysSoWhenItEndsWithoutASession)
{
    FormRig rig;
    // Chosen first so that the sheet is opened for registering, which is checked on its state
    // below.
    rig.form().selectFlow(Flow::Registration);
    const QString sheet = accounts_routes::telegramSignIn;
    // Keeps the sheet open until the test completes it, so the form can be looked at while it
    // waits.
    rig.ui.hold(sheet);
    rig.form().telegramPressed();
    ASSERT_TRUE(waitUntil([&] { return rig.ui.openCount() == 1; }, 3000));
    const auto &route = rig.ui.opened.back();
    EXPECT_EQ(route.name, sheet);
    EXPECT_TRUE(route.options.fullScreenDialog);
    // The route carries the sheet's state as a QObject in its properties.
    auto *state = qobject_cast<TelegramSignInSheetState *>(route.properties.value("sheet").value<QObject *>());
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isRegistration());
    EXPECT_TRUE(rig.form().busy());

    // Busy: a second press, or any other button, does nothing.
    runSync(rig.form().onTelegramPressed());
    // Neither press opens a sheet or asks the policy, so the list of checks below still has the
    // first one alone.
    runSync(rig.form().onGooglePressed());
    EXPECT_EQ(rig.ui.opened.size(), 1u);
    EXPECT_EQ(rig.policy.checked, QStringList{"telegram_auth_challenge_v1"});

    // The sheet closes without a result, which the form reports as a failed sign-in and not as
    // silence.
    ASSERT_TRUE(rig.ui.completeHeld(sheet, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !rig.ui.snacks.empty(); }, 3000));
    EXPECT_FALSE(rig.form().busy());
    EXPECT_EQ(rig.ui.snackTexts(), QStringList{"Could not sign in with Telegram. Try again."});
}

// An Apple dialog that is always available and gives a token, or throws the failure set by the
// test.
class ScriptedApple : public AppleSignInPlatform {
public:
    QCoro::Task<std::optional<bool>> isAvailable() override { co_return true; }
    QCoro::Task<AppleIdCredentialAnswer> requestCredential(QStringList, QString) override
    {
        // Checked at each request, so a test can change the outcome between two presses.
        if (failure)
            std::rethrow_exception(failure);
        AppleIdCredentialAnswer answer;
        answer.identityToken = QStringLiteral("id-token");
        co_return answer;
    }
    std::exception_ptr failure;
};

TEST(SignInForm, AppleButtonFollowsTheProbeAndShowsTheSessionReason)
{
    auto apple = std::make_shared<ScriptedApple>();
    // Only the Apple adapter is given; the Google one stays the platform's own, whose button is
    // not shown here.
    FormRig rig({std::make_shared<AppleSignIn>(apple), {}});
    EXPECT_TRUE(rig.form().appleAvailable());
    EXPECT_TRUE(rig.form().appleVisible());
    EXPECT_FALSE(rig.form().googleVisible());
    rig.policy.disable({"apple_sso_auth_v1"});
    EXPECT_FALSE(rig.form().appleVisible());
    // The list replaces the earlier one, so an empty list allows the Apple button again.
    rig.policy.disable({});

    // Cancelled: nothing is said.
    apple->failure = std::make_exception_ptr(AppleAuthorizationError("canceled", "The user canceled."));
    // Closing the dialog is the user's choice, so it gives neither a reason nor the generic
    // message.
    runSync(rig.form().onApplePressed());
    EXPECT_TRUE(rig.ui.snacks.empty());

    // The backend refuses: its reason, else the button's own text.
    apple->failure = nullptr;
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    runSync(rig.form().onApplePressed());
    ASSERT_EQ(rig.ui.snacks.size(), 1u);
    // The message must be the controller's own last error; the check below makes sure that two
    // empty texts do not pass as equal.
    EXPECT_EQ(rig.ui.snackTexts()[0], rig.h.controller.lastError().value_or(QString()));
    EXPECT_FALSE(rig.ui.snackTexts()[0].isEmpty());
    // The fallback passed in is not used, because the session has a reason to show.
    EXPECT_EQ(rig.form().ssoFailureText("fallback"), rig.ui.snackTexts()[0]);
    EXPECT_FALSE(rig.form().busy());
    EXPECT_EQ(rig.gate->view(), View::SignIn);
}

} // namespace
} // namespace tavin::test
