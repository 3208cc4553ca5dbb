// What a screen reader hears of the sign-in screen and its flows, on the
// session's accessibility bus (common/screen_reader.h), in a real gate window
// over the TLS test server, in four languages: the e-mail sign-in from the
// field to the home screen (typed characters, a failed code request, "Code
// sent to email", a refused code, each result spoken and the focus on a named
// control after it, home's first stop), the choices (the flow and method
// chips: "selected"), a typed password (nothing of it), and the routes that
// open by their names (the Telegram page, the device-limit dialog) and give
// the focus back to a named control as they close, the device-limit dialog
// closing as its sign-in goes on never taking the focus on the way.
#include "accounts/sign_in/gate_window.h"
#include "accounts/sign_in_flows_rig.h"

#include "accounts/accounts_routes.h"
#include "accounts/device_limit/device_limit_texts.h"
#include "accounts/recovery/recovery_texts.h"
#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "accounts/telegram/telegram_texts.h"
#include "common/focus_checks.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"
#include "common/screen_reader.h"
#include "common/wait_until.h"
#include "settings/settings_store.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

using Method = SignInFormState::Method;

constexpr int kSettleMs = 15000;

class SignInReader : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void SetUp() override
    {
        registerAccountsRoutes();
        ASSERT_TRUE(peers.open(*this, QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/ReaderGateWindow.qml"),
                               QString::fromLatin1(GetParam()), [](AuthGateServices &services) {
                                   // The Telegram page asks the test server only when the test does.
                                   services.flows.telegram.pollPeriod = std::chrono::hours(1);
                                   services.flows.telegram.openUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; };
                               }));
        host = peers.host;
        harness = peers.harness.get();
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        gate = find(QStringLiteral("authGate"))->property("gateState").value<AuthGateState *>();
        ASSERT_NE(gate, nullptr);
        ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("emailField")) != nullptr; }, 5000));
        ASSERT_TRUE(reader.start());
    }

    void TearDown() override
    {
        reader.stop();
        if (host) {
            host->hideSnack();
            host->clearToRoot();
        }
        drainEvents();
        view.reset();
        peers.close();
        runSync(SettingsStore::instance().saveAuthMethod(std::nullopt));
        runSync(SettingsStore::instance().saveAuthIdentity(std::nullopt));
    }

    // A control of the sign-in screen (the Telegram page reuses some names).
    QQuickItem *control(const char *name) const
    {
        QQuickItem *screen = find(QStringLiteral("signInScreen"));
        return screen ? findItem(screen, QString::fromLatin1(name)) : nullptr;
    }

    // Once the screen has settled, the focus as a tool reads it is one named
    // node, the one given.
    ::testing::AssertionResult focusRestsOn(const QString &role, const QString &name)
    {
        if (auto synced = reader.sync(); !synced)
            return synced;
        const QStringList expected{QStringLiteral("%1 '%2'").arg(role, name)};
        QStringList focused;
        const bool settled = waitUntil(
            [&] {
                focused = reader.focusedNodes();
                return focused == expected;
            },
            kSettleMs);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "focused: [" << focused.join(", ").toStdString() << "], not " << expected.first().toStdString();
    }

    // What was said after the last utterance that holds `line`.
    QStringList spokenAfter(const QString &line) const
    {
        const QStringList said = reader.spoken();
        for (qsizetype i = said.size() - 1; i >= 0; --i)
            if (said[i].contains(line))
                return said.mid(i + 1);
        return said;
    }

    // The text the events heard inserted into the field named `name`.
    QString insertedInto(const QString &name) const
    {
        QString text;
        for (const BusEvent &event : reader.eventsOn("object:text-changed:insert", name))
            text += event.text;
        return text;
    }

    // The checked events heard from the node named `name`, their values in order.
    std::vector<int> checkedOf(const QString &name) const
    {
        std::vector<int> values;
        for (const BusEvent &event : reader.eventsOn("object:state-changed:checked", name))
            values.push_back(event.detail1);
        return values;
    }

    ::testing::AssertionResult press(Qt::Key key = Qt::Key_Space) { return reader.keyClick(view.get(), key); }

    // Said within the time a busy machine takes: the listener asks the
    // application about every event, and a screen that hides or shows sends
    // one for each of its nodes first.
    ::testing::AssertionResult heard(const QString &text) { return reader.expectSpoken(text, kSettleMs); }

    GateWindowPeers peers;
    SessionHarness *harness = nullptr;
    QuickUiHost *host = nullptr;
    AuthGateState *gate = nullptr;
    ScreenReader reader;
};

// The e-mail sign-in by the keyboard alone: what is typed into the e-mail
// field is echoed; a failed code request, the code sent and a refused code
// are each spoken; after each the focus is on a named control (the code's
// field once it is sent, else the control pressed); the home screen speaks
// its first stop.
TEST_P(SignInReader, AnEmailSignInIsHeardFromTheFieldToTheHomeScreen)
{
    const QString emailName = sign_in_texts::emailField.current();
    keyFocus(control("emailField"));
    ASSERT_TRUE(heard(emailName + " text"));
    const QString email = QStringLiteral("neo@example.org");
    ASSERT_TRUE(reader.type(view.get(), email));
    ASSERT_TRUE(reader.waitFor([&](const BusEvent &) { return insertedInto(emailName) == email; },
                               "the address typed, character by character"));
    EXPECT_EQ(spokenAfter(emailName + " text").join(QString()), email) << reader.spokenLines();

    // The code request fails.
    usermanager::RequestEmailCodeResponse refused;
    refused.set_success(false);
    harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(refused));
    const QString getCode = sign_in_texts::getCode.current();
    ASSERT_TRUE(press(Qt::Key_Tab));
    ASSERT_TRUE(heard(getCode + " push button"));
    ASSERT_TRUE(press());
    EXPECT_TRUE(heard("notification " + sign_in_texts::couldNotSendCode.current()));
    ASSERT_TRUE(waitUntil([&] { return control("emailCodeButton")->isEnabled(); }, 5000));
    EXPECT_TRUE(focusRestsOn("push button", getCode));

    // Sent: the focus moves on to the code's field, and then the message is
    // said (the last word); the button counting down says nothing.
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    const QString codeName = sign_in_texts::emailCodeField.current();
    const QString codeSent = "notification " + sign_in_texts::codeSentToEmail.current();
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    EXPECT_TRUE(heard(codeSent));
    ASSERT_TRUE(waitUntil([&] { return gate->form().codeSent(); }, 5000));
    EXPECT_TRUE(focusRestsOn("text", codeName));
    EXPECT_GT(reader.spoken().indexOf(codeSent), reader.spoken().indexOf(codeName + " text")) << reader.spokenLines();
    // A second of the countdown passes unsaid.
    const QString countdown = control("emailCodeButton")->property("text").toString();
    ASSERT_TRUE(waitUntil([&] { return control("emailCodeButton")->property("text").toString() != countdown; }, 3000));
    EXPECT_TRUE(reader.expectNeverSpoken(control("emailCodeButton")->property("text").toString()));

    // A refused code: the generic message, and the focus back on Sign in.
    const QString signIn = sign_in_texts::signIn.current();
    ASSERT_TRUE(reader.type(view.get(), QStringLiteral("123456")));
    ASSERT_TRUE(waitUntil([&] { return gate->form().emailCode() == QStringLiteral("123456"); }, 3000));
    usermanager::AuthenticateResponse wrongCode;
    wrongCode.set_success(false);
    wrongCode.set_error_code("invalid_credentials");
    auto hold = std::make_shared<Hold>();
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(wrongCode).heldBy(hold));
    ASSERT_TRUE(press(Qt::Key_Tab));
    ASSERT_TRUE(heard(signIn + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    // The screen hides under the progress ring; its events heard, the refusal comes.
    ASSERT_TRUE(waitUntil([&] { return harness->calls(paths::authenticate) == 1; }, 5000));
    ASSERT_TRUE(reader.sync(kSettleMs));
    hold->release();
    EXPECT_TRUE(heard("notification " + sign_in_texts::actionFailed.current()));
    ASSERT_TRUE(waitUntil([&] { return !gate->form().busy(); }, 5000));
    EXPECT_TRUE(focusRestsOn("push button", signIn));
    shot(QStringLiteral("sign_in_reader_refused_code_") + QLatin1String(GetParam()));

    // Signed in: the main page's first stop is spoken. (The hand-off's own
    // notification is not asserted: it shows for 1.8 s, and a listener that
    // lags behind the sign-in screen's events may find it gone.)
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("a-1", "r-1", "42")));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("mainPageFirstStop")) != nullptr; }, 8000));
    EXPECT_TRUE(heard("Connect push button"));
    EXPECT_TRUE(focusRestsOn("push button", QStringLiteral("Connect")));
}

// Space on a chip not chosen: the new choice is said, and both chips send
// their new checked state.
TEST_P(SignInReader, AChipsNewChoiceIsHeard)
{
    const QString signIn = sign_in_texts::signIn.current();
    const QString createAccount = sign_in_texts::createAccount.current();
    const QString focusLine = createAccount + " radio button not selected";
    keyFocus(control("flowCreateAccountChip"));
    ASSERT_TRUE(heard(focusLine));
    ASSERT_TRUE(press());
    ASSERT_TRUE(waitUntil([&] { return gate->form().flow() == SignInFormState::Flow::Registration; }, 3000));
    ASSERT_TRUE(reader.waitFor([&](const BusEvent &) { return !checkedOf(signIn).empty(); }, "Sign in's new state"));
    EXPECT_EQ(checkedOf(createAccount), std::vector<int>{1});
    EXPECT_EQ(checkedOf(signIn), std::vector<int>{0});
    EXPECT_EQ(spokenAfter(focusLine), QStringList{QStringLiteral("selected")}) << reader.spokenLines();

    ASSERT_TRUE(reader.forget());
    const QString password = sign_in_texts::chipPassword.current();
    const QString chipLine = password + " radio button not selected";
    keyFocus(control("methodChip_1"));
    ASSERT_TRUE(heard(chipLine));
    ASSERT_TRUE(press());
    ASSERT_TRUE(waitUntil([&] { return gate->form().selectedMethod() == Method::LoginPassword; }, 3000));
    ASSERT_TRUE(reader.waitFor([&](const BusEvent &) { return !checkedOf(password).empty(); }, "the chip's new state"));
    EXPECT_EQ(checkedOf(password), std::vector<int>{1});
    EXPECT_EQ(checkedOf(sign_in_texts::chipEmail.current()), std::vector<int>{0});
    EXPECT_EQ(spokenAfter(chipLine), QStringList{QStringLiteral("selected")}) << reader.spokenLines();
}

// A generated recovery word is heard as its read-only cell takes the focus:
// the user creating an account by the Key method must hear it to keep it.
TEST_P(SignInReader, AGeneratedRecoveryWordIsHeardOnFocus)
{
    gate->form().selectFlow(SignInFormState::Flow::Registration);
    gate->form().selectMethod(Method::SeedPhrase);
    QQuickItem *cell = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *grid = control("seedRegisterGrid");
            cell = grid ? findItem(grid, QStringLiteral("seed_word_1")) : nullptr;
            return cell && !cell->property("text").toString().isEmpty();
        },
        5000));
    ASSERT_TRUE(cell->property("readOnly").toBool());
    const QString word = cell->property("text").toString();
    const QString name = recovery_texts::rpWordCell.current().arg(1);
    keyFocus(cell);
    ASSERT_TRUE(reader.focusReaches(name, kSettleMs));
    ASSERT_TRUE(heard(name + " text"));
    EXPECT_EQ(spokenAfter(name + " text").value(0), word) << reader.spokenLines();
}

// Neither an event nor what is said gives a character typed into a password field.
TEST_P(SignInReader, NothingOfATypedPasswordIsHeard)
{
    gate->form().selectMethod(Method::LoginPassword);
    ASSERT_TRUE(waitUntil([&] { return control("passwordField") != nullptr; }, 3000));
    keyFocus(control("passwordField"));
    ASSERT_TRUE(heard(sign_in_texts::passwordField.current() + " password text"));
    ASSERT_TRUE(reader.forget());
    const QString secret = QStringLiteral("Zq7#xW");
    ASSERT_TRUE(reader.type(view.get(), secret));
    ASSERT_EQ(gate->form().password(), secret);
    ASSERT_TRUE(reader.sync());
    for (const BusEvent &event : reader.events())
        for (const QChar c : secret)
            EXPECT_FALSE(event.text.contains(c) || event.source.name.contains(c)) << event.describe();
    for (const QString &said : reader.spoken())
        for (const QChar c : secret)
            EXPECT_FALSE(said.contains(c)) << said.toStdString();
}

// The Telegram page opens by its name, says its status and its error line
// (each once, and never the page again around them), and Escape closes it
// with the focus back on the button that opened it (disabled while the page
// showed).
TEST_P(SignInReader, TheTelegramPageOpensByItsNameAndEscapeReturnsToItsButton)
{
    harness->server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    harness->server.enqueue(paths::getChallenge,
                            ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    harness->server.setFallback(
        paths::getChallenge, ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED)));
    const QString button = sign_in_texts::telegramSignIn.current();
    keyFocus(control("telegram_sign_in_button"));
    ASSERT_TRUE(heard(button + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    const QString page = telegram_texts::tgTitleSignIn.current() + " dialog";
    EXPECT_TRUE(heard(page));
    EXPECT_TRUE(heard("notification " + telegram_texts::tgBadgePending.current()));
    EXPECT_EQ(reader.timesSpoken(page), 1) << reader.spokenLines();
    EXPECT_EQ(reader.timesSpoken("notification " + telegram_texts::tgBadgePending.current()), 1)
        << reader.spokenLines();
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("telegramSheetCloseButton")) != nullptr; }, 3000));
    // Its close button says what it closes.
    keyFocus(find(QStringLiteral("telegramSheetCloseButton")));
    EXPECT_TRUE(heard(telegram_texts::tgCloseSignIn.current() + " push button"));
    // The request has expired meanwhile: its error line is said.
    keyFocus(find(QStringLiteral("telegramCheckStatusButton")));
    ASSERT_TRUE(heard(telegram_texts::tgCheckStatus.current() + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    EXPECT_TRUE(heard("notification " + telegram_texts::tgErrorExpired.current()));
    EXPECT_TRUE(heard("notification " + telegram_texts::tgBadgeExpired.current()));
    EXPECT_EQ(reader.timesSpoken(page), 0) << reader.spokenLines();

    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0 && !gate->form().busy(); }, 5000));
    EXPECT_TRUE(heard(button + " push button"));
    EXPECT_TRUE(focusRestsOn("push button", button));
}

// A password sign-in over the device limit: the dialog opens by its name
// and is heard once, with why as its text (a label of the dialog, which Orca
// reads with it, not a message of its own), a row is chosen by Space
// ("selected"), and Cancel gives the focus back to Sign in.
TEST_P(SignInReader, TheDeviceLimitDialogOpensByItsNameAndCancelReturnsToSignIn)
{
    gate->form().selectMethod(Method::LoginPassword);
    gate->form().setLogin(QStringLiteral("neo"));
    gate->form().setPassword(QStringLiteral("pass-word-1"));
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(twoDevicesOverTheLimit()));

    const QString signIn = sign_in_texts::signIn.current();
    ASSERT_TRUE(waitUntil([&] { return control("auth_submit_button") != nullptr; }, 3000));
    keyFocus(control("auth_submit_button"));
    ASSERT_TRUE(heard(signIn + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    const QString dialog = device_limit_texts::dlTitle.current() + " dialog";
    EXPECT_TRUE(heard(dialog));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("deviceRow_0")) != nullptr; }, 3000));
    // Why: the dialog's body, a label the dialog shows.
    const QString body = find(QStringLiteral("deviceLimitBody"))->property("text").toString();
    EXPECT_FALSE(body.isEmpty());
    const std::vector<BusNode> tree = reader.tree();
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const BusNode &node) {
        return node.role == QLatin1String("label") && node.name == body && node.has("showing");
    })) << "no label shows the body";
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }, 5000));
    EXPECT_TRUE(reader.expectNeverSpoken("notification " + body));
    EXPECT_EQ(reader.timesSpoken(dialog), 1) << reader.spokenLines();

    ASSERT_TRUE(press(Qt::Key_Tab));
    const QString row = QStringLiteral("Work laptop radio button not selected");
    ASSERT_TRUE(heard(row));
    // Described by the platform shown under its name.
    const auto focused = std::find_if(reader.events().begin(), reader.events().end(), [](const BusEvent &event) {
        return event.is("object:state-changed:focused") && event.detail1 && event.source.name == "Work laptop";
    });
    ASSERT_NE(focused, reader.events().end());
    EXPECT_EQ(focused->source.description, QStringLiteral("Linux"));
    ASSERT_TRUE(press());
    ASSERT_TRUE(reader.waitFor([&](const BusEvent &) { return !checkedOf(QStringLiteral("Work laptop")).empty(); },
                               "the row's new state"));
    EXPECT_EQ(checkedOf(QStringLiteral("Work laptop")), std::vector<int>{1});
    EXPECT_EQ(spokenAfter(row), QStringList{QStringLiteral("selected")}) << reader.spokenLines();

    keyFocus(find(QStringLiteral("deviceLimitCancel")));
    ASSERT_TRUE(heard(device_limit_texts::dlCancel.current() + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press());
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0 && !gate->form().busy(); }, 5000));
    EXPECT_TRUE(heard(signIn + " push button"));
    EXPECT_TRUE(focusRestsOn("push button", signIn));
}

// "Remove and continue" goes busy, then the dialog closes and the sign-in
// goes on: the focus never lands on the dialog on the way (a tool would name
// it once its name is gone, "dialog"), only on controls.
TEST_P(SignInReader, RemoveAndContinueNeverFocusesTheClosingDialog)
{
    gate->form().selectMethod(Method::LoginPassword);
    gate->form().setLogin(QStringLiteral("neo"));
    gate->form().setPassword(QStringLiteral("pass-word-1"));
    harness->server.enqueue(paths::authenticate, ScriptedAnswer::reply(twoDevicesOverTheLimit()));
    ASSERT_TRUE(waitUntil([&] { return control("auth_submit_button") != nullptr; }, 3000));
    keyFocus(control("auth_submit_button"));
    ASSERT_TRUE(press());
    ASSERT_TRUE(heard(device_limit_texts::dlTitle.current() + " dialog"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("deviceRow_0")) != nullptr; }, 3000));
    ASSERT_TRUE(press(Qt::Key_Tab));
    ASSERT_TRUE(heard(QStringLiteral("Work laptop radio button not selected")));
    ASSERT_TRUE(press());
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("deviceLimitConfirm"))->isEnabled(); }, 3000));
    // By the keys, as a user goes: the other row, Cancel, then the button.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(press(Qt::Key_Tab));
    ASSERT_TRUE(heard(device_limit_texts::dlConfirm.current() + " push button"));

    harness->server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::reply(signedInAnswer("access-r", "refresh-r")));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(press(Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 5000));
    const auto focusedOn = [](const BusEvent &event, const char *role) {
        return event.is("object:state-changed:focused") && event.detail1 == 1
            && event.source.role == QLatin1String(role);
    };
    // The next screen's first control: everything on the way has been heard.
    ASSERT_TRUE(reader.waitFor([&](const BusEvent &event) { return focusedOn(event, "push button"); },
                               "the next screen's control focused"));
    for (const BusEvent &event : reader.events())
        EXPECT_FALSE(focusedOn(event, "dialog")) << event.describe();
    EXPECT_EQ(reader.timesSpoken(QStringLiteral("dialog")), 0) << reader.spokenLines();
}

INSTANTIATE_TEST_SUITE_P(Languages, SignInReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test
