// The account security sheet and the re-authentication dialog in a real
// window under Xvfb with the real host, in en, ru, zh and ar; screenshots go
// to build/artifacts/.
#include "accounts/security/security_test_rig.h"
#include "accounts/password_checks.h"
#include "common/accessibility_walk.h"
#include "common/focus_checks.h"
#include "common/qt_printers.h"
#include "common/quick_item_checks.h"
#include "common/language_window.h"
#include "common/shown_texts.h"

#include "accounts/accounts_routes.h"
#include "accounts/recovery/recovery_phrase_flow_state.h"
#include "accounts/security/security_texts.h"
#include "settings/appearance_settings.h"
#include "settings/settings_store.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Static QML plugins are linked in only when something refers to them; without these imports the
// QML modules would be missing at run time and the window could not load them.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

class SecurityWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        registerAccountsRoutes();
        openWindow(QStringLiteral(TAVIN_SECURITY_TEST_QML "/SecurityWindow.qml"));
    }

    // Gives an empty string when the item is missing, so a wrong name shows up as a failed text
    // comparison instead of a null dereference.
    QString textOf(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The start of the reading direction is on the right in Arabic.
    bool nearReadingStart(const QString &name) const
    {
        // Compares the item's centre with the middle of the window: in a window 400 wide a centre
        // at 370 is the reading end in English and the reading start in Arabic.
        const qreal x = centreOf(name).x();
        const qreal middle = view->width() / 2.0;
        return language == "ar" ? x > middle : x < middle;
    }
};

TEST_P(SecurityWindow, TheSectionStaleThenFresh)
{
    AccountSecurityState state;
    state.email = QString("a@b.com");
    // Padded with spaces because the field below must show neo without them.
    state.login = QString(" neo ");
    state.passwordConfigured = true;
    SecurityRig rig(state);
    // The task is kept because its completion is how the test sees that the sheet has closed.
    auto sheet = showAccountSecuritySheet(*host, rig.h.controller, rig.controller, {});
    ASSERT_TRUE(runSync(eventually([&] { return find("accountSecuritySheet") != nullptr; })));

    EXPECT_EQ(textOf("security_status_text"), security_texts::statusStale.current());
    EXPECT_EQ(textOf("security_password_save_button"), security_texts::updateLoginPassword.current());
    EXPECT_EQ(textOf("security_telegram_button"), security_texts::linkButton.current());
    // Its name says what it links, in the words it shows.
    const QString linkName =
        QAccessible::queryAccessibleInterface(find("security_telegram_button"))->text(QAccessible::Name);
    // A voice control user speaks the visible caption, so the accessible name has to contain it
    // and not only the name of the service.
    EXPECT_TRUE(linkName.contains(textOf("security_telegram_button"))) << linkName.toStdString();
    EXPECT_TRUE(linkName.contains(QStringLiteral("Telegram"))) << linkName.toStdString();
    EXPECT_EQ(textOf("security_email_subtitle"), verifiedEmailText(currentAppLocalizations(), "a@b.com"));
    EXPECT_EQ(textOf("security_login_field"), QString("neo")) << "the login, trimmed";
    EXPECT_FALSE(find("security_email_code_field")->isVisible());
    // Close belongs at the end of the reading direction: right in en, ru and zh, left in ar.
    EXPECT_FALSE(nearReadingStart("security_close_button"));
    // The language is part of the file name, so the four runs do not overwrite each other's
    // pictures.
    shot(QStringLiteral("security_stale_") + language);
    EXPECT_TRUE(accessibleTreeSound(find("accountSecuritySheet"), "security " + language));

    // The text is read right after this call with no wait, so the open sheet has to follow the
    // controller synchronously.
    rig.confirmNow();
    EXPECT_EQ(textOf("security_status_text"), security_texts::statusFresh.current());
    shot(QStringLiteral("security_fresh_") + language);

    click(QStringLiteral("security_close_button"));
    EXPECT_TRUE(runSync(eventually([&] { return sheet.isReady(); })));
}

// After a code is sent: the code field and Confirm show, and the snack that
// says so lies over no control and moves no header.
TEST_P(SecurityWindow, TheEmailRowAfterACodeIsSentAndTheLinkedButton)
{
    AccountSecurityState state;
    state.telegramLinked = true;
    SecurityRig rig(state);
    rig.h.signInToAuthorized();
    // With a fresh confirmation the code request can go straight out; no step below answers a
    // re-authentication dialog.
    rig.confirmNow();
    rig.h.server.enqueue(paths::requestEmailLinkCode,
                         ScriptedAnswer::reply(answered<usermanager::RequestAccountEmailLinkCodeResponse>(true)));
    auto sheet = showAccountSecuritySheet(*host, rig.h.controller, rig.controller, {});
    ASSERT_TRUE(runSync(eventually([&] { return find("accountSecuritySheet") != nullptr; })));

    EXPECT_EQ(textOf("security_telegram_button"), security_texts::linkedButton.current());
    EXPECT_EQ(textOf("security_email_code_button"), security_texts::getCode.current());
    EXPECT_FALSE(find("security_email_code_field")->isVisible());
    EXPECT_FALSE(find("security_email_confirm_button")->isVisible());

    click(QStringLiteral("security_email_field"));
    type(QStringLiteral("new@b.com"));
    click(QStringLiteral("security_email_code_button"));
    // Where the clicks left the header, before the snack of the code sent comes.
    const auto topOf = [&](const char *name) { return find(QString::fromLatin1(name))->mapToScene(QPointF(0, 0)).y(); };
    // Measured in scene coordinates after the typing and clicking, as those may scroll the sheet;
    // a baseline taken earlier would blame the snack for that movement.
    const qreal titleTop = topOf("security_title");
    const qreal closeTop = topOf("security_close_button");
    EXPECT_GE(titleTop, 0);
    ASSERT_TRUE(runSync(eventually([&] { return find("security_email_code_field")->isVisible(); })));
    EXPECT_EQ(rig.h.calls(paths::requestEmailLinkCode), 1u);
    // The snack takes its room at the window's bottom: over no control, the header where it was.
    ASSERT_TRUE(runSync(eventually([&] { return host->snackVisible(); })));
    EXPECT_EQ(host->snackText(), security_texts::codeSentToEmail.current());
    QQuickItem *bar = host->snackBar();
    // The overlap is measured only once the bar is fully opaque, with up to two seconds allowed
    // for that; the null test covers a bar that does not exist.
    ASSERT_TRUE(waitUntil([&] { return bar && bar->opacity() == 1.0; }, 2000));
    EXPECT_TRUE(controlsUnderSnack(view.get(), *host).isEmpty())
        << controlsUnderSnack(view.get(), *host).join(", ").toStdString();
    // Compared exactly, with no tolerance: the snack must not shift the header even by a fraction
    // of a pixel.
    EXPECT_EQ(topOf("security_title"), titleTop);
    EXPECT_EQ(topOf("security_close_button"), closeTop);
    EXPECT_EQ(textOf("security_email_code_button"), security_texts::sendCodeAgain.current());
    QQuickItem *confirm = find("security_email_confirm_button");
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(textOf("security_email_confirm_button"), security_texts::confirmEmail.current());
    shot(QStringLiteral("security_email_code_sent_") + language);
    host->hideSnack();

    click(QStringLiteral("security_close_button"));
    EXPECT_TRUE(runSync(eventually([&] { return sheet.isReady(); })));
}

// Walks one dialog at a time through three account states, then a fourth case where the method
// comes from the session instead, checking what is shown and that cancelling gives false.
TEST_P(SecurityWindow, TheReauthenticationDialogByMethod)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    // One answer, for the one case that waits for a code to be sent.
    rig.h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));

    struct Case {
        const char *name;
        AccountSecurityState state;
    };
    AccountSecurityState email;
    email.email = QString("a@b.com");
    AccountSecurityState password;
    password.passwordConfigured = true;
    password.login = QString("neo");
    // The method follows from the state: an address gives email, a login with a password gives
    // password, and an empty state leaves none.
    const std::vector<Case> cases = {{"email", email}, {"password", password}, {"unavailable", {}}};
    for (const Case &c : cases) {
        ReauthSheetServices services{&rig.h.controller, host};
        auto dialog = showReauthSheet(services, c.state);
        ASSERT_TRUE(runSync(eventually([&] { return find("reauthSheet") != nullptr; }))) << c.name;
        if (std::string(c.name) == "email") {
            // The code goes out once the dialog was on screen.
            ASSERT_TRUE(runSync(eventually([&] { return rig.h.calls(paths::requestEmailCode) == 1; })));
            ASSERT_TRUE(runSync(eventually([&] {
                return textOf("security_reauth_note") == codeSentToText(currentAppLocalizations(), "a@b.com");
            })));
        }
        QQuickItem *submit = find("security_reauth_submit_button");
        // Without a method there is nothing to submit, so the button is hidden; resending makes
        // sense for the email code alone.
        EXPECT_EQ(submit->isVisible(), std::string(c.name) != "unavailable") << c.name;
        EXPECT_EQ(find("security_reauth_resend_button")->isVisible(), std::string(c.name) == "email") << c.name;
        // Every button within the dialog's side margins, none over another: a
        // row that does not fit is stacked.
        QQuickItem *sheet = find("reauthSheet");
        std::vector<QRectF> placed;
        std::vector<std::pair<QQuickItem *, QRectF>> shownButtons;
        for (const char *name :
             {"security_reauth_cancel_button", "security_reauth_resend_button", "security_reauth_submit_button"}) {
            QQuickItem *button = find(QString::fromLatin1(name));
            if (!button->isVisible())
                continue;
            // Mapped into the sheet's coordinates so that its margins can be checked wherever the
            // dialog sits in the window.
            const QRectF box = button->mapRectToItem(sheet, QRectF(0, 0, button->width(), button->height()));
            // The side margin is 24 with half a pixel of slack for rounding: in a sheet 360 wide a
            // button may span 23.5 to 336.5.
            EXPECT_GE(box.left(), 24 - 0.5) << c.name << " " << name;
            EXPECT_LE(box.right(), sheet->width() - 24 + 0.5)
                << c.name << " " << name << " at " << box.x() << "+" << box.width() << " in " << sheet->width();
            EXPECT_GE(button->width(), button->implicitWidth() - 0.5) << c.name << " " << name << ": its label is cut";
            // Rectangles that only share an edge do not count as intersecting, so buttons may
            // touch but not overlap.
            for (const QRectF &other : placed)
                EXPECT_FALSE(box.intersects(other)) << c.name << " " << name;
            placed.push_back(box);
            shownButtons.push_back({button, box});
        }
        // Tab goes through the buttons in the order shown: top to bottom,
        // then in the reading direction.
        std::sort(shownButtons.begin(), shownButtons.end(), [&](const auto &a, const auto &b) {
            // Tops within one pixel count as the same row: 300 and 300.6 are ordered by their left
            // edges, 300 and 344 by their tops.
            if (std::abs(a.second.top() - b.second.top()) > 1)
                return a.second.top() < b.second.top();
            return language == "ar" ? a.second.left() > b.second.left() : a.second.left() < b.second.left();
        });
        QStringList shownOrder;
        QStringList tabOrder;
        for (const auto &[button, box] : shownButtons)
            shownOrder << button->objectName();
        // Focus is placed on the first button directly, then one Tab is sent for each button left,
        // so three buttons take two presses.
        keyFocus(shownButtons.front().first);
        tabOrder << focusedItem(view.get())->objectName();
        for (size_t i = 1; i < shownButtons.size(); ++i) {
            QTest::keyClick(view.get(), Qt::Key_Tab);
            tabOrder << describe(focusedItem(view.get()));
        }
        EXPECT_EQ(tabOrder, shownOrder) << c.name;
        shownButtons.clear();
        shot(QStringLiteral("reauth_%1_").arg(QLatin1String(c.name)) + language);
        EXPECT_TRUE(accessibleTreeSound(find("reauthSheet"), QStringLiteral("reauth %1 ").arg(c.name) + language));

        // A tap outside does not close it; Cancel does, with false.
        click(QPointF(4, 4));
        // A task still pending here proves that the tap in the corner neither closed nor answered
        // the dialog.
        EXPECT_FALSE(dialog.isReady());
        click(QStringLiteral("security_reauth_cancel_button"));
        EXPECT_FALSE(runSync(std::move(dialog))) << c.name;
        // Lets the closed dialog finish its pending events, so that the next round's lookup by
        // name does not find the old one.
        drainEvents();
    }

    // A session restored from a recovery-phrase sign-in: the phrase, its import and paste.
    runSync(SettingsStore::instance().saveAuthMethod(QString("seed_phrase")));
    // Both the saved method and this answer have to be in place before the restore, which reads
    // the one and requests the other.
    rig.h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    runSync(rig.h.controller.restoreSession());
    // The account state is as empty as in the unavailable case, so the phrase field can only come
    // from the method the session restored.
    auto dialog = showReauthSheet(ReauthSheetServices{&rig.h.controller, host}, AccountSecurityState{});
    ASSERT_TRUE(runSync(eventually([&] { return find("reauthSheet") != nullptr; })));
    EXPECT_TRUE(find("security_reauth_seed_field")->isVisible());
    EXPECT_TRUE(find("security_reauth_seed_import_button")->isEnabled());
    EXPECT_TRUE(find("security_reauth_seed_paste_button")->isEnabled());
    shot(QStringLiteral("reauth_seedPhrase_") + language);
    EXPECT_TRUE(accessibleTreeSound(find("reauthSheet"), "reauth seed phrase " + language));
    click(QStringLiteral("security_reauth_cancel_button"));
    EXPECT_FALSE(runSync(std::move(dialog)));
}

// A password typed into the security sheet, the re-authentication dialog and
// the backup password dialog reads in no accessible text.
TEST_P(SecurityWindow, ThePasswordsTypedRevealNothingToAssistiveTools)
{
    AccountSecurityState state;
    state.passwordConfigured = true;
    state.login = QString("neo");
    SecurityRig rig(state);
    rig.h.signInToAuthorized();
    {
        auto sheet = showAccountSecuritySheet(*host, rig.h.controller, rig.controller, {});
        ASSERT_TRUE(runSync(eventually([&] { return find("security_password_field") != nullptr; })));
        EXPECT_TRUE(typedPasswordStaysHidden(view.get(), find("security_password_field"), "S3cret-pass!"));
        click(QStringLiteral("security_close_button"));
        EXPECT_TRUE(runSync(eventually([&] { return sheet.isReady(); })));
    }
    {
        auto dialog = showReauthSheet(ReauthSheetServices{&rig.h.controller, host}, state);
        ASSERT_TRUE(runSync(eventually([&] { return find("security_reauth_password_field") != nullptr; })));
        EXPECT_TRUE(typedPasswordStaysHidden(view.get(), find("security_reauth_password_field"), "Reauth-Pa55"));
        click(QStringLiteral("security_reauth_cancel_button"));
        EXPECT_FALSE(runSync(std::move(dialog)));
    }
    {
        auto password = askBackupPassword(host, false);
        ASSERT_TRUE(runSync(eventually([&] { return find("backupPasswordField") != nullptr; })));
        EXPECT_TRUE(typedPasswordStaysHidden(view.get(), find("backupPasswordField"), "Backup-Pa55word"));
        click(QStringLiteral("backupPasswordCancel"));
        // Cancelling gives no value at all, which the caller can tell apart from an empty
        // password.
        EXPECT_EQ(runSync(std::move(password)), std::nullopt);
    }
}

TEST_P(SecurityWindow, ALiveLanguageSwitchMatchesAFreshStart)
{
    SecurityRig rig;
    rig.h.signInToAuthorized();
    // Opens the sheet and the dialog, collects the texts on screen and closes both. With true it
    // opens in English and switches while they are open; with false it opens in the target
    // language from the start.
    const auto texts = [&](bool switchLive) {
        AppearanceSettings::instance().publishLocale(
            normalizeAppLanguage(switchLive ? QStringLiteral("en") : language));
        AccountSecurityState state;
        state.telegramLinked = true;
        state.email = QString("a@b.com");
        auto sheet = showAccountSecuritySheet(*host, rig.h.controller, rig.controller, {});
        // The unavailable method fails its confirmation with a text of the table.
        auto dialog = showReauthSheet(ReauthSheetServices{&rig.h.controller, host}, AccountSecurityState{});
        EXPECT_TRUE(runSync(eventually([&] { return find("reauthSheet") != nullptr; })));
        auto *reauth = qobject_cast<ReauthSheetState *>(find("reauthSheet")->property("sheet").value<QObject *>());
        runSync(reauth->confirm());
        EXPECT_TRUE(layoutSettles(view.get()));
        if (switchLive)
            AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        const auto read = [&] { return shownTexts(find("accountSecuritySheet")) + shownTexts(find("reauthSheet")); };
        // Waits for the texts to stop changing, as a read too soon could mix both languages.
        EXPECT_TRUE(holdsStill(view.get(), read));
        const QStringList shown = read();
        // Clearing the host closes both at once: the dialog answers false just as it does for
        // Cancel, and both tasks can then be awaited.
        host->clearToRoot();
        EXPECT_FALSE(runSync(std::move(dialog)));
        runSync(std::move(sheet));
        drainEvents();
        return shown;
    };
    const QStringList switched = texts(true);
    const QStringList fresh = texts(false);
    // Guards the comparison: without it two runs that both lost the error text would count as
    // equal.
    EXPECT_TRUE(fresh.join(u'\n').contains(security_texts::couldNotConfirm.current()));
    EXPECT_EQ(switched.join(u'\n').toStdString(), fresh.join(u'\n').toStdString());
}

// The five tests above run once per language, twenty runs in all; ar is the right-to-left one that
// the mirrored checks need.
INSTANTIATE_TEST_SUITE_P(Languages, SecurityWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test
