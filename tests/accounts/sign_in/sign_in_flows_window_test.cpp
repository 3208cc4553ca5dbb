// The sign-in flows in a real window under Xvfb: the Telegram sheet, the
// device-limit dialog, the backup password dialog and the recovery phrase
// panels, in the languages of the acceptance list; screenshots go to
// build/artifacts/.

#include "accounts/sign_in_flows_rig.h"
#include "common/shown_texts.h"
#include "common/qt_printers.h"
#include "common/accessibility_walk.h"
#include "common/focus_checks.h"
#include "common/language_window.h"

#include "accounts/sign_in/auth_gate_flows.h"
#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/device_limit/device_limit_texts.h"
#include "accounts/accounts_routes.h"
#include "accounts/telegram/telegram_texts.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// A statically linked QML plugin has to be named in the executable, or its types are left
// unregistered and the QML imports of the test window fail to load.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_AccountsPlugin)

namespace tavin::test {
namespace {

using namespace telegram_texts;

// Stands in for the native file choosers, so an export gets its path at once and no dialog of the
// desktop opens during a test.
class ScriptedDialogs : public BackupFileDialogs {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override { co_return savePath; }
    QCoro::Task<std::optional<QString>> pickBackupFile(QString, QString, QStringList) override
    {
        // No file is ever picked. The import step below gets as far as the password dialog and
        // dismisses it there, so it needs no file.
        co_return std::nullopt;
    }
    // Read when the export asks for a path, so a test sets it before it starts the export; left
    // unset, the chooser answers nullopt.
    std::optional<QString> savePath;
};

// Shared ground of the suites here. A test scripts the answers of a SessionHarness, opens a sheet,
// dialog or gate on this window's host, then drives it with real mouse and key events and reads
// items back by name. Sheets and dialogs run as coroutines whose result stays empty until they
// close, so a test waits on that result before its locals go out of scope.
class FlowsWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper only leaves that helper. The macro carries it on to
        // SetUp, so no test body runs without a window.
        ASSERT_NO_FATAL_FAILURE(openWindow(QStringLiteral(TAVIN_ACCOUNTS_TEST_QML "/FlowsWindow.qml")));
        registerAccountsRoutes();
    }

    // Waits for the layout, saves the picture, then checks that no text is cut. The assertion on
    // saving leaves only this helper: after a failed save the cut check is skipped while the
    // calling test goes on.
    void shot(const QString &name)
    {
        // Animations (spinners, colour changes) settle.
        EXPECT_TRUE(layoutSettles(view.get())) << name.toStdString();
        // Saving an image does not create directories. mkpath makes the missing parents too and
        // succeeds when the path is already there.
        QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
        // The language keeps the parameterised runs from overwriting each other: "recovery_typed"
        // in Arabic becomes "recovery_typed_ar.png" when the suffix variable is unset.
        const QString file = QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + "_" + language
            + qEnvironmentVariable("TAVIN_SHOT_SUFFIX") + ".png";
        ASSERT_TRUE(view->grabWindow().save(file));
        expectNothingCut(view->rootObject(), name + "_" + language);
    }

    // Null when no item has the name. Most callers use the result at once, so call it only for
    // items known to be present, or wait for them first. Where two items share a name, search from
    // a nearer parent, as the typing test does with its grid.
    QQuickItem *find(const char *name) const { return findItem(view->rootObject(), QString::fromLatin1(name)); }
    // The keys go to the window, which hands them to the item with active focus, so the target
    // field has to be focused before the first character.
    void typeText(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(view.get(), *c);
    }
    // The middle is taken in the item's own coordinates and then mapped, so it holds however
    // deeply the item is nested: a 100 by 40 item maps its point (50, 20).
    QPointF centre(QQuickItem *item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    void click(QQuickItem *item) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre(item).toPoint()); }
    // The start of the reading direction is on the right in Arabic.
    bool nearReadingStart(QQuickItem *item) const
    {
        const qreal x = centre(item).x();
        // A centre at x = 40 is at the start in English, Russian and Chinese, while Arabic needs
        // one beyond 265. Exactly 265 counts as the start in neither direction.
        return language == "ar" ? x > 265 : x < 265;
    }

    // The Telegram sheet on this window's host; it polls only when the test asks.
    TelegramSheetServices sheetServices(SessionHarness &h) const
    {
        // The services hold plain pointers into the harness and the host, so the harness has to
        // outlive the sheet. Tests declare it first, which destroys it last.
        TelegramSheetServices services;
        services.session = &h.controller;
        services.ui = host;
        services.clock = &h.clock;
        // With an hour between timed polls, a second poll within a test comes from the test's own
        // click, which makes the count of polls exact.
        services.pollPeriod = std::chrono::hours(1);
        services.openUrl = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        return services;
    }
    // A gate over the session on this window's host, under the test binding.
    std::unique_ptr<AuthGateState> startGate(SessionHarness &h) const
    {
        // The gate keeps a pointer to the harness's controller, so the harness has to outlive the
        // returned gate. It comes back started but not settled: callers wait for view() to reach
        // the page they need.
        AuthGateServices services;
        services.session = &h.controller;
        services.ui = host;
        services.testBinding = [] { return true; };
        auto gate = std::make_unique<AuthGateState>(std::move(services));
        gate->start();
        return gate;
    }
    TelegramSignInSheetState *shownSheet() const
    {
        QQuickItem *page = find("telegramSignInSheet");
        // The page exposes its state object as a property. The cast gives null for a missing or
        // different object, and the pointer is good only while the page is open.
        return page ? qobject_cast<TelegramSignInSheetState *>(page->property("sheet").value<QObject *>()) : nullptr;
    }
};

// Each suite name gets its own list of languages at its INSTANTIATE line, so the classes differ in
// name alone.
class TelegramSheetWindow : public FlowsWindow {};
class RecoveryWindow : public FlowsWindow {};
class SignOutWindow : public FlowsWindow {};

// Queued answers are used up in order and the fallback serves the calls after them. The first poll
// therefore reads pending, and the one made by the check button reads expired.
TEST_P(TelegramSheetWindow, WaitingWithItsExpiryThenExpired)
{
    SheetRig rig;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    rig.h.server.enqueue(paths::getChallenge,
                         ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    usermanager::GetTelegramAuthChallengeResponse expired =
        polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED);
    // An expiry five seconds before the test's present makes the sheet show the text for a past
    // expiry instead of a remaining time.
    expired.set_expires_at_unix(kNowSeconds - 5);
    rig.h.server.setFallback(paths::getChallenge, ScriptedAnswer::reply(expired));
    std::optional<bool> result;
    // Starts the sheet and returns while it is open. `result` is written when it closes, so it has
    // to stay alive until then.
    runSheet(&result, sheetServices(rig.h), {});
    ASSERT_EQ(host->routeCount(), 1);
    TelegramSignInSheetState *sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    // The count alone could be reached while the answer is still being handled. Waiting for
    // polling() to end as well means the sheet has taken in the pending state.
    ASSERT_TRUE(waitUntil([&] { return rig.polls() == 1 && !sheet->polling(); }, 5000));
    runSync(sheet->openTelegram());
    EXPECT_EQ(find("telegramExpiryValue")->property("text").toString(), sheet->expiryText());
    EXPECT_TRUE(find("telegramInfoLine")->isVisible());
    EXPECT_FALSE(find("telegramErrorLine")->isVisible());
    EXPECT_TRUE(nearReadingStart(find("telegramSheetCloseButton")));
    shot(QStringLiteral("telegram_sheet_waiting"));

    click(find("telegramCheckStatusButton"));
    ASSERT_TRUE(waitUntil([&] { return sheet->badgeIsError(); }, 5000));
    EXPECT_TRUE(find("telegramErrorLine")->isVisible());
    EXPECT_FALSE(find("telegramInfoLine")->isVisible());
    EXPECT_EQ(find("telegramStatusBadgeText")->property("text").toString(), tgBadgeExpired.current());
    EXPECT_EQ(find("telegramExpiryValue")->property("text").toString(), tgExpiryPast.current());
    shot(QStringLiteral("telegram_sheet_expired"));

    // The close button dismisses the page; an expired challenge is not cancelled.
    click(find("telegramSheetCloseButton"));
    // The click only starts the closing; the coroutine delivers its result through the event loop.
    // False means the sheet ended without a sign-in.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
    EXPECT_EQ(host->routeCount(), 0);
}

// A challenge that could not be created: nothing to open in Telegram, while
// "New request" tries again and, once it succeeds, the big button wakes.
TEST_P(TelegramSheetWindow, AFailedCreateLeavesOnlyNewRequest)
{
    // Two creates are queued, a refusal and then a success, so opening the sheet takes the first
    // and the click on "New request" takes the second.
    SheetRig rig;
    usermanager::CreateTelegramAuthChallengeResponse refused;
    refused.set_success(false);
    refused.set_error_code("telegram_challenge_invalid");
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(refused));
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    // Expired at its first poll: closing the sheet then cancels nothing.
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED)));
    std::optional<bool> result;
    runSheet(&result, sheetServices(rig.h), {});
    ASSERT_EQ(host->routeCount(), 1);
    TelegramSignInSheetState *sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !sheet->starting(); }, 5000));
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_FALSE(find("telegram_sign_in_button")->isEnabled());
    EXPECT_TRUE(find("telegramNewRequestButton")->isEnabled());
    EXPECT_TRUE(find("telegramErrorLine")->isVisible());
    shot(QStringLiteral("telegram_sheet_create_failed"));

    click(find("telegramNewRequestButton"));
    // hasChallenge() turns true with the create, before the first poll has answered. Waiting for
    // the error badge too makes sure the challenge has expired before the close; a live one would
    // call for a cancel, and no answer is scripted for that.
    ASSERT_TRUE(waitUntil([&] { return sheet->hasChallenge() && sheet->badgeIsError(); }, 5000));
    EXPECT_TRUE(find("telegram_sign_in_button")->isEnabled());
    click(find("telegramSheetCloseButton"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Languages, TelegramSheetWindow, ::testing::Values("en", "ru", "zh", "ar"));

// Builds the server's refusal of a sign-in with three other devices, one of them without a name
// and one without a platform, so the rows also cover missing data. The ids join both parts:
// "d-Work laptoplinux", "d-android" and "d-Kitchen tablet".
usermanager::AuthenticateResponse refusal(int effectiveLimit = 3)
{
    usermanager::AuthenticateResponse refused;
    refused.set_error_code("device_limit_exceeded");
    refused.set_device_limit_ticket("ticket-1");
    auto *limit = refused.mutable_device_limit_state();
    limit->set_effective_limit(effectiveLimit);
    const std::pair<const char *, const char *> devices[] = {
        {"Work laptop", "linux"}, {"", "android"}, {"Kitchen tablet", ""}};
    for (const auto &[name, platform] : devices) {
        auto *device = limit->add_devices();
        device->set_device_id(std::string("d-") + name + platform);
        device->set_device_name(name);
        device->set_platform(platform);
    }
    // The fourth entry is the current device. The dialog leaves it out, which is why the tests
    // expect three rows.
    limit->add_devices()->set_current(true);
    return refused;
}

// Callers drop the returned task: a QCoro task runs at once up to its first suspension and carries
// on without its handle. `pending` is taken by value so that it lives in the coroutine's frame,
// while `out`, `session` and `ui` have to outlive the dialog.
QCoro::Task<> runDialog(std::optional<bool> *out, SessionController *session, UiHost *ui, PendingDeviceLimit pending)
{
    *out = co_await showDeviceLimitDialog(*session, ui, std::move(pending));
}

class DeviceLimitWindow : public FlowsWindow {
protected:
    // Opens the dialog over the refusal of a password sign-in, its answer
    // landing in `result`; the dialog's state.
    DeviceLimitDialogState *openDialog(SessionHarness &h, std::optional<bool> *result, int effectiveLimit = 3)
    {
        const usermanager::AuthenticateResponse refused = refusal(effectiveLimit);
        // The refusal must be captured first, since the line that opens the dialog dereferences
        // the pending limit. When nothing is captured the result is null, and the tests stop on
        // that.
        if (!h.controller.capturePendingDeviceLimit("login_password", "neo", AuthGateStatus::unauthenticated, false,
                                                    refused))
            return nullptr;
        runDialog(result, &h.controller, host, *h.controller.pendingDeviceLimit());
        QQuickItem *dialogItem = find("deviceLimitDialog");
        return dialogItem ? qobject_cast<DeviceLimitDialogState *>(dialogItem->property("dialog").value<QObject *>())
                          : nullptr;
    }
};

// One dialog goes through the whole path: no choice, a chosen row, a failed request, a held
// request and Cancel. Each stage relies on the state left by the one before.
TEST_P(DeviceLimitWindow, RowsThenErrorThenTheBusyRing)
{
    SessionHarness h(signedOutStore());
    const usermanager::AuthenticateResponse refused = refusal();
    std::optional<bool> result;
    DeviceLimitDialogState *dialog = openDialog(h, &result);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host->routeCount(), 1);
    EXPECT_EQ(dialog->devices().size(), 3);
    EXPECT_FALSE(find("deviceLimitConfirm")->isEnabled());
    click(find("deviceRow_1"));
    // The second row is the device without a name, so its id is "d-" followed directly by
    // "android".
    EXPECT_EQ(dialog->selectedId(), QString("d-android"));
    EXPECT_TRUE(find("deviceLimitConfirm")->isEnabled());
    // A tap outside does not close it.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(host->routeCount(), 1);
    shot(QStringLiteral("device_limit_rows"));

    // The first attempt fails in transport. The dialog stays open with the row still chosen, so
    // Confirm can be clicked again below.
    h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    click(find("deviceLimitConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }, 5000));
    EXPECT_TRUE(find("deviceLimitError")->isVisible());
    shot(QStringLiteral("device_limit_error"));

    // The held answer freezes the dialog in its busy state for as long as the checks and the
    // screenshot need, without depending on timing.
    auto hold = std::make_shared<Hold>();
    h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::reply(refused).heldBy(hold));
    click(find("deviceLimitConfirm"));
    // Two calls in all: the failed attempt above and this one.
    ASSERT_TRUE(waitUntil([&] { return h.calls(paths::resolveDeviceLimit) == 2; }, 5000));
    EXPECT_TRUE(find("deviceLimitBusyRing")->isVisible());
    EXPECT_FALSE(find("deviceLimitCancel")->isEnabled());
    shot(QStringLiteral("device_limit_busy"));
    hold->release();
    // The released answer is another refusal, so the dialog stays open. Cancel is disabled while
    // busy, and a click before this wait ends would be lost.
    ASSERT_TRUE(waitUntil([&] { return !dialog->busy(); }, 5000));

    click(find("deviceLimitCancel"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    EXPECT_FALSE(*result);
}

// The dialog as an assistive tool reads it, in every language: each row a
// radio button named by its device, chosen by a Press and checked once
// chosen; Confirm disabled until then, and Cancel disabled while the choice
// is sent.
class DeviceLimitWalk : public DeviceLimitWindow {};

TEST_P(DeviceLimitWalk, AnAssistiveToolReadsTheRowsAndTheButtonsStates)
{
    SessionHarness h(signedOutStore());
    const usermanager::AuthenticateResponse refused = refusal();
    std::optional<bool> result;
    DeviceLimitDialogState *dialog = openDialog(h, &result);
    ASSERT_NE(dialog, nullptr);
    QQuickItem *dialogItem = find("deviceLimitDialog");
    // A list of nodes is a snapshot of one moment, so the test takes a new one after each change
    // instead of reading this one again.
    const auto before = accessibleNodes(dialogItem);
    EXPECT_TRUE(accessibleTreeSound(before, "device limit " + language));
    EXPECT_TRUE(reportsDisabled(before, "deviceLimitConfirm"));
    const AccessibleNode *row = nodeOf(before, "deviceRow_0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role, QAccessible::RadioButton);
    EXPECT_EQ(row->name, dialog->devices().value(0).toMap().value("title").toString());
    EXPECT_FALSE(row->state.checked);

    // A tool's Press on a row chooses it, as a click does.
    QAccessibleInterface *rowNode = QAccessible::queryAccessibleInterface(find("deviceRow_0"));
    ASSERT_NE(rowNode, nullptr);
    QAccessibleActionInterface *actions = rowNode->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The action is looked up in the advertised list first, because a tool can only offer its user
    // what the row announces.
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << actions->actionNames().join(',').toStdString();
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(dialog->selectedId(), dialog->devices().value(0).toMap().value("deviceId").toString());
    const auto chosen = accessibleNodes(dialogItem);
    EXPECT_TRUE(nodeOf(chosen, "deviceRow_0")->state.checked);
    // The last argument turns the check round: Confirm must no longer be reported as disabled.
    EXPECT_TRUE(reportsDisabled(chosen, "deviceLimitConfirm", false));
    // Choosing the second row has to uncheck the first, as radio buttons do. The click after it
    // restores the first row for the request below.
    click(find("deviceRow_1"));
    EXPECT_FALSE(nodeOf(accessibleNodes(dialogItem), "deviceRow_0")->state.checked);
    click(find("deviceRow_0"));

    auto hold = std::make_shared<Hold>();
    h.server.enqueue(paths::resolveDeviceLimit, ScriptedAnswer::reply(refused).heldBy(hold));
    click(find("deviceLimitConfirm"));
    ASSERT_TRUE(waitUntil([&] { return h.calls(paths::resolveDeviceLimit) == 1; }, 5000));
    // Read while the answer is held, so it shows the sending state: neither Cancel nor another row
    // may be offered now.
    const auto busy = accessibleNodes(dialogItem);
    EXPECT_TRUE(reportsDisabled(busy, "deviceLimitCancel"));
    EXPECT_TRUE(reportsDisabled(busy, "deviceRow_1"));
    hold->release();
    ASSERT_TRUE(waitUntil([&] { return !dialog->busy(); }, 5000));
    click(find("deviceLimitCancel"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
}

// The rows are a choice: Up and Down move to the device before and after,
// Home and End to the first and the last, the focus staying at either end;
// moving chooses nothing.
TEST_P(DeviceLimitWalk, ArrowsHomeAndEndMoveBetweenTheRows)
{
    SessionHarness h(signedOutStore());
    std::optional<bool> result;
    DeviceLimitDialogState *dialog = openDialog(h, &result);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->devices().size(), 3);
    // The temporary string lives until find() returns, and find() copies the characters into a
    // QString, so the pointer does not outlast its text.
    const auto rowAt = [&](int index) { return find(("deviceRow_" + std::to_string(index)).c_str()); };
    // Each entry gives the row that has the focus, the key, and the row that must have it
    // afterwards. {2, Key_Down, 2} checks that the last row does not wrap round to the first.
    EXPECT_TRUE(rowKeysMove(view.get(), rowAt,
                            {{0, Qt::Key_Down, 1},
                             {1, Qt::Key_Down, 2},
                             {2, Qt::Key_Down, 2},
                             {2, Qt::Key_Up, 1},
                             {0, Qt::Key_Up, 0},
                             {0, Qt::Key_End, 2},
                             {2, Qt::Key_Home, 0}}));
    EXPECT_TRUE(dialog->selectedId().isEmpty());
    click(find("deviceLimitCancel"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceLimitWalk, ::testing::Values("en", "ru", "zh", "ar"));

// The dialog's body, rows and buttons follow a live switch as a fresh start reads them.
TEST_P(DeviceLimitWindow, ALiveLanguageSwitchReadsAsAFreshStart)
{
    // English would switch to itself, and the comparison would show nothing.
    if (language == "en")
        GTEST_SKIP() << "switches from English";
    SessionHarness h(signedOutStore());
    const usermanager::AuthenticateResponse refused = refusal();
    // Opens the dialog and returns its texts in the tested language, reached in one of two ways:
    // opened in English and switched while shown, or opened in that language from the start.
    const auto texts = [&](bool switchLive) {
        AppearanceSettings::instance().publishLocale(
            normalizeAppLanguage(switchLive ? QStringLiteral("en") : language));
        EXPECT_TRUE(h.controller.capturePendingDeviceLimit("login_password", "neo", AuthGateStatus::unauthenticated,
                                                           false, refused));
        std::optional<bool> result;
        runDialog(&result, &h.controller, host, *h.controller.pendingDeviceLimit());
        // The English dialog is laid out completely before the switch, so the texts really change
        // on screen instead of being built in the new language.
        EXPECT_TRUE(layoutSettles(view.get()));
        if (switchLive)
            AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        const QStringList shown = settledShownTexts(find("deviceLimitDialog"));
        click(find("deviceLimitCancel"));
        // `result` is local to this call and the dialog's coroutine writes to it, so the dialog
        // has to finish before the lambda returns.
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
        return shown;
    };
    const QStringList switched = texts(true);
    const QStringList fresh = texts(false);
    // Two empty lists would compare equal, so an unread dialog would pass without this check.
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_EQ(switched.join(u'\n').toStdString(), fresh.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceLimitWindow, ::testing::Values("en", "ar"));

// The body counts the account's devices in the forms of the language (one
// and two are the usual limits); Chinese has one form.
class DeviceLimitCount : public DeviceLimitWindow {};

TEST_P(DeviceLimitCount, TheBodyTakesTheFormOfItsNumber)
{
    // The three numbers fall into different plural forms: one, few and many in Russian, and one,
    // two and few in Arabic. English separates 1 from the rest.
    for (const int limit : {1, 2, 5}) {
        SCOPED_TRACE(limit);
        SessionHarness h(signedOutStore());
        std::optional<bool> result;
        DeviceLimitDialogState *dialog = openDialog(h, &result, limit);
        ASSERT_NE(dialog, nullptr);
        // The number in the body is the limit, not the count of rows: the dialog lists the same
        // three devices for 1, 2 and 5.
        EXPECT_EQ(dialog->bodyText(), deviceLimitBodyText(currentAppLocalizations(), limit));
        EXPECT_EQ(find("deviceLimitBody")->property("text").toString(), dialog->bodyText());
        // The pointer off the rows, so none shows as hovered.
        QTest::mouseMove(view.get(), QPoint(6, 6));
        shot(QStringLiteral("device_limit_count_%1").arg(limit));
        click(find("deviceLimitCancel"));
        // Each round has its own harness and result, so the dialog must be closed before they are
        // destroyed and before the next one opens under the same item name.
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 3000));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceLimitCount, ::testing::Values("en", "ru", "ar"));

TEST_P(RecoveryWindow, PanelsAndThePasswordDialogs)
{
    QTemporaryDir dir;
    SessionHarness h(signedOutStore());
    // The gate keeps a pointer to these dialogs, so they are declared before it and destroyed
    // after it.
    ScriptedDialogs dialogs;
    dialogs.savePath = dir.filePath("tavin-vpn-recovery.tavinbak");
    AuthGateServices services;
    services.session = &h.controller;
    services.ui = host;
    services.testBinding = [] { return true; };
    services.flows.backupDialogs = &dialogs;
    AuthGateState gate(std::move(services));
    gate.start();
    ASSERT_TRUE(waitUntil([&] { return gate.view() == AuthGateState::View::SignIn; }, 5000));
    // The gate lives on the stack. Without this the QML engine could take ownership of an object
    // handed to it and delete it during garbage collection.
    QQmlEngine::setObjectOwnership(&gate, QQmlEngine::CppOwnership);
    view->rootObject()->setProperty("gateState", QVariant::fromValue<QObject *>(&gate));
    view->rootObject()->setProperty("registering", true);
    gate.form().applyRecoveryPhrase(
        QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access accident"));

    // Export: the password dialog, whose button waits for 8 characters.
    gate.form().exportRecoveryBackupAction();
    ASSERT_TRUE(waitUntil([&] { return find("backupPasswordDialog") != nullptr; }, 3000));
    QQuickItem *field = find("backupPasswordField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }, 3000));
    // Nine characters typed, but seven once the leading blanks are trimmed, so the button stays
    // disabled and Return must leave the dialog open.
    typeText("  1234567");
    EXPECT_FALSE(find("backupPasswordConfirm")->isEnabled());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(host->routeCount(), 1);
    // Exactly eight after trimming is enough.
    typeText("8");
    EXPECT_TRUE(find("backupPasswordConfirm")->isEnabled());
    shot(QStringLiteral("backup_password_export"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return gate.form().savedBackupPath().has_value(); }, 10000));
    EXPECT_EQ(host->routeCount(), 0);
    EXPECT_TRUE(gate.form().phraseSaved());
    // Enter confirmed with the trimmed text.
    QFile saved(*gate.form().savedBackupPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Decrypting with the eight characters alone shows that the blanks were removed before
    // encryption; a password that kept them would not open the backup.
    EXPECT_EQ(decryptRecoveryBackup(QStringLiteral("12345678"), QString::fromUtf8(saved.readAll())),
              gate.form().collectRecoveryPhrase());
    // The message about the saved file has to go first, or it would be in the picture and still
    // count at the later check that no message is shown.
    ASSERT_TRUE(waitUntil([&] { return !host->snackVisible(); }, 6000));
    EXPECT_TRUE(find("seedSavedPath")->isVisible());
    EXPECT_EQ(find("seedRegisterGrid")->property("columns").toInt(), 3);
    shot(QStringLiteral("recovery_register"));

    // Sign-in: some cells typed, then the import's password dialog, closed by a tap outside.
    view->rootObject()->setProperty("registering", false);
    gate.form().applyRecoveryPhrase(QStringLiteral("zoo"));
    // The index starts at 0 while the item names start at 1: seven words spread from index 0 put
    // "ability" at index 1, which is seed_word_2.
    gate.form().recoveryWordChanged(0, QStringLiteral("abandon ability able about above absent absorb"));
    EXPECT_EQ(find("seed_word_2")->property("text").toString(), QString("ability"));
    shot(QStringLiteral("recovery_signin"));
    gate.form().importRecoveryBackupAction();
    ASSERT_TRUE(waitUntil([&] { return find("backupPasswordDialog") != nullptr; }, 3000));
    typeText("secret-password");
    shot(QStringLiteral("backup_password_import"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 3000));
    // The closed dialog resumes the waiting import. Its remaining steps run here, so the checks
    // below see how it ended: a cancelled import is not busy and says nothing.
    drainEvents();
    EXPECT_FALSE(gate.form().busy());
    EXPECT_FALSE(host->snackVisible());

    // Below 360 px the grid has two columns.
    view->rootObject()->setProperty("panelWidth", 340);
    EXPECT_TRUE(waitUntil([&] { return find("seedSignInGrid")->property("columns").toInt() == 2; }, 15000));
    if (language == "en")
        shot(QStringLiteral("recovery_signin_narrow"));
    // The window outlives the gate, so it is detached before the gate is destroyed and no QML
    // binding reads from it afterwards.
    view->rootObject()->setProperty("gateState", QVariant::fromValue<QObject *>(nullptr));
}

// Typed with real key events: Space and Tab end a word and the cursor follows
// into the next cell; a pasted phrase still spreads from its cell on.
TEST_P(RecoveryWindow, TypingTheKeyWordByWordFillsCellAfterCell)
{
    SessionHarness h(signedOutStore());
    auto owned = startGate(h);
    AuthGateState &gate = *owned;
    ASSERT_TRUE(waitUntil([&] { return gate.view() == AuthGateState::View::SignIn; }, 5000));
    QQmlEngine::setObjectOwnership(&gate, QQmlEngine::CppOwnership);
    view->rootObject()->setProperty("gateState", QVariant::fromValue<QObject *>(&gate));
    view->rootObject()->setProperty("registering", false);
    // Starts with empty cells, so each word found later comes from the keys typed here.
    gate.form().applyRecoveryPhrase(QString());
    // The sign-in grid's own cells (the registration grid has cells of the same names).
    QQuickItem *grid = find("seedSignInGrid");
    ASSERT_NE(grid, nullptr);
    auto cell = [&](int n) { return findItem(grid, QStringLiteral("seed_word_%1").arg(n)); };
    auto cellText = [&](int n) { return cell(n)->property("text").toString(); };

    ASSERT_NE(cell(1), nullptr);
    click(cell(1));
    ASSERT_TRUE(waitUntil([&] { return cell(1)->hasActiveFocus(); }, 3000));
    // The first blank after "banana" moves on to cell 3. The second finds that cell empty and
    // neither moves nor leaves a character, so "cherry" lands in cell 3 and not in 4.
    typeText("apple banana  cherry");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    typeText("date ");
    EXPECT_EQ(cellText(1), QString("apple"));
    EXPECT_EQ(cellText(2), QString("banana"));
    EXPECT_EQ(cellText(3), QString("cherry"));
    EXPECT_EQ(cellText(4), QString("date"));
    EXPECT_EQ(cellText(5), QString());
    EXPECT_TRUE(cell(5)->hasActiveFocus());
    EXPECT_EQ(gate.form().collectRecoveryPhrase(), QString("apple banana cherry date"));
    // Back to a filled cell: the cursor lands after its word, a blank moves on again.
    QTest::keyClick(view.get(), Qt::Key_Backtab);
    EXPECT_TRUE(cell(4)->hasActiveFocus());
    // The added letter shows where the cursor is: "dates" needs it after the word, while a cursor
    // at the start would give "sdate".
    typeText("s ");
    EXPECT_EQ(cellText(4), QString("dates"));
    EXPECT_TRUE(cell(5)->hasActiveFocus());
    shot(QStringLiteral("recovery_typed"));

    // A paste into cell 10 spreads over 10 to 12; the rest is dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("one two three four"));
    click(cell(10));
    ASSERT_TRUE(waitUntil([&] { return cell(10)->hasActiveFocus(); }, 3000));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    // From cell 10 there is room for three words, so "four" has nowhere to go.
    EXPECT_EQ(cellText(10), QString("one"));
    EXPECT_EQ(cellText(11), QString("two"));
    EXPECT_EQ(cellText(12), QString("three"));
    // The last cell keeps its focus: Space adds nothing there.
    click(cell(12));
    typeText(" ");
    EXPECT_TRUE(cell(12)->hasActiveFocus());
    EXPECT_EQ(cellText(12), QString("three"));
    // Cells 5 to 9 are empty and are skipped, so the phrase has single blanks between its seven
    // words and no gap in the middle.
    EXPECT_EQ(gate.form().collectRecoveryPhrase(), QString("apple banana cherry dates one two three"));
    view->rootObject()->setProperty("gateState", QVariant::fromValue<QObject *>(nullptr));
}

// The backend ends the session under two open pages: both close, and the
// window shows the gate again with nothing above it.
TEST_P(SignOutWindow, AForcedSignOutClosesEveryRouteAboveTheGate)
{
    // Unlike the other tests, this harness does not start from a signed-out store, so with the
    // scripted snapshot and plans the gate reaches its main view.
    SessionHarness h;
    h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    auto gate = startGate(h);
    ASSERT_TRUE(waitUntil([&] { return gate->view() == AuthGateState::View::Main; }, 5000));

    // A Telegram sheet (its challenge expired, so its close cancels nothing) and a dialog above it.
    h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    h.server.setFallback(paths::getChallenge,
                         ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_EXPIRED)));
    std::optional<bool> sheetResult;
    runSheet(&sheetResult, sheetServices(h), {});
    // The page is looked up again at each try because it may not be open yet; the left side guards
    // the call on the right.
    ASSERT_TRUE(waitUntil([&] { return shownSheet() && shownSheet()->badgeIsError(); }, 5000));
    const QVariantMap forImport{{QStringLiteral("forImport"), true}};
    RouteHandle dialog = host->open(accounts_routes::backupPassword, forImport, RouteOptions::dialog(true));
    ASSERT_EQ(host->routeCount(), 2);

    // A queued answer goes before the fallback, so just the next snapshot is refused as
    // unauthenticated, and that ends the session.
    h.server.enqueue(paths::snapshot,
                     ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "refresh token replay detected"));
    runSync(h.controller.refreshInBackground());
    ASSERT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    // The session's end closes the sheet, not a click, yet its coroutine still has to finish and
    // report that nobody signed in.
    ASSERT_TRUE(waitUntil([&] { return sheetResult.has_value(); }, 3000));
    EXPECT_FALSE(*sheetResult);
    EXPECT_EQ(host->routeCount(), 0);
    // An empty handle stands for the window's own page: it is on top exactly because no route is
    // left, while the closed dialog's handle no longer is.
    EXPECT_TRUE(host->isTopRoute(RouteHandle()));
    EXPECT_FALSE(host->isTopRoute(dialog));
    EXPECT_EQ(gate->view(), AuthGateState::View::SignIn);
}

INSTANTIATE_TEST_SUITE_P(Languages, SignOutWindow, ::testing::Values("en"));

INSTANTIATE_TEST_SUITE_P(Languages, RecoveryWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test
