#pragma once

// The payment sheet's configuration and its one opener. Every place that
// takes money (the home's plan pick, the account screen's top-up and plans,
// the traffic section's packages, the devices panel's extra seat) fills a
// PaymentSheet and awaits showPaymentSheet.
//
// The sheet follows the controller's flow only after its own submit and
// shows only the link its own deposit returned; a deposit that ends without a
// result returns to the form, and a second submit while one runs is ignored.
// Links leave through the launcher: https, or tg to invoice/resolve; a
// Telegram Stars invoice opens once, after the window's next frame, in its
// native form first and then as the web link.

#include "accounts/session_billing/subscription_plan.h"
#include "backend/traffic_package.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class PaymentController;
class UiHost;

struct PaymentSheet {
    // Runs the deposits and holds the flow; null means the process-wide one.
    PaymentController *paymentController = nullptr;
    // Runs after the sheet's own route has been closed by its buttons (the
    // opener never closes "the topmost route" itself).
    std::function<void()> onClose;
    // The plan being paid for.
    std::optional<SubscriptionPlan> plan;
    // The package being bought.
    std::optional<TrafficPackage> trafficPackage;
    // Signed in with Telegram or a Telegram account linked: Stars can be used.
    bool telegramAvailable = false;
    // Leads the user to linking Telegram (account security).
    std::function<QCoro::Task<>()> onLinkTelegram;
    // Pays the plan from the balance; true when paid. Shows its own message
    // and returns false on every failure.
    std::function<QCoro::Task<bool>(SubscriptionPlan)> onPayPlanFromBalance;
    // Pays the package or the seat from the balance; true when paid. May
    // fail; the sheet shows the failure's localised text.
    std::function<QCoro::Task<bool>()> onPayFromBalance;
    // A fixed amount (the seat price).
    std::optional<QString> presetAmount;
    // Deposit purpose: "" or "extra_device_seat".
    QString purpose;
    // Whether the bank card is offered.
    bool cardEnabled = true;
    // The screen the callbacks call into: the sheet closes when it goes.
    QPointer<QObject> owner;
};

// Shows the payment sheet on `ui` and completes when it has closed (by its
// buttons or dismissed). Never fails.
QCoro::Task<> showPaymentSheet(UiHost &ui, PaymentSheet sheet);

} // namespace tavin
