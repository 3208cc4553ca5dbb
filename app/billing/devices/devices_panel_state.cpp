/*
 * Turns the session's device-limit state into the values QML shows, and runs the buy, cancel and
 * remove actions as coroutines. The view getters keep no copy: each reads the session's state
 * again, and viewChanged tells QML to re-read them after a state or language change. Actions start
 * in addSeat, cancelSeat and remove, which spawn the matching task and do not wait for it. Each
 * task holds a QPointer to the panel and, after its request, tests that pointer and isShown before
 * touching members. The busy flag is shared by buying and cancelling, so one is ignored while the
 * other holds it; removal does not use it.
 */
#include "billing/devices/devices_panel_state.h"

#include "billing/account/account_screen_state.h"
#include "billing/devices/devices_panel_texts.h"
#include "billing/payments/payment_controller.h"
#include "billing/guarded_forward.h"
#include "billing/screen_defaults.h"

#include "accounts/session/session_controller.h"
#include "accounts/session/session_rules.h"
#include "backend/backend_error_localization.h"
#include "backend/payment_gateway_service.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/backend_error_texts.h"
#include "settings/shared_texts.h"
#include "settings/screen_hooks.h"
#include "ui/ui_host.h"

#include <QPointer>
#include <QVariantMap>

namespace tavin {

namespace {

using usermanager::DeviceLimitState;
using usermanager::ExtraDeviceSeatInfo;

const QString seatPurpose = QStringLiteral("extra_device_seat");

// Keeps an absent field (nullopt) distinct from one that is present but empty, a difference the
// plain string getter would lose.
std::optional<QString> present(bool has, const std::string &text)
{
    return has ? std::optional<QString>(QString::fromStdString(text)) : std::nullopt;
}

// A template because the purchase and cancel answers are separate message types that share these
// four accessors.
template <typename Response>
QString paymentRefusalText(const Response &response)
{
    return localizePaymentErrorCode(present(response.has_error_code(), response.error_code()),
                                    present(response.has_message(), response.message()));
}

} // namespace

// Sets the host alone; the session, payments and sheet opener stay empty for withDefaults to fill.
DevicesPanelServices DevicesPanelServices::process(UiHost *ui)
{
    DevicesPanelServices services;
    services.ui = ui;
    return services;
}

DevicesPanelServices DevicesPanelServices::withDefaults() && { return withProcessDefaults(std::move(*this)); }

std::optional<qint64> extraSeatPrice(const DeviceLimitState *state)
{
    if (!state)
        return std::nullopt;
    bool ok = false;
    // The whole trimmed text must parse: " 199 " gives 199, while "199.50" and "" give nullopt.
    // Zero and negative numbers do parse, so callers check the sign themselves.
    const qint64 price = QString::fromStdString(state->extra_seat_price_rub()).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(price) : std::nullopt;
}

QString seatDateText(qint64 unixSeconds)
{
    return unixSeconds < 1 ? QString() : AccountScreenState::formatExpiryDate(unixSeconds);
}

QString seatStatusText(const ExtraDeviceSeatInfo &seat)
{
    // A seat in grace without a grace date falls back to its ordinary expiry date. With in_grace
    // set and grace_expires_at_unix 0, the grace text is shown with the date of expires_at_unix;
    // if that is 0 too, the date part is empty.
    const bool graceDate = seat.in_grace() && seat.grace_expires_at_unix() > 0;
    const QString date = seatDateText(graceDate ? seat.grace_expires_at_unix() : seat.expires_at_unix());
    // Grace wins over canceled when both are set. seats() picks its "kind" in the same order, so
    // change the two together or a row's text and kind will disagree.
    const Tr4 &row = seat.in_grace() ? devices_panel_texts::seatInGrace
        : seat.canceled()            ? devices_panel_texts::seatCanceled
                                     : devices_panel_texts::seatRenews;
    return row.current().arg(date);
}

// The references are bound from m_services, so it must stay declared before them in the class, and
// withDefaults must leave session and payments non-null because both are dereferenced here.
DevicesPanelState::DevicesPanelState(DevicesPanelServices given, QObject *parent)
    : QObject(parent),
      m_services(std::move(given).withDefaults()),
      m_session(*m_services.session),
      m_payments(*m_services.payments),
      m_ui(m_services.ui)
{
    connect(&m_session, &SessionController::deviceLimitStateChanged, this, &DevicesPanelState::viewChanged);
    // The text getters use the current language when read, so a language switch needs only the
    // same signal as a state change.
    onLanguageChange(this, [this] { emit viewChanged(); });
}

DevicesPanelState::~DevicesPanelState() = default;

// One-way: nothing sets the flag back. The object may live on after this, which is why the tasks
// test isShown as well as their QPointer.
void DevicesPanelState::dispose() { m_disposed = true; }

// The pointer is borrowed from the session. Fetch it again for each read and do not hold it across
// a co_await, as the session can take a new state meanwhile.
const DeviceLimitState *DevicesPanelState::limitState() const { return m_session.deviceLimitState().get(); }

void DevicesPanelState::setBusy(bool busy) { setIfChanged(this, m_busy, busy, &DevicesPanelState::busyChanged); }

void DevicesPanelState::snackFailure(const QString &text)
{
    spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
    if (m_ui)
        m_ui->showSnack(text, SnackOptions::seconds(4));
}

bool DevicesPanelState::telegramAvailable() const
{
    // Signing in through Telegram is enough by itself; otherwise a loaded profile must say it is
    // linked. With no profile the answer is false.
    if (m_session.authMethod() == std::optional<QString>(QStringLiteral("telegram")))
        return true;
    const SessionController::Profile &profile = m_session.profile();
    return profile && profile->telegram_linked();
}

// --- what the panel shows ---

bool DevicesPanelState::seatsUnavailable() const
{
    const DeviceLimitState *state = limitState();
    const std::optional<qint64> price = extraSeatPrice(state);
    // Without a state this is false, so before the first load the panel shows the price text, not
    // the trial text. A state priced "0" or "abc" gives true.
    return state && (!price || *price <= 0);
}

QString DevicesPanelState::priceText() const
{
    const std::optional<qint64> price = extraSeatPrice(limitState());
    // Formats the parsed number, not the received text, so " 0199 " becomes "199". A missing
    // state, unreadable text or a price below 1 gives "99".
    return !price || *price < 1 ? QStringLiteral("99") : QString::number(*price);
}

QString DevicesPanelState::countText() const
{
    const DeviceLimitState *state = limitState();
    const int used = state ? state->active_device_count() : 0;
    // Before a state arrives the count reads "0/2", matching the two included devices named in the
    // seat price text.
    const int limit = state ? state->effective_limit() : 2;
    return QStringLiteral("%1/%2").arg(used).arg(limit);
}

QString DevicesPanelState::introText() const
{
    if (seatsUnavailable())
        return devices_panel_texts::trialUnavailable.current();
    return devices_panel_texts::seatPrice.current().arg(priceText());
}

bool DevicesPanelState::balanceAttention() const
{
    const DeviceLimitState *state = limitState();
    return state && state->extra_seat_balance_attention_required();
}

QVariantList DevicesPanelState::seats() const
{
    QVariantList rows;
    if (const DeviceLimitState *state = limitState()) {
        for (const ExtraDeviceSeatInfo &seat : state->extra_seats()) {
            const QString kind = seat.in_grace() ? QStringLiteral("grace")
                : seat.canceled()                ? QStringLiteral("canceled")
                                                 : QStringLiteral("renews");
            // A seat in grace can still be cancelable: that depends on renewal being enabled and
            // the seat not being canceled, not on the kind.
            rows << QVariantMap{{QStringLiteral("seatId"), QString::fromStdString(seat.seat_id())},
                                {QStringLiteral("status"), seatStatusText(seat)},
                                {QStringLiteral("kind"), kind},
                                {QStringLiteral("cancelable"), seat.renewal_enabled() && !seat.canceled()}};
        }
    }
    return rows;
}

QVariantList DevicesPanelState::devices() const
{
    QVariantList rows;
    if (const DeviceLimitState *state = limitState()) {
        for (const usermanager::AccountDeviceInfo &device : state->devices())
            rows << QVariantMap{
                {QStringLiteral("deviceId"), QString::fromStdString(device.device_id())},
                {QStringLiteral("name"), QString::fromStdString(device.device_name()).trimmed()},
                {QStringLiteral("platform"), shared_texts::platformName(QString::fromStdString(device.platform()))},
                {QStringLiteral("current"), device.current()}};
    }
    return rows;
}

// --- actions ---

void DevicesPanelState::refreshOnFirstFrame()
{
    if (!isShown())
        return;
    const AuthGateStatus status = m_session.status();
    if (status != AuthGateStatus::authorized && status != AuthGateStatus::noSubscription
        && status != AuthGateStatus::checkingSubscription)
        return;
    spawnLogged(m_session.loadAccountDevices(), QStringLiteral("Device refresh"));
}

// The price is taken by value, so the coroutine owns it and the sheet gets the amount read at the
// press, even if the state changes during loading.
QCoro::Task<> DevicesPanelState::buyExtraSeat(QString priceText)
{
    if (m_busy)
        co_return;
    setBusy(true);
    const QPointer<DevicesPanelState> self(this);
    PaymentController &payments = m_payments;
    // Both run at once; a failure of either leaves the sheet to show what it has.
    auto methods = outcomeOf(payments.loadPaymentMethods());
    auto account = outcomeOf(payments.loadAccount());
    co_await std::move(methods);
    co_await std::move(account);
    if (!self || !isShown())
        co_return;
    // Busy covers the loading alone and is cleared before the sheet opens. This also runs without
    // a host, so the add button does not stay blocked.
    setBusy(false);
    if (!m_ui)
        co_return;

    PaymentSheet sheet;
    sheet.paymentController = &m_payments;
    sheet.purpose = seatPurpose;
    sheet.presetAmount = priceText;
    sheet.cardEnabled = false;
    sheet.telegramAvailable = telegramAvailable();
    sheet.onLinkTelegram = [self]() -> QCoro::Task<> {
        if (self && self->isShown())
            emit self->linkTelegramRequested();
        co_return;
    };
    sheet.onPayFromBalance = [self] { return forwardWhileShown(self, &DevicesPanelState::payExtraSeatFromBalance); };
    // The sheet closes its own route, and goes with the panel.
    sheet.onClose = [] {};
    sheet.owner = this;
    // Copied into the coroutine's frame, so the opener outlives the panel if that is destroyed
    // while the sheet is open.
    const auto open = m_services.paymentSheet;
    UiHost &ui = *m_ui;
    auto shown = open(ui, std::move(sheet));
    co_await std::move(shown);
    if (!self || !isShown())
        co_return;
    SessionController &session = m_session;
    // Reloads however the sheet was closed, paid or not, since its result is not reported here.
    co_await session.loadAccountDevices();
}

QCoro::Task<bool> DevicesPanelState::payExtraSeatFromBalance()
{
    const QPointer<DevicesPanelState> self(this);
    SessionController &session = m_session;
    // A failure of the call itself reaches the sheet unchanged.
    auto call = session.purchaseExtraDeviceSeat();
    const usermanager::PurchaseExtraDeviceSeatResponse response = co_await std::move(call);
    // If the panel has gone, the result is false even when the purchase succeeded; the answer is
    // not looked at.
    if (!self || !isShown())
        co_return false;
    if (response.success()) {
        co_await session.loadAccountDevices();
        co_return true;
    }
    if (response.insufficient_funds())
        emit openTopUpRequested();
    // Thrown for every refusal, after the top-up signal where money is lacking. It uses only the
    // local response, so nothing here depends on what the signal's receivers did to the panel.
    throw PaymentMessageException(paymentRefusalText(response));
}

QCoro::Task<> DevicesPanelState::cancelExtraSeat(QString seatId)
{
    if (m_busy || seatId.trimmed().isEmpty())
        co_return;
    setBusy(true);
    const QPointer<DevicesPanelState> self(this);
    SessionController &session = m_session;
    // The session takes the answer's device-limit state; the panel follows it.
    auto call = outcomeOf(session.cancelExtraDeviceSeat(seatId));
    Outcome<usermanager::CancelExtraDeviceSeatResponse> answer = co_await std::move(call);
    if (!self || !isShown())
        co_return;
    // Test failure first: value is read only when the call itself got an answer.
    if (answer.failure)
        snackFailure(devices_panel_texts::cancelSeatFailed.current());
    else if (!answer.value->success())
        snackFailure(paymentRefusalText(*answer.value));
    // Reached after success, refusal and failure alike, so another cancel or purchase can start.
    setBusy(false);
}

QCoro::Task<> DevicesPanelState::removeDevice(QString deviceId)
{
    if (deviceId.trimmed().isEmpty())
        co_return;
    const QPointer<DevicesPanelState> self(this);
    SessionController &session = m_session;
    auto call = outcomeOf(session.removeAccountDevice(deviceId));
    Outcome<usermanager::RemoveAccountDeviceResponse> answer = co_await std::move(call);
    if (!self || !isShown())
        co_return;
    if (answer.failure) {
        snackFailure(devices_panel_texts::removeFailed.current());
        co_return;
    }
    // Refers into answer, which lives in the coroutine's frame until the task ends.
    const usermanager::RemoveAccountDeviceResponse &response = *answer.value;
    if (!response.success()) {
        // A refusal reads the sign-in tables, falling back on the devices text
        // (removing a device is not signing in); only a call that failed says
        // the removal failed.
        snackFailure(devicesErrorText(QString::fromStdString(response.error_code()),
                                      QString::fromStdString(response.message())));
        co_return;
    }
    // Only an accepted removal reloads the list; the earlier exits leave the shown devices as they
    // were.
    co_await session.loadAccountDevices();
}

void DevicesPanelState::addSeat()
{
    const QString price = priceText();
    spawnLogged(buyExtraSeat(price), QStringLiteral("Extra device seat"));
}

void DevicesPanelState::cancelSeat(const QString &seatId)
{
    // The id arrives by reference from QML, but the coroutine's by-value parameter copies it, so
    // it stays valid after this call returns.
    spawnLogged(cancelExtraSeat(seatId), QStringLiteral("Cancel extra device seat"));
}

void DevicesPanelState::remove(const QString &deviceId)
{
    spawnLogged(removeDevice(deviceId), QStringLiteral("Remove device"));
}

} // namespace tavin
