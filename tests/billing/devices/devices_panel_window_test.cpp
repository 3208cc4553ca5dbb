// The devices panel inside the settings screen, in a real window under Xvfb
// with the window's host, the routes of the application and the TLS test
// server, in English, Russian, Chinese and Arabic: its looks (a seat price,
// the trial, no state, a seat in grace, a canceled seat), a seat bought
// without funds, a held cancel and a refused removal. Shots go to
// build/artifacts/devices_*.
#include "billing/billing_harness.h"
#include "billing/devices/device_answers.h"

#include "billing/account/account_screen_state.h"
#include "billing/devices/devices_panel_state.h"
#include "billing/devices/devices_panel_texts.h"
#include "billing/payment_sheet/payment_sheet_state.h"

#include "accounts/session/session_rules.h"
#include "backend/client_version_policy.h"
#include "core/screen_services.h"
#include "frame/frame_routes.h"
#include "frame/settings_screen_state.h"
#include "common/accessibility_walk.h"
#include "common/language_window.h"
#include "common/qt_printers.h"
#include "common/settings_screen_fixtures.h"
#include "ui/ui_routes.h"

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>
#include <ctime>

// Puts chosen device states in front of the settings screen's devices panel and reads the result
// from the item tree. A test scripts an answer on the server, lets the controller load it, and
// then looks for items by object name, clicks them or counts calls. The fixture holds the harness,
// the host's services and the environment shared by these steps. An answer has to be queued before
// the load or click that asks for it.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

namespace tavin {
namespace {

using namespace tavin::test;
using namespace usermanager;

// Lists the same two devices whatever the counters say: used and allowed only fill the two
// numbers. limit("149", 3, 3) therefore reports three active devices over two rows. The phone has
// no name, so its row has only the platform to go by.
DeviceLimitState limit(const char *price, int used, int allowed)
{
    DeviceLimitState state;
    state.set_extra_seat_price_rub(price);
    state.set_active_device_count(used);
    state.set_effective_limit(allowed);
    AccountDeviceInfo *laptop = state.add_devices();
    laptop->set_device_id("d-1");
    laptop->set_device_name("Work laptop");
    laptop->set_platform("Linux");
    laptop->set_current(true);
    AccountDeviceInfo *phone = state.add_devices();
    phone->set_device_id("d-2");
    phone->set_platform("Android");
    return state;
}

// The returned seat belongs to the state, so it must not outlive it. It starts as a renewing seat,
// neither canceled nor in grace; callers change single fields through the pointer before they hand
// the state to holdState.
ExtraDeviceSeatInfo *seatOf(DeviceLimitState &state, const char *id)
{
    ExtraDeviceSeatInfo *seat = state.add_extra_seats();
    seat->set_seat_id(id);
    seat->set_expires_at_unix(kFifthOfMarch);
    seat->set_renewal_enabled(true);
    return seat;
}

class DevicesWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        // The zone is set before any screen is built, so dates are worked out in UTC on every
        // machine. tzset makes the C library read the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        // The global setter gets a pointer to a fixture member, which is why TearDown sets it back
        // to null before the fixture is destroyed.
        setClientVersionPolicy(&policy);
        registerFrameRoutes();
        // The fallback is in place before sign-in, so a snapshot request from that point on has an
        // answer without one being queued for it.
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.session.signInToAuthorized();
        openWindow(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml"));
    }

    void TearDown() override
    {
        // The closed screens' last calls (a device reload, the account's
        // refresh) end against the server before it goes.
        if (host)
            host->clearToRoot();
        // qWait keeps the event loop running, which a plain sleep would not, so late replies can
        // still be delivered.
        QTest::qWait(500);
        LanguageWindow::TearDown();
        setClientVersionPolicy(nullptr);
        // The environment belongs to the whole process. Without this, tests that run later in the
        // same binary would inherit UTC.
        qunsetenv("TZ");
        tzset();
    }

    // Opens the settings screen scrolled to the panel; the panel's state.
    DevicesPanelState *openSettings()
    {
        host->open(ui_routes::settings);
        // Reset first, because the wait below ends as soon as the pointer is set. This function
        // returns a value and so cannot use ASSERT; callers check for null instead.
        panel = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (panel = find("devicesPanel")) != nullptr; }));
        if (!panel)
            return nullptr;
        QQuickItem *scroller = find("settingsScroller");
        const qreal maxY = scroller->property("contentHeight").toReal() - scroller->height();
        // Scrolls as far as the content allows. With content 1500 high, a view of 700 and the
        // panel at 900, the offset is 800. With content shorter than the view maxY is negative,
        // and the inner max keeps the upper bound at 0, since clamp needs its bounds in order.
        scroller->setProperty("contentY", std::clamp(panel->y(), 0.0, std::max(0.0, maxY)));
        return panel->property("panelState").value<DevicesPanelState *>();
    }

    // Cancels the seat with the server's answer held back; the hold.
    std::shared_ptr<Hold> holdACancel(const QString &seatId)
    {
        // Shared by the scripted answer and the test. Until the test calls release() the cancel
        // stays in flight, which makes the busy look steady enough to check.
        auto held = std::make_shared<Hold>();
        CancelExtraDeviceSeatResponse done;
        done.set_success(true);
        h.server().enqueue(kCancelSeat, ScriptedAnswer::reply(done).heldBy(held));
        click("extraSeatCancel_" + seatId);
        EXPECT_TRUE(reached(*held));
        return held;
    }

    // Queues the list first and then loads it to the end, so the controller has dealt with the
    // answer when this returns. It works before the screen is opened and also while it is open.
    void holdState(const DeviceLimitState &state)
    {
        h.server().enqueue(kDevices, listAnswer(state));
        runSync(h.controller().loadAccountDevices());
    }

    // False for a hidden item and for one that does not exist, so the panel may either hide a
    // control or not create it.
    bool shown(const QString &objectName)
    {
        QQuickItem *item = find(objectName);
        return item && item->isVisible();
    }

    QString textOf(const QString &objectName)
    {
        QQuickItem *item = find(objectName);
        return item ? item->property("text").toString() : QString();
    }

    // Walks the whole visual tree, because two open sheets carry the same object name and a single
    // lookup would not return both. An entry is null when the item's property holds no
    // PaymentSheetState, so callers check before use.
    QList<PaymentSheetState *> paymentSheets()
    {
        QList<PaymentSheetState *> sheets;
        // A std::function and not auto, because the lambda has to call itself by name.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("paymentSheet"))
                sheets << qobject_cast<PaymentSheetState *>(item->property("sheet").value<QObject *>());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view->contentItem());
        return sheets;
    }

    BillingHarness h;
    PermissiveClientVersionPolicy policy;
    MemorySettingsStores settings;
    QTemporaryDir configDir;
    QQuickItem *panel = nullptr;
    // The lambda reads host when it is called, not when the fixture is built, so it gets the
    // window's host. The services come after the harness and the stores they use, and are
    // therefore destroyed before them.
    ScopedScreenServices<SettingsScreenServices> settingsServices{[this] {
        SettingsScreenServices s = settingsServicesOver(host, settings);
        // The autostart entry is directed to the temporary directory, so switching it in the
        // screen does not touch the desktop of the user who runs the tests.
        s.makeAutostart = [dir = configDir.path()] {
            return std::make_shared<AutostartService>(
                AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), dir));
        };
        return s;
    }};
    SettingsSupportServices support{[this] { return host; }};
    ScopedScreenServices<DevicesPanelServices> devicesServices{[this] {
        return DevicesPanelServices{&h.controller(), &h.payments, host, {}};
    }};
    ScopedScreenServices<AccountScreenServices> accountServices{[this] {
        AccountScreenServices s{&h.controller(), &h.payments, host, {}, {}};
        // Ends at once, so a pause the account screen asks for costs the test no time.
        s.pause = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return s;
    }};
};

TEST_P(DevicesWindow, EachLookOfThePanelInTheSettingsScreen)
{
    DevicesPanelState *state = openSettings();
    ASSERT_NE(state, nullptr);
    // The first frame asks for the devices once; the empty answer keeps no state.
    ASSERT_TRUE(waitUntil([&] { return h.session.calls(kDevices) == 1; }));
    // Without a state the panel falls back to 0 used of 2 and still offers the add button.
    EXPECT_EQ(textOf("devicesCount"), "0/2");
    EXPECT_TRUE(shown("addDeviceSeatButton"));
    EXPECT_FALSE(shown("profile_devices_extra_seat_locked"));
    shot(QStringLiteral("devices_nostate_%1").arg(language));

    DeviceLimitState priced = limit("149", 1, 2);
    seatOf(priced, "seat-renews");
    holdState(priced);
    if (language == "en") {
        EXPECT_EQ(textOf("devicesIntro"), "2 devices are included. One extra seat for 31 days costs 149 ₽.");
    }
    EXPECT_TRUE(shown("extraSeatCancel_seat-renews"));
    // The current device has no Remove button, the other one has.
    EXPECT_FALSE(shown("deviceRemove_d-1"));
    EXPECT_TRUE(shown("deviceRemove_d-2"));
    // The count sits at the end of the reading direction.
    QQuickItem *count = find("devicesCount");
    // Takes the label's centre in scene coordinates, so the offsets of its parents count too. In
    // Arabic it must lie left of x = 265, in the other languages right of it.
    const qreal countX = count->mapToScene(QPointF(count->width() / 2, 0)).x();
    if (language == "ar")
        EXPECT_LT(countX, 265);
    else
        EXPECT_GT(countX, 265);
    shot(QStringLiteral("devices_price_%1").arg(language));

    // One of two devices is in use, as in the state before, so it is not the count that swaps the
    // add button for the locked note.
    holdState(limit("", 1, 2));
    EXPECT_FALSE(shown("addDeviceSeatButton"));
    EXPECT_TRUE(shown("profile_devices_extra_seat_locked"));
    shot(QStringLiteral("devices_trial_%1").arg(language));

    DeviceLimitState grace = limit("149", 3, 3);
    ExtraDeviceSeatInfo *late = seatOf(grace, "seat-grace");
    late->set_in_grace(true);
    // Three days of 86400 seconds after the expiry that seatOf has set.
    late->set_grace_expires_at_unix(kFifthOfMarch + 3 * 86400);
    grace.set_extra_seat_balance_attention_required(true);
    holdState(grace);
    EXPECT_TRUE(shown("devicesBalanceWarning"));
    shot(QStringLiteral("devices_grace_%1").arg(language));

    DeviceLimitState canceled = limit("149", 2, 3);
    seatOf(canceled, "seat-canceled")->set_canceled(true);
    holdState(canceled);
    // The new state does not carry the balance flag, so the warning left from the grace state has
    // to disappear.
    EXPECT_FALSE(shown("devicesBalanceWarning"));
    EXPECT_FALSE(shown("extraSeatCancel_seat-canceled"));
    shot(QStringLiteral("devices_canceled_%1").arg(language));
}

TEST_P(DevicesWindow, ASeatWithoutFundsOpensTheTopUpAboveTheSeatSheet)
{
    // Skips only the body: the window is still opened and closed for these two languages.
    if (language == "ru" || language == "zh")
        GTEST_SKIP() << "one left-to-right and one right-to-left run";
    holdState(limit("149", 2, 2));
    ASSERT_NE(openSettings(), nullptr);
    click("addDeviceSeatButton");
    ASSERT_TRUE(waitUntil([&] { return paymentSheets().size() == 1; }));
    PaymentSheetState *seat = paymentSheets().first();
    ASSERT_NE(seat, nullptr);
    EXPECT_TRUE(seat->isExtraSeatPurchase());
    // The price "149" from the state arrives in the sheet with two decimals.
    EXPECT_EQ(seat->amountField(), "149.00");

    // The call itself succeeds and the refusal is inside the response, with success left at its
    // default of false.
    PurchaseExtraDeviceSeatResponse poor;
    poor.set_insufficient_funds(true);
    poor.set_error_code("insufficient_funds");
    h.server().enqueue(kBuySeat, ScriptedAnswer::reply(poor));
    ASSERT_TRUE(waitUntil([&] { return shown("subscription_pay_balance"); }));
    click("subscription_pay_balance");

    // Settings, the seat sheet on its error step, the account page and its top-up sheet.
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 4 && paymentSheets().size() == 2; }, 8000));
    // The seat sheet stays open under the top-up with its error.
    EXPECT_EQ(seat->step(), PaymentSheetState::Step::error);
    EXPECT_NE(find("accountPage"), nullptr);
    const QList<PaymentSheetState *> sheets = paymentSheets();
    // Searches both sheets, so the check does not depend on the order in which the walk meets
    // them.
    const bool topUpShown = std::any_of(sheets.begin(), sheets.end(), [](PaymentSheetState *sheet) {
        return sheet && sheet->kind() == PaymentSheetState::Kind::topUp;
    });
    EXPECT_TRUE(topUpShown);
    // Opening the top-up must not send the purchase again.
    EXPECT_EQ(h.session.calls(kBuySeat), 1u);
    shot(QStringLiteral("devices_topup_over_seat_%1").arg(language));
}

TEST_P(DevicesWindow, AHeldCancelSpinsTheAddButtonAndARefusedRemovalSaysSo)
{
    if (language == "ru" || language == "zh")
        GTEST_SKIP() << "one left-to-right and one right-to-left run";
    DeviceLimitState state = limit("149", 2, 3);
    seatOf(state, "seat-1");
    holdState(state);
    DevicesPanelState *panelState = openSettings();
    ASSERT_NE(panelState, nullptr);

    const std::shared_ptr<Hold> held = holdACancel("seat-1");
    QQuickItem *add = find("addDeviceSeatButton");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(shown("addDeviceSeatButtonBusyRing"));
    // Both clicks land while the cancel is held and must do nothing. The checks after the release
    // prove it: still one cancel call and no payment sheet.
    click("extraSeatCancel_seat-1");
    click("addDeviceSeatButton");
    shot(QStringLiteral("devices_cancel_held_%1").arg(language));
    held->release();
    ASSERT_TRUE(waitUntil([&] { return !panelState->busy(); }));
    EXPECT_EQ(h.session.calls(kCancelSeat), 1u);
    EXPECT_TRUE(paymentSheets().isEmpty());
    EXPECT_TRUE(find("addDeviceSeatButton")->isEnabled());

    RemoveAccountDeviceResponse refused;
    refused.set_error_code("account_device_not_found");
    h.server().enqueue(kRemoveDevice, ScriptedAnswer::reply(refused));
    click("deviceRemove_d-2");
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }));
    // A refusal goes through the sign-in table; the failed-call text is only for a call that failed.
    if (language == "en") {
        EXPECT_EQ(host->snackText(), "Could not update devices. Try again.");
    }
    EXPECT_EQ(host->snackText(), signInErrorText(QStringLiteral("account_device_not_found"), QString()));
    // Makes sure the two texts differ in this language; otherwise the check above could not tell
    // which path was taken.
    EXPECT_NE(host->snackText(), devices_panel_texts::removeFailed.current());
    shot(QStringLiteral("devices_remove_refused_%1").arg(language));
}

// Each row's button names the row it acts on ("Remove Pixel 8") and says
// its platform; a held cancel reports the add button disabled and busy.
TEST_P(DevicesWindow, AnAssistiveToolTellsTheRowsButtonsApart)
{
    // The third device has the same platform as the phone, so the platform alone would not tell
    // their buttons apart.
    DeviceLimitState state = limit("149", 3, 4);
    AccountDeviceInfo *pixel = state.add_devices();
    pixel->set_device_id("d-3");
    pixel->set_device_name("Pixel 8");
    pixel->set_platform("Android");
    seatOf(state, "seat-1");
    // One day later than the first seat, so the two seats differ in their date as well.
    seatOf(state, "seat-2")->set_expires_at_unix(kFifthOfMarch + 86400);
    holdState(state);
    ASSERT_NE(openSettings(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("deviceRemove_d-3") && shown("extraSeatCancel_seat-2"); }));

    const auto nodes = accessibleNodes(view.get());
    EXPECT_TRUE(accessibleTreeSound(nodes, "devices panel " + language));
    const AccessibleNode *remove = nodeOf(nodes, "deviceRemove_d-3");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->name, devices_panel_texts::removeNamedDevice.current().arg("Pixel 8"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(remove->object)->text(QAccessible::Description),
              QStringLiteral("Android"));

    const std::shared_ptr<Hold> held = holdACancel("seat-1");
    // The nodes are a snapshot, so the tree is read again to see the busy state.
    const auto busy = accessibleNodes(view.get());
    EXPECT_TRUE(reportsDisabled(busy, "addDeviceSeatButton"));
    EXPECT_TRUE(nodeOf(busy, "addDeviceSeatButton")->state.busy);
    // Lets the held call finish during the wait in TearDown.
    held->release();
}

// Four tests in four languages make 16 runs, of which the two tests that skip ru and zh leave out
// four.
INSTANTIATE_TEST_SUITE_P(Languages, DevicesWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
