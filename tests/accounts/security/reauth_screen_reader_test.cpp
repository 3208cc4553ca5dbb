// What a screen reader hears of the re-authentication dialog on the
// session's accessibility bus (common/screen_reader.h), in a real window
// over the TLS test server, in four languages: the dialog opens by its name
// with the focus on its first field, the code's way and a refused
// confirmation are spoken, and Escape cancels it (not while it confirms).
#include "accounts/security/security_test_rig.h"

#include "accounts/accounts_routes.h"
#include "accounts/security/reauth_sheet_state.h"
#include "accounts/security/security_texts.h"
#include "common/focus_checks.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"
#include "common/screen_reader.h"
#include "common/wait_until.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <optional>

namespace tavin::test {
namespace {

QCoro::Task<> runReauth(std::optional<bool> *out, ReauthSheetServices services, AccountSecurityState state)
{
    *out = co_await showReauthSheet(std::move(services), std::move(state));
}

class ReauthReader : public ::testing::TestWithParam<const char *>, protected QuickWindow {
protected:
    void SetUp() override
    {
        registerAccountsRoutes();
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(GetParam())));
        ASSERT_TRUE(load(QStringLiteral(TAVIN_SECURITY_TEST_QML "/SecurityWindow.qml")));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        rig.h.signInToAuthorized();
        ASSERT_TRUE(reader.start());
    }

    void TearDown() override
    {
        reader.stop();
        if (host)
            host->clearToRoot();
        drainEvents();
        view.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    ::testing::AssertionResult press(Qt::Key key) { return reader.keyClick(view.get(), key); }

    // Said within the time a busy machine takes (the listener asks the
    // application about every event).
    ::testing::AssertionResult heard(const QString &text) { return reader.expectSpoken(text, 15000); }

    SecurityRig rig;
    QuickUiHost *host = nullptr;
    ScreenReader reader;
};

// The password method: the dialog and its first field are said as it opens;
// a refused confirmation's box is spoken; Escape does nothing while the
// confirmation runs and cancels the dialog after it.
TEST_P(ReauthReader, ARefusalIsSpokenAndEscapeCancels)
{
    AccountSecurityState state;
    state.passwordConfigured = true;
    state.login = QString("neo");
    std::optional<bool> result;
    runReauth(&result, ReauthSheetServices{&rig.h.controller, host}, state);
    EXPECT_TRUE(heard(security_texts::reauthTitle.current() + " dialog"));
    EXPECT_TRUE(heard(security_texts::usernameField.current() + " text"));
    // The method's note is read with the dialog: only the e-mail code's way is a message.
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }, 5000));
    EXPECT_TRUE(reader.expectNeverSpoken("notification " + security_texts::passwordNote.current()));

    ASSERT_TRUE(press(Qt::Key_Tab));
    ASSERT_TRUE(heard(security_texts::passwordField.current() + " password text"));
    ASSERT_TRUE(reader.type(view.get(), QStringLiteral("wrong-pass1")));
    auto hold = std::make_shared<Hold>();
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_error_code("invalid_credentials");
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(refused).heldBy(hold));
    ASSERT_TRUE(press(Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return rig.h.calls(paths::authenticate) == 1; }, 5000));
    // Held while it confirms (its Cancel is disabled).
    ASSERT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(reader.sync());
    EXPECT_FALSE(result.has_value());
    hold->release();

    QQuickItem *box = find(QStringLiteral("security_reauth_error_text"));
    ASSERT_TRUE(waitUntil([&] { return box && box->isVisible(); }, 5000));
    const QString refusal = box->property("text").toString();
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(heard("notification " + refusal));
    EXPECT_FALSE(result.has_value());

    ASSERT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(host->routeCount(), 0);
}

// The e-mail method: the code's way ("Sending a code to", then "Code sent
// to") is spoken as the note changes.
TEST_P(ReauthReader, TheCodesWayIsSpoken)
{
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    rig.h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    AccountSecurityState state;
    state.email = QString("a@b.com");
    std::optional<bool> result;
    runReauth(&result, ReauthSheetServices{&rig.h.controller, host}, state);
    EXPECT_TRUE(heard(security_texts::emailCodeField.current() + " text"));
    EXPECT_TRUE(heard("notification " + codeSentToText(currentAppLocalizations(), "a@b.com")));
    ASSERT_TRUE(press(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReauthReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test
