#pragma once

// The purchases around a plan that the home screen and the account page both
// offer: paying a plan from the balance, claiming the 3-day channel bonus and
// the payment sheet for a plan. The two screens differ only in what
// PlanPurchaseScreen holds (how long the bonus messages stay, the text of a
// balance payment that failed, their tap feedback, whether they are shown).

#include "billing/payment_sheet/payment_sheet.h"

#include "accounts/session_billing/subscription_plan.h"

#include "usermanager.pb.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

namespace tavin {

class UiHost;

struct PlanPurchaseScreen {
    // Snack bars; the window's host, which outlives the screen.
    UiHost *ui = nullptr;
    // The screen is still shown; a result that arrives afterwards is dropped.
    std::function<bool()> shown;
    // Before the message of every refusal and failure.
    std::function<void()> tapFeedback;
    // How long the channel bonus's messages stay (balance payments: 2 s).
    std::chrono::milliseconds rewardSnack{4000};
    // The message of a balance payment that failed.
    std::function<QString(std::exception_ptr)> balanceFailureText;
    // The screen's log tag.
    QString logTag;
};

using BalancePurchase =
    std::function<QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse>(QString planId)>;
// The claim hands its answer on before the session check a granted bonus runs.
using ChannelRewardClaim = std::function<QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse>(
    std::function<void(const usermanager::ClaimChannelSubscriptionRewardResponse &)> answered)>;

// The plan from the balance: its message (2 s) and true when paid. The plan's
// name is taken in the language of the moment the payment starts.
QCoro::Task<bool> payPlanFromBalance(PlanPurchaseScreen screen, BalancePurchase purchase, SubscriptionPlan plan);

// The channel bonus (Telegram already checked by the caller): its message as
// soon as the answer arrives, so it is seen even when the session check that
// follows a granted bonus rebuilds the screen; true when granted or issued before.
QCoro::Task<bool> claimChannelBonus(PlanPurchaseScreen screen, ChannelRewardClaim claim);

// What the payment for a plan runs, in order.
struct PlanPaymentSteps {
    // The "payment_v1" check, its refusal shown; the screen still shown.
    std::function<QCoro::Task<bool>()> allowed;
    // Loads what the sheet shows; started, not awaited.
    std::function<QCoro::Task<>()> prepare;
    // The sheet's inputs, read once allowed.
    std::function<PaymentSheet()> sheet;
    std::function<QCoro::Task<>(PaymentSheet)> show;
    // After the sheet has closed, while the screen is shown.
    std::function<QCoro::Task<>()> after;
    std::function<bool()> shown;
};
QCoro::Task<> payForPlan(PlanPaymentSteps steps);

// The payment sheet's inputs for a plan (none: a top-up) bought in money;
// `owner`'s going closes the sheet.
PaymentSheet planPaymentSheet(PaymentController *payments, std::optional<SubscriptionPlan> plan, bool telegramAvailable,
                              std::function<QCoro::Task<>()> onLinkTelegram,
                              std::function<QCoro::Task<bool>(SubscriptionPlan)> onPayPlanFromBalance, QObject *owner);

} // namespace tavin
