/*
 * Runs the purchases as coroutines that report through the screen's callbacks. In the balance
 * payment and the bonus claim, outcomeOf turns a failed request into a value, so it ends as a
 * message and a false result. Because the screen may go away during a wait, shown() is asked again
 * before a message is given. payForPlan only puts the caller's steps in order, and
 * planPaymentSheet fills in the sheet they can show.
 */
#include "billing/plans/plan_purchase.h"

#include "billing/plans/subscription_texts.h"

#include "backend/backend_error_localization.h"
#include "core/async.h"
#include "core/logger.h"
#include "settings/app_localizations.h"
#include "settings/payment_texts.h"
#include "ui/ui_host.h"

#include <memory>

namespace tavin {

namespace {

// Keeps an unset field apart from one set to an empty text; the protobuf getter alone returns a
// default for an unset field and would hide the difference.
std::optional<QString> present(bool has, const std::string &value)
{
    return has ? std::optional<QString>(QString::fromStdString(value)) : std::nullopt;
}

// Without a host the message is dropped silently.
void snack(const PlanPurchaseScreen &screen, const QString &text, std::chrono::milliseconds duration)
{
    if (screen.ui)
        screen.ui->showSnack(text, SnackOptions{duration, false, false});
}

void refused(const PlanPurchaseScreen &screen, const QString &text, std::chrono::milliseconds duration)
{
    if (screen.tapFeedback)
        screen.tapFeedback();
    snack(screen, text, duration);
}

void logFailure(const PlanPurchaseScreen &screen, const QString &line, std::exception_ptr failure)
{
    TaggedLogger(screen.logTag).logError(line, failure);
}

constexpr std::chrono::seconds balanceSnack{2};

} // namespace

QCoro::Task<bool> payPlanFromBalance(PlanPurchaseScreen screen, BalancePurchase purchase, SubscriptionPlan plan)
{
    const QString name = planDisplayNameOf(currentAppLocalizations(), plan);
    Outcome<usermanager::PurchaseSubscriptionWithBalanceResponse> answer = co_await outcomeOf(purchase(plan.id));
    // Asked before the answer is looked at: if the screen has gone, the result is false even when
    // the plan was paid, and a failure isn't logged. So false doesn't prove that nothing was
    // charged.
    if (!screen.shown())
        co_return false;
    if (answer.failure) {
        logFailure(screen, QStringLiteral("⚠️ Balance payment of a plan failed: "), answer.failure);
        refused(screen, screen.balanceFailureText(answer.failure), balanceSnack);
        co_return false;
    }
    const usermanager::PurchaseSubscriptionWithBalanceResponse &response = *answer.value;
    // Tested before success and the error code, so that missing funds get their own message
    // whatever else the response holds.
    if (response.insufficient_funds()) {
        refused(screen, subscription_texts::notEnoughFunds.current(), balanceSnack);
        co_return false;
    }
    if (response.success()) {
        snack(screen, subscription_texts::paidFromBalance.current().arg(name), balanceSnack);
        co_return true;
    }
    refused(screen,
            localizePaymentErrorCode(present(response.has_error_code(), response.error_code()),
                                     present(response.has_message(), response.message())),
            balanceSnack);
    co_return false;
}

QCoro::Task<bool> claimChannelBonus(PlanPurchaseScreen screen, ChannelRewardClaim claim)
{
    // Shown once, from the answer, while the screen that asked is still there.
    const auto reported = std::make_shared<bool>(false);
    // Can run twice: once when the claim hands on its answer and once below, after the claim has
    // returned. Copies of this lambda travel inside a std::function, so the flag is shared through
    // a pointer; a plain captured bool would be separate in each copy.
    const auto report = [screen, reported](const usermanager::ClaimChannelSubscriptionRewardResponse &response) {
        if (*reported || !screen.shown())
            return;
        *reported = true;
        if (!response.success()) {
            refused(
                screen,
                localizeChannelRewardError(currentAppLocalizations(), QString::fromStdString(response.error_code())),
                screen.rewardSnack);
            return;
        }
        // An extension wins over a claim. With success true and both flags false the bonus counts
        // as issued before, and the coroutine still returns true.
        const Tr4 &text = response.extended_existing_subscription() ? subscription_texts::extendedBy3Days
            : response.claimed()                                    ? subscription_texts::trialActivated
                                                                    : subscription_texts::bonusAlreadyIssued;
        snack(screen, text.current(), screen.rewardSnack);
    };
    Outcome<usermanager::ClaimChannelSubscriptionRewardResponse> answer = co_await outcomeOf(claim(report));
    if (answer.failure) {
        // Logged even when the screen has gone; only the message depends on the screen.
        logFailure(screen, QStringLiteral("⚠️ Channel bonus claim failed: "), answer.failure);
        if (screen.shown())
            refused(screen, subscription_texts::bonusFailed.current(), screen.rewardSnack);
        co_return false;
    }
    if (!screen.shown())
        co_return false;
    // Covers a claim that returned its answer without calling the callback; if it did call it, the
    // flag makes this a no-op.
    report(*answer.value);
    co_return answer.value->success();
}

QCoro::Task<> payForPlan(PlanPaymentSteps steps)
{
    const bool allowed = co_await steps.allowed();
    if (!allowed || !steps.shown())
        co_return;
    // Started before the sheet opens so that loading and opening overlap; awaiting it would hold
    // the sheet back.
    spawnLogged(steps.prepare(), QStringLiteral("Preparing the payment"));
    co_await steps.show(steps.sheet());
    if (steps.shown())
        co_await steps.after();
}

PaymentSheet planPaymentSheet(PaymentController *payments, std::optional<SubscriptionPlan> plan, bool telegramAvailable,
                              std::function<QCoro::Task<>()> onLinkTelegram,
                              std::function<QCoro::Task<bool>(SubscriptionPlan)> onPayPlanFromBalance, QObject *owner)
{
    PaymentSheet sheet;
    sheet.paymentController = payments;
    sheet.plan = std::move(plan);
    sheet.telegramAvailable = telegramAvailable;
    sheet.onLinkTelegram = std::move(onLinkTelegram);
    sheet.onPayPlanFromBalance = std::move(onPayPlanFromBalance);
    sheet.purpose = QString();
    sheet.cardEnabled = true;
    sheet.owner = owner;
    return sheet;
}

} // namespace tavin
