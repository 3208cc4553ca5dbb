// The sign-in screen in a real window with the snack bars it meets: the
// settings-reset snack shown at start (before the screen is built) and a
// failure snack after a refused code request lie over none of its controls
// ("Email code", "Sign in"), in four languages; a submit's specific message
// stays its whole time before the generic one follows. Screenshots go to
// build/artifacts/.
#include "accounts/sign_in/gate_rig.h"

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "common/deferred_ui_host.h"
#include "common/focus_checks.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"
#include "common/wait_until.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "ui/quick_ui_host.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

class SignInSnackWindow : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void TearDown() override
    {
        if (host)
            host->hideSnack();
        view.reset();
        gateServices.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
        harness.reset();
    }

    void open()
    {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(GetParam())));
        harness = std::make_unique<SessionHarness>(signedOutStore());
        answerGateStart(*harness);
        const AuthGateServices services = windowGateServices(*harness, windowUi, policy, lifecycle);
        gateServices.emplace([services] { return services; });
        create();
        ASSERT_TRUE(setSource(QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/GateWindow.qml")));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        windowUi.attach(host);
        ASSERT_TRUE(show());
    }

    // The snack shows whole (faded in) and, within a layout check, over no control.
    ::testing::AssertionResult clearOfControls()
    {
        QQuickItem *bar = host->snackBar();
        if (!waitUntil([&] { return bar && bar->opacity() == 1.0 && controlsUnderSnack(view.get(), *host).isEmpty(); },
                       2000))
            return ::testing::AssertionFailure()
                << "under the snack: " << controlsUnderSnack(view.get(), *host).join(", ").toStdString();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<SessionHarness> harness;
    CountingPolicy policy;
    AppLifecycleSource lifecycle;
    DeferredUiHost<QuickUiHost> windowUi;
    std::optional<ScopedScreenServices<AuthGateServices>> gateServices;
    QuickUiHost *host = nullptr;
};

TEST_P(SignInSnackWindow, NoSnackLiesOverAControlOfTheSignInScreen)
{
    const QString language = QString::fromLatin1(GetParam());
    ASSERT_NO_FATAL_FAILURE(open());
    // At start, as over a damaged settings file: shown before the sign-in screen is built.
    host->showSnack(
        frame_texts::settingsResetKept.current().arg(QStringLiteral("/home/neo/.config/tavin-vpn/settings.ini.broken")),
        SnackOptions::seconds(10));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("emailCodeButton")) != nullptr; }, 5000));
    for (const char *name : {"emailCodeButton", "auth_submit_button"}) {
        QQuickItem *button = find(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << name;
    }
    EXPECT_TRUE(clearOfControls());
    shot(QStringLiteral("sign_in_snack_settings_reset_%1").arg(language));
    host->hideSnack();

    // A failure snack after the code request is refused.
    usermanager::RequestEmailCodeResponse refused;
    refused.set_success(false);
    harness->server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(refused));
    QQuickItem *email = find(QStringLiteral("emailField"));
    ASSERT_NE(email, nullptr);
    email->forceActiveFocus(Qt::TabFocusReason);
    type(QStringLiteral("neo@example.org"));
    QTest::qWait(300);
    click(QStringLiteral("emailCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 5000));
    EXPECT_EQ(host->snackText(), sign_in_texts::couldNotSendCode.current());
    EXPECT_TRUE(clearOfControls());
    shot(QStringLiteral("sign_in_snack_failure_%1").arg(language));
}

INSTANTIATE_TEST_SUITE_P(Languages, SignInSnackWindow, ::testing::Values("en", "ru", "ar", "zh"));

// The order of the messages is one language's matter: one is enough.
class SignInSnackOrder : public SignInSnackWindow {};

// Registering with passwords that differ: "Passwords do not match" shows for
// its whole time (a screen reader reads it out unbroken), and only after it
// has gone does the generic message follow; it never replaces the first.
TEST_P(SignInSnackOrder, TheGenericMessageFollowsTheSpecificOneOnceItHasGone)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("auth_submit_button")) != nullptr; }, 5000));
    auto *gateItem = find(QStringLiteral("authGate"));
    ASSERT_NE(gateItem, nullptr);
    auto *gate = gateItem->property("gateState").value<AuthGateState *>();
    ASSERT_NE(gate, nullptr);
    gate->form().selectFlow(SignInFormState::Flow::Registration);
    gate->form().selectMethod(SignInFormState::Method::LoginPassword);
    gate->form().setLogin(QStringLiteral("neo"));
    gate->form().setPassword(QStringLiteral("pass-word-1"));
    gate->form().setConfirmPassword(QStringLiteral("pass-word-2"));

    struct Change {
        qint64 at;
        QString text;
    };
    std::vector<Change> changes;
    QElapsedTimer clock;
    clock.start();
    // Ends the recording before the records go (TearDown hides the snack).
    QObject recording;
    QObject::connect(host, &QuickUiHost::snackChanged, &recording, [&] {
        changes.push_back({clock.elapsed(), host->snackVisible() ? host->snackText() : QString()});
    });
    const QString specific = sign_in_texts::passwordsDoNotMatch.current();
    const QString generic = sign_in_texts::actionFailed.current();
    click(QStringLiteral("auth_submit_button"));
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 5000));
    if (host->snackText() == specific) {
        EXPECT_TRUE(clearOfControls());
        shot(QStringLiteral("sign_in_snack_passwords_differ"));
        EXPECT_EQ(host->queuedSnacks(), QStringList{generic});
    }
    ASSERT_TRUE(waitUntil([&] { return host->snackText() == generic; }, 15000));

    QStringList shown;
    for (const Change &change : changes)
        shown << change.text;
    ASSERT_EQ(shown, (QStringList{specific, QString(), generic})) << "the generic message must follow, not replace";
    // A coarse timer may fire up to 5 % early; a replacement would come at once.
    EXPECT_GE(changes[1].at - changes[0].at, 3800);
    EXPECT_TRUE(host->queuedSnacks().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(English, SignInSnackOrder, ::testing::Values("en"));

} // namespace
} // namespace tavin::test
