// The devices panel's state against the local TLS test server: what it shows
// for the session's device-limit state, the first-frame refresh, the seat
// purchase through the payment sheet, a seat's cancellation and a device's
// removal with their failures.
#include "billing/billing_harness.h"
#include "billing/devices/device_answers.h"

#include "billing/payments/billing_failures.h"
#include "billing/devices/devices_panel_state.h"

#include "backend/payment_gateway_service.h"

#include "common/qt_printers.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace tavin;
using namespace tavin::test;
using namespace usermanager;

namespace {

// In seconds, to match the Unix times in the answers: three of these on top of 5 March give the
// grace date of 8 March.
constexpr qint64 kDay = 86400;

// The price goes in as raw text, so a case can carry blanks, a sign or decimals just as the
// backend could send them. The limit of 2 and the one active device stay the same unless a test
// overrides them.
DeviceLimitState limitWithPrice(const char *price)
{
    DeviceLimitState state;
    state.set_effective_limit(2);
    state.set_active_device_count(1);
    state.set_extra_seat_price_rub(price);
    return state;
}

// Each test signs in a fresh session, scripts the server's answers and drives a panel made by
// makePanel. The payment sheet is replaced by a recorder and the messages land in `ui`, so a test
// checks calls, sheets and texts without any window.
class DevicesPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seat dates are formatted in local time, so the zone is pinned before any panel formats
        // one; tzset makes the C library read the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        h.server().setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.session.signInToAuthorized();
    }
    void TearDown() override
    {
        // SeatRowsAndDeviceRows moves the zone to UTC+14 in its body, and this keeps that from
        // reaching later tests in the same process.
        qunsetenv("TZ");
        tzset();
    }

    // Builds the panel over the harness's controllers, with a payment sheet that only records what
    // it was given. With `sheetOpen` null the sheet closes at once; with it set, the panel's
    // purchase stays suspended until the test completes the result. Set `sheetOpen` before the
    // purchase opens its sheet, since it is read at that moment.
    std::unique_ptr<DevicesPanelState> makePanel()
    {
        DevicesPanelServices services{&h.controller(), &h.payments, &ui, {}};
        services.paymentSheet = [this](UiHost &, PaymentSheet sheet) -> QCoro::Task<> {
            // Recorded before any waiting, so a test can inspect the sheet while it is still open.
            // `held` is a copy of the shared pointer and keeps the result alive across the wait.
            sheets.push_back(sheet);
            if (auto held = sheetOpen)
                co_await held->wait();
        };
        return std::make_unique<DevicesPanelState>(std::move(services));
    }

    // The session takes `state` as a device response would bring it.
    void holdState(const DeviceLimitState &state)
    {
        // The answer must be queued before the call that consumes it. The state lands in the
        // session controller, not in a panel, so this works both before and after makePanel.
        h.server().enqueue(kDevices, listAnswer(state));
        runSync(h.controller().loadAccountDevices());
    }

    // Returns the messages in the order shown, and checks on the way that each stays for four
    // seconds. The check is non-fatal, so the whole list is still returned for comparison.
    QStringList snackTexts() const
    {
        QStringList texts;
        for (const auto &snack : ui.snacks) {
            EXPECT_EQ(snack.options.duration, std::chrono::seconds(4)) << snack.text.toStdString();
            texts << snack.text;
        }
        return texts;
    }

    // Declared first and therefore destroyed last: the recorded sheets hold a pointer to its
    // payment controller and must go before it.
    BillingHarness h;
    ScriptedUiHost ui;
    std::vector<PaymentSheet> sheets;
    // Set: the payment sheet stays open.
    std::shared_ptr<SharedResult<bool>> sheetOpen;
};

// The seat price alone switches the panel between the offer and the trial text. With no state at
// all, the panel shows 0 of 2 devices and a price of 99.
TEST_F(DevicesPanelTest, ThePriceDecidesBetweenTheSeatOfferAndTheTrial)
{
    auto panel = makePanel();
    // Without a state: no trial assumed, the default price.
    EXPECT_EQ(panel->countText(), "0/2");
    EXPECT_FALSE(panel->seatsUnavailable());
    EXPECT_EQ(panel->priceText(), "99");
    EXPECT_EQ(panel->introText(), "2 devices are included. One extra seat for 31 days costs 99 ₽.");

    // Only a positive whole number counts as a price, after trimming: " 149 " reads as 149. An
    // empty, zero, negative or fractional value such as "99.90" means a trial, and the price text
    // then drops back to 99.
    const struct {
        const char *price;
        bool trial;
        const char *priceText;
    } cases[] = {{"149", false, "149"}, {" 149 ", false, "149"}, {"", true, "99"},
                 {"0", true, "99"},     {"-5", true, "99"},      {"99.90", true, "99"}};
    // Created after the no-state checks, so it counts only the loop: six states, six signals.
    // Neighbouring trial cases look the same on screen, yet each must still signal once.
    QSignalSpy redraws(panel.get(), &DevicesPanelState::viewChanged);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        holdState(limitWithPrice(c.price));
        EXPECT_EQ(panel->seatsUnavailable(), c.trial);
        EXPECT_EQ(panel->priceText(), c.priceText);
        EXPECT_EQ(panel->introText(),
                  c.trial ? QString("Extra devices are unavailable on the trial plan.")
                          : QString("2 devices are included. One extra seat for 31 days "
                                    "costs %1 ₽.")
                                .arg(c.priceText));
    }
    EXPECT_EQ(redraws.count(), std::size(cases));

    // Over the limit is shown as it is; a present limit of 0 is used.
    DeviceLimitState over = limitWithPrice("149");
    over.set_active_device_count(3);
    holdState(over);
    EXPECT_EQ(panel->countText(), "3/2");
    // The default limit of 2 stands in for a missing state only; a state that says 0 must not be
    // mistaken for one.
    over.set_effective_limit(0);
    holdState(over);
    EXPECT_EQ(panel->countText(), "3/0");

    // Sign-out clears the state: the no-state view again.
    runSync(h.controller().logout());
    // The same panel showed "3/0" a moment ago, so it has to follow the session's sign-out by
    // itself.
    EXPECT_EQ(panel->countText(), "0/2");
    EXPECT_FALSE(panel->seatsUnavailable());
    EXPECT_TRUE(panel->seats().isEmpty());
}

TEST_F(DevicesPanelTest, SeatRowsAndDeviceRows)
{
    DeviceLimitState state = limitWithPrice("149");
    const auto addSeat = [&](const char *id, qint64 expires, qint64 grace, bool inGrace, bool canceled, bool renewal) {
        ExtraDeviceSeatInfo *seat = state.add_extra_seats();
        seat->set_seat_id(id);
        seat->set_expires_at_unix(expires);
        seat->set_grace_expires_at_unix(grace);
        seat->set_in_grace(inGrace);
        seat->set_canceled(canceled);
        seat->set_renewal_enabled(renewal);
    };
    // The six seats cover the choices of date, text and Cancel button, in the order of `expected`
    // below. A grace date of 0 falls back to the expiry date, and with both at 0 the date is left
    // blank. Cancel needs renewal on and the seat not yet canceled, so "canceled" has none even
    // though its renewal flag is set.
    addSeat("renews", kFifthOfMarch, 0, false, false, true);
    addSeat("grace", kFifthOfMarch, kFifthOfMarch + 3 * kDay, true, false, true);
    addSeat("grace-no-date", kFifthOfMarch, 0, true, false, true);
    addSeat("no-dates", 0, 0, true, false, false);
    addSeat("canceled", kFifthOfMarch, 0, false, true, true);
    // Reads exactly like the "renews" seat, in text and in kind; only the missing Cancel button
    // tells them apart.
    addSeat("renewal-off", kFifthOfMarch, 0, false, false, false);
    const auto addDevice = [&](const char *id, const char *name, const char *platform, bool current) {
        AccountDeviceInfo *device = state.add_devices();
        device->set_device_id(id);
        device->set_device_name(name);
        device->set_platform(platform);
        device->set_current(current);
    };
    // Names and platforms are trimmed and the platform gets a capital, " linux " becoming "Linux".
    // The second device shows that a name of blanks ends up empty, with no substitute text.
    addDevice("d-1", " Laptop ", " linux ", true);
    addDevice("d-2", "   ", "", false);
    // A seat in grace without the attention flag: no warning.
    state.set_extra_seat_balance_attention_required(false);
    // Loaded before the panel exists, so the panel must pick up a state the session already holds.
    holdState(state);

    auto panel = makePanel();
    EXPECT_FALSE(panel->balanceAttention());
    const QVariantList seats = panel->seats();
    // Fatal on purpose: the loop indexes `expected` by seat, and a seventh seat would read past
    // its end.
    ASSERT_EQ(seats.size(), 6);
    const struct {
        const char *status;
        const char *kind;
        bool cancelable;
    } expected[] = {{"Extra seat renews on 05.03.2026", "renews", true},
                    {"Payment needed, grace until 08.03.2026", "grace", true},
                    {"Payment needed, grace until 05.03.2026", "grace", true},
                    {"Payment needed, grace until ", "grace", false},
                    {"Seat canceled, active until 05.03.2026", "canceled", false},
                    {"Extra seat renews on 05.03.2026", "renews", false}};
    for (int i = 0; i < seats.size(); ++i) {
        const QVariantMap seat = seats[i].toMap();
        SCOPED_TRACE(seat["seatId"].toString().toStdString());
        EXPECT_EQ(seat["status"].toString(), expected[i].status);
        EXPECT_EQ(seat["kind"].toString(), expected[i].kind);
        EXPECT_EQ(seat["cancelable"].toBool(), expected[i].cancelable);
    }
    const QVariantList devices = panel->devices();
    ASSERT_EQ(devices.size(), 2);
    // Compares the whole map, so a key added to or dropped from a device row fails here too.
    EXPECT_EQ(devices[0].toMap(),
              (QVariantMap{{"deviceId", "d-1"}, {"name", "Laptop"}, {"platform", "Linux"}, {"current", true}}));
    EXPECT_EQ(devices[1].toMap(),
              (QVariantMap{{"deviceId", "d-2"}, {"name", ""}, {"platform", ""}, {"current", false}}));

    // The seats are unchanged and only the flag differs, so the warning comes from the backend's
    // flag and is not worked out from seats in grace.
    state.set_extra_seat_balance_attention_required(true);
    holdState(state);
    EXPECT_TRUE(panel->balanceAttention());

    // The date is the local one.
    qputenv("TZ", "Pacific/Kiritimati"); // UTC+14
    tzset();
    // Noon UTC plus 11 hours is 23:00 on 5 March in UTC, but 13:00 on 6 March at UTC+14. A date
    // formatted in UTC would still say the 5th.
    EXPECT_EQ(seatDateText(kFifthOfMarch + 11 * 3600), "06.03.2026");
    EXPECT_EQ(seatDateText(0), "");
}

TEST_F(DevicesPanelTest, TheFirstFrameRefreshesOnlyASignedInSession)
{
    // A fallback rather than a single queued answer, so a surplus refresh would also be answered
    // and show up in the call count.
    h.server().setFallback(kDevices, listAnswer(limitWithPrice("149")));
    auto panel = makePanel();
    panel->refreshOnFirstFrame();
    // refreshOnFirstFrame returns nothing to wait on, so the arrival of the state in the session
    // marks the end of the call.
    ASSERT_TRUE(waitUntil([&] { return h.controller().deviceLimitState() != nullptr; }));
    EXPECT_EQ(h.session.calls(kDevices), 1u);
    EXPECT_EQ(panel->introText(), "2 devices are included. One extra seat for 31 days costs 149 ₽.");

    runSync(h.controller().logout());
    // No call may follow: on a loaded machine one would come within this.
    panel->refreshOnFirstFrame();
    QTest::qWait(400);
    EXPECT_EQ(h.session.calls(kDevices), 1u);

    // A panel that is gone asks for nothing either.
    h.session.signInToAuthorized();
    // The session is signed in again first, so that disposal is the only reason left for the panel
    // to stay silent.
    panel->dispose();
    panel->refreshOnFirstFrame();
    QTest::qWait(400);
    EXPECT_EQ(h.session.calls(kDevices), 1u);
}

TEST_F(DevicesPanelTest, AddingASeatOpensTheSeatFormOnceAndReloadsTheDevicesAfterIt)
{
    holdState(limitWithPrice("149"));
    // holdState has already fetched the list once, so the reload is measured against this count
    // and not against zero.
    const size_t listsBefore = h.session.calls(kDevices);
    auto methodsHeld = std::make_shared<Hold>();
    // Holding the payment methods stops the purchase between the tap and the sheet, the stretch in
    // which the panel must be busy.
    h.server().enqueue(kMethods, ok(paymentgateway::ListPaymentMethodsResponse()).heldBy(methodsHeld));
    sheetOpen = SharedResult<bool>::create();
    auto panel = makePanel();

    // The coroutine runs up to its first wait before returning, so busy can be checked on the next
    // line without pumping events.
    auto buying = panel->buyExtraSeat(panel->priceText());
    EXPECT_TRUE(panel->busy());
    // Busy: a second tap does nothing.
    runSync(panel->buyExtraSeat("149"));
    ASSERT_TRUE(reached(*methodsHeld));
    EXPECT_TRUE(sheets.empty());
    methodsHeld->release();
    ASSERT_TRUE(waitUntil([&] { return sheets.size() == 1; }));
    // Busy covers only the loading before the sheet, not the time the sheet is open.
    EXPECT_FALSE(panel->busy());
    // One call each for the methods and the account also proves that the second tap sent nothing.
    EXPECT_EQ(h.session.calls(kMethods), 1u);
    EXPECT_EQ(h.session.calls(kAccount), 1u);

    const PaymentSheet &sheet = sheets[0];
    EXPECT_EQ(sheet.presetAmount, std::optional<QString>("149"));
    EXPECT_EQ(sheet.purpose, "extra_device_seat");
    EXPECT_FALSE(sheet.cardEnabled);
    EXPECT_FALSE(sheet.plan.has_value());
    EXPECT_FALSE(sheet.trafficPackage.has_value());
    // A seat is paid through the general balance callback; the one for plans stays empty.
    EXPECT_FALSE(sheet.onPayPlanFromBalance);
    EXPECT_TRUE(sheet.onPayFromBalance);
    EXPECT_EQ(sheet.paymentController, &h.payments);
    // Not signed in with Telegram and no profile says it is linked.
    EXPECT_FALSE(sheet.telegramAvailable);
    QSignalSpy linking(panel.get(), &DevicesPanelState::linkTelegramRequested);
    // The callback only asks for linking through a signal; whoever owns the panel has to act on
    // it.
    runSync(sheet.onLinkTelegram());
    EXPECT_EQ(linking.count(), 1);

    EXPECT_EQ(h.session.calls(kDevices), listsBefore);
    // The reload must wait for the sheet to close. `buying` cannot finish before this, so
    // completing the result has to come before waiting for the task.
    sheetOpen->complete(true);
    runSync(std::move(buying));
    EXPECT_EQ(h.session.calls(kDevices), listsBefore + 1);
}

// A linked Telegram account offers Stars in the seat form.
TEST_F(DevicesPanelTest, ALinkedTelegramOffersStarsInTheSeatForm)
{
    GetClientAppSnapshotResponse linked = snapshotAnswer(true);
    linked.mutable_profile()->set_telegram_linked(true);
    // Queued over the fixture's fallback, so just the refresh below sees the linked profile.
    h.server().enqueue(paths::snapshot, ScriptedAnswer::reply(linked));
    runSync(h.controller().refreshSession());
    ASSERT_TRUE(h.controller().profile() && h.controller().profile()->telegram_linked());
    auto panel = makePanel();
    runSync(panel->buyExtraSeat("99"));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets[0].telegramAvailable);
    EXPECT_EQ(sheets[0].presetAmount, std::optional<QString>("99"));
}

// The panel reports a failed payment by throwing, for the sheet to show, and asks for a top-up
// only when the balance is too low.
TEST_F(DevicesPanelTest, PayingTheSeatFromTheBalance)
{
    auto panel = makePanel();
    QSignalSpy topUps(panel.get(), &DevicesPanelState::openTopUpRequested);

    // Bought: the devices reload, true.
    PurchaseExtraDeviceSeatResponse bought;
    bought.set_success(true);
    *bought.mutable_device_limit_state() = limitWithPrice("149");
    h.server().enqueue(kBuySeat, ScriptedAnswer::reply(bought));
    h.server().setFallback(kDevices, listAnswer(limitWithPrice("149")));
    EXPECT_TRUE(runSync(panel->payExtraSeatFromBalance()));
    EXPECT_EQ(h.session.calls(kDevices), 1u);

    // Not enough money: the top-up first, then the sheet's error text.
    PurchaseExtraDeviceSeatResponse poor;
    poor.set_insufficient_funds(true);
    poor.set_error_code("insufficient_funds");
    h.server().enqueue(kBuySeat, ScriptedAnswer::reply(poor));
    // outcomeOf turns the exception into a value, so the test can look at its type and text.
    std::exception_ptr failure = runSync(outcomeOf(panel->payExtraSeatFromBalance())).failure;
    // Rethrowing a null exception pointer is undefined, so the test has to stop here if nothing
    // was thrown.
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const PaymentMessageException &refusal) {
        EXPECT_EQ(refusal.message(), "Not enough balance on the account.");
    } catch (...) {
        ADD_FAILURE() << "not a PaymentMessageException";
    }
    EXPECT_EQ(topUps.count(), 1);

    // Another refusal: the payment table's fallback, no top-up.
    PurchaseExtraDeviceSeatResponse refused;
    refused.set_error_code("seat_unheard_of");
    h.server().enqueue(kBuySeat, ScriptedAnswer::reply(refused));
    failure = runSync(outcomeOf(panel->payExtraSeatFromBalance())).failure;
    EXPECT_EQ(billingFailureText(failure), "Could not process the payment. Try again.");
    EXPECT_EQ(topUps.count(), 1);

    // The call itself failing reaches the sheet as it is.
    h.server().enqueue(kBuySeat, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    failure = runSync(outcomeOf(panel->payExtraSeatFromBalance())).failure;
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), GrpcStatusError);
    // Still the one reload from the successful purchase: none of the three failures fetched the
    // devices again.
    EXPECT_EQ(h.session.calls(kDevices), 1u);
}

// One busy flag is shared by canceling and buying, so either action blocks the other while its
// call is running.
TEST_F(DevicesPanelTest, ACancelHoldsTheButtonsAndReportsItsFailures)
{
    DeviceLimitState state = limitWithPrice("149");
    state.add_extra_seats()->set_seat_id("seat-1");
    holdState(state);
    auto panel = makePanel();

    // Held: busy, a second Cancel and an add-seat tap send nothing.
    auto held = std::make_shared<Hold>();
    CancelExtraDeviceSeatResponse done;
    done.set_success(true);
    DeviceLimitState after = state;
    after.mutable_extra_seats(0)->set_canceled(true);
    *done.mutable_device_limit_state() = after;
    h.server().enqueue(kCancelSeat, ScriptedAnswer::reply(done).heldBy(held));
    auto canceling = panel->cancelExtraSeat("seat-1");
    EXPECT_TRUE(panel->busy());
    ASSERT_TRUE(reached(*held));
    // Both taps return at once because the first cancel is still held; the counts below confirm
    // that neither reached the server.
    runSync(panel->cancelExtraSeat("seat-1"));
    runSync(panel->buyExtraSeat("149"));
    held->release();
    runSync(std::move(canceling));
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(h.session.calls(kCancelSeat), 1u);
    EXPECT_EQ(h.session.calls(kMethods), 0u);
    EXPECT_TRUE(sheets.empty());
    // The canceled seat comes from the state inside the cancel's own answer.
    EXPECT_EQ(panel->seats()[0].toMap()["kind"], "canceled");
    EXPECT_TRUE(ui.snacks.empty());

    // A blank id sends nothing.
    runSync(panel->cancelExtraSeat("  "));
    EXPECT_EQ(h.session.calls(kCancelSeat), 1u);

    CancelExtraDeviceSeatResponse refused;
    // A refusal with a known code shows that code's text, while a call that fails outright shows
    // the general cancel message. The panel must be free again after both.
    refused.set_error_code("insufficient_funds");
    h.server().enqueue(kCancelSeat, ScriptedAnswer::reply(refused));
    runSync(panel->cancelExtraSeat("seat-1"));
    h.server().enqueue(kCancelSeat, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    runSync(panel->cancelExtraSeat("seat-1"));
    EXPECT_EQ(snackTexts(),
              (QStringList{"Not enough balance on the account.", "Could not cancel the device seat. Try again."}));
    EXPECT_FALSE(panel->busy());
}

TEST_F(DevicesPanelTest, RemovingADevice)
{
    auto panel = makePanel();
    h.server().setFallback(kDevices, listAnswer(limitWithPrice("149")));

    RemoveAccountDeviceResponse removed;
    removed.set_success(true);
    h.server().enqueue(kRemoveDevice, ScriptedAnswer::reply(removed));
    runSync(panel->removeDevice("d-2"));
    // Checks the id the server actually received, not just that a call was made.
    EXPECT_EQ(callsOf(h.server(), kRemoveDevice).at(0).request<RemoveAccountDeviceRequest>().device_id(), "d-2");
    EXPECT_EQ(h.session.calls(kDevices), 1u);
    runSync(panel->removeDevice(" "));
    EXPECT_EQ(h.session.calls(kRemoveDevice), 1u);

    // A refusal reads the sign-in tables (a code first, else the backend's
    // phrase); any code without a text of its own, or none, says the devices
    // could not be updated (removing a device is not signing in); only a
    // failed call says the removal failed.
    const struct {
        const char *language;
        const char *code;
        const char *message;
        const char *text;
    } refusals[] = {
        {"en", "rate_limited", "", "Too many attempts. Try again in a couple of minutes."},
        {"en", "account_device_not_found", "device not found", "Could not update devices. Try again."},
        {"en", "", "device not found", "Could not update devices. Try again."},
        {"en", "device_not_found", "", "Could not update devices. Try again."},
        {"en", "device_unheard_of", "", "Could not update devices. Try again."},
        {"en", "", "", "Could not update devices. Try again."},
        {"en", "", "something odd", "Could not update devices. Try again."},
        {"ru", "device_not_found", "", "Не получилось обновить устройства. Попробуйте ещё раз."},
        {"ru", "", "", "Не получилось обновить устройства. Попробуйте ещё раз."},
    };
    QStringList expected;
    for (const auto &r : refusals) {
        // The message is put into words when the refusal arrives, so the language has to be set
        // before each removal.
        runSync(AppearanceSettings::instance().setLocale(QString(r.language)));
        RemoveAccountDeviceResponse refused;
        refused.set_error_code(r.code);
        refused.set_message(r.message);
        h.server().enqueue(kRemoveDevice, ScriptedAnswer::reply(refused));
        runSync(panel->removeDevice("d-2"));
        expected << QString::fromUtf8(r.text);
    }
    // The last row leaves the language Russian, and the text expected for the failed call is
    // English.
    runSync(AppearanceSettings::instance().setLocale(QString("en")));
    h.server().enqueue(kRemoveDevice, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    runSync(panel->removeDevice("d-2"));
    expected << "Could not remove the device. Try again.";
    // Nine refusals and one failed call make ten messages, compared in order; the successful
    // removal and the blank id must have added none.
    EXPECT_EQ(snackTexts(), expected);
    // Only the successful removal reloaded the devices.
    EXPECT_EQ(h.session.calls(kDevices), 1u);
}

} // namespace
