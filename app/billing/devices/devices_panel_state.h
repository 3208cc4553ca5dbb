#pragma once

// The state of the settings screen's devices panel: the account's seats and
// signed-in devices as the session's device-limit state gives them, and the
// actions to buy an extra seat (through the payment sheet), cancel a seat's
// renewal and remove a device. It redraws whenever the session's state
// changes; after every wait it checks that the panel is still shown and stops
// quietly when it is not.

#include "billing/payment_sheet/payment_sheet.h"

#include "core/screen_services.h"

#include "usermanager.pb.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class PaymentController;
class SessionController;
class UiHost;

// What the panel works with. QML makes the state over
// ScreenServices<DevicesPanelServices>, which the frame provides.
struct DevicesPanelServices {
    // Null: the process-wide ones.
    SessionController *session = nullptr;
    PaymentController *payments = nullptr;
    // The payment sheet and snack bars; without one nothing opens.
    UiHost *ui = nullptr;
    // The payment sheet's opener; empty: showPaymentSheet.
    std::function<QCoro::Task<>(UiHost &, PaymentSheet)> paymentSheet;

    // The process-wide ones over the window's host.
    static DevicesPanelServices process(UiHost *ui);
    // Every empty service replaced by its default.
    DevicesPanelServices withDefaults() &&;
};

// The seat price: the trimmed text as a whole number; none without a state
// or when the text is not one.
std::optional<qint64> extraSeatPrice(const usermanager::DeviceLimitState *state);
// dd.MM.yyyy of the local date; "" for a time below 1.
QString seatDateText(qint64 unixSeconds);
// "Payment needed, grace until …", "Seat canceled, active until …" or
// "Extra seat renews on …" in the current language.
QString seatStatusText(const usermanager::ExtraDeviceSeatInfo &seat);

class DevicesPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The trial case: a state without a positive whole seat price.
    Q_PROPERTY(bool seatsUnavailable READ seatsUnavailable NOTIFY viewChanged)
    // The price the add button passes on: "99" without a usable price.
    Q_PROPERTY(QString priceText READ priceText NOTIFY viewChanged)
    // used/limit, as "1/2".
    Q_PROPERTY(QString countText READ countText NOTIFY viewChanged)
    // The trial text, or the included devices and the seat's price.
    Q_PROPERTY(QString introText READ introText NOTIFY viewChanged)
    Q_PROPERTY(bool balanceAttention READ balanceAttention NOTIFY viewChanged)
    // [{seatId, status, kind: "grace" | "canceled" | "renews", cancelable}] in the order received.
    Q_PROPERTY(QVariantList seats READ seats NOTIFY viewChanged)
    // [{deviceId, name, platform, current}], name and platform trimmed.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY viewChanged)

public:
    // From QML: over ScreenServices<DevicesPanelServices>.
    // QML makes it over the services the frame provides.
    explicit DevicesPanelState(DevicesPanelServices services = ScreenServices<DevicesPanelServices>::make(),
                               QObject *parent = nullptr);
    ~DevicesPanelState() override;

    bool busy() const { return m_busy; }
    bool seatsUnavailable() const;
    QString priceText() const;
    QString countText() const;
    QString introText() const;
    bool balanceAttention() const;
    QVariantList seats() const;
    QVariantList devices() const;

    // The panel's first frame is on screen: a device refresh (not awaited)
    // while the session is signed in.
    Q_INVOKABLE void refreshOnFirstFrame();
    // The add button: loads the payment methods and the account, then shows
    // the payment sheet's seat form; completes once it has closed and the
    // devices are reloaded. Ignored while busy.
    QCoro::Task<> buyExtraSeat(QString priceText);
    // The payment sheet's pay-from-balance: true when bought. A refusal fails
    // with PaymentMessageException (its localised text) and, for a lack of
    // money, first asks for the top-up (openTopUpRequested).
    QCoro::Task<bool> payExtraSeatFromBalance();
    // Ignored while busy and for a blank id; a refusal or failure: a 4 s snack.
    QCoro::Task<> cancelExtraSeat(QString seatId);
    // Ignored for a blank id; each call sends; a refusal or failure: a 4 s snack.
    QCoro::Task<> removeDevice(QString deviceId);

    Q_INVOKABLE void addSeat();
    Q_INVOKABLE void cancelSeat(const QString &seatId);
    Q_INVOKABLE void remove(const QString &deviceId);

    // The panel is going away: no wait that ends afterwards touches it.
    Q_INVOKABLE void dispose();
    bool isShown() const { return !m_disposed; }

signals:
    void busyChanged();
    void viewChanged();
    // The panel's ways out into the account screen (top-up, Telegram linking).
    void openTopUpRequested();
    void linkTelegramRequested();

private:
    const usermanager::DeviceLimitState *limitState() const;
    void setBusy(bool busy);
    void snackFailure(const QString &text);
    bool telegramAvailable() const;

    DevicesPanelServices m_services;
    SessionController &m_session;
    PaymentController &m_payments;
    UiHost *m_ui = nullptr;
    bool m_busy = false;
    bool m_disposed = false;
};

} // namespace tavin
