// The home screen's way into billing: the plans sheet when the account has
// no subscription, the payment for a picked plan behind the version gate,
// paying a plan from the balance, and the channel bonus with the Telegram
// requirement that guards it.

#include "home/home_page_state.h"

#include "home/home_billing_hooks.h"

#include "billing/payment_sheet/payment_sheet.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"

#include "accounts/security/account_security_controller.h"
#include "backend/backend_error_localization.h"
#include "core/async.h"
#include "core/logger.h"
#include "settings/payment_texts.h"
#include "ui/ui_host.h"
#include "ui/ui_routes.h"

#include <QPointer>

namespace tavin {

namespace st = subscription_texts;

namespace {

void logFailure(const QString &line, std::exception_ptr error)
{
    static TaggedLogger log(QStringLiteral("HomePage"));
    log.logError(line, error);
}

// Callbacks the sheets keep: each forwards to a coroutine that holds its
// arguments by value, so no closure has to outlive its call.
QCoro::Task<> paymentFor(QPointer<HomePageState> self, SubscriptionPlan plan)
{
    if (self)
        co_await self->openPaymentForPlan(std::move(plan));
}

QCoro::Task<bool> payFromBalanceFor(QPointer<HomePageState> self, SubscriptionPlan plan)
{
    if (!self)
        co_return false;
    const bool paid = co_await self->payPlanFromBalance(std::move(plan));
    co_return paid;
}

QCoro::Task<bool> claimFor(QPointer<HomePageState> self)
{
    if (!self)
        co_return false;
    const bool granted = co_await self->claimChannelReward();
    co_return granted;
}

QCoro::Task<> linkTelegramFor(QPointer<HomePageState> self)
{
    if (self)
        co_await self->openTelegramLinkForChannelReward();
}

// The session's channel-bonus value once its status was reloaded.
QCoro::Task<std::optional<bool>> rewardAfterReload(HomeBilling *billing)
{
    const std::optional<bool> loaded = co_await billing->loadChannelRewardStatus();
    Q_UNUSED(loaded)
    co_return billing->channelRewardClaimed();
}

QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    const Outcome<void> done = co_await outcomeOf(std::move(task));
    Q_UNUSED(done)
}

} // namespace

QCoro::Task<> HomePageState::openBillingPlansSheet()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return;
    QPointer<HomePageState> self(this);
    if (m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());

    SubscriptionPlansSheet sheet;
    const QList<SubscriptionPlan> offered = billing->offeredPlans();
    sheet.plans = pricedPlans(offered.isEmpty() ? billing->allPlans() : offered);
    sheet.plansLoading = sheet.plans.isEmpty();
    sheet.telegramLinked = isTelegramLinked();
    sheet.channelRewardClaimed = billing->channelRewardClaimed();
    sheet.onClaimChannelReward = [self] { return claimFor(self); };
    sheet.onLinkTelegram = [self] { return linkTelegramFor(self); };
    sheet.onPlanSelected = [self](SubscriptionPlan plan) { return paymentFor(self, std::move(plan)); };

    PlansSheetReloads reloads;
    reloads.plans = [billing] { return billing->loadSubscriptionPlans(); };
    if (!billing->isSignedOut()) {
        reloads.channelReward = [billing] { return rewardAfterReload(billing); };
    }
    const auto keepCloser = [self](std::function<void()> close) {
        if (self)
            self->m_closePlansSheet = std::move(close);
    };
    UiHost &ui = *m_services.ui;
    co_await billing->showPlansSheet(ui, std::move(sheet), std::move(reloads), keepCloser);
    if (!self)
        co_return;
    m_closePlansSheet = nullptr;
    if (m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

bool HomePageState::isTelegramLinked()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        return false;
    if (m_accountSecurity && billing->session()) {
        m_accountSecurity->syncFromSession(*billing->session());
        if (m_accountSecurity->telegramLinked())
            return true;
    }
    return billing->authMethod() == QLatin1String("telegram");
}

QCoro::Task<> HomePageState::openPaymentForPlan(SubscriptionPlan plan)
{
    QPointer<HomePageState> self(this);
    HomeBilling *billing = m_services.billing;
    const bool allowed =
        co_await checkFeatureAllowed(QStringLiteral("payment_v1"), st::versionNoLongerSupported.current(), true);
    if (!allowed || !self || !billing)
        co_return;
    spawnLogged(refreshPaymentData(), QStringLiteral("Loading payment data"));

    PaymentSheet sheet;
    sheet.paymentController = billing->payments();
    sheet.plan = plan;
    sheet.telegramAvailable = isTelegramLinked();
    sheet.onLinkTelegram = [self] { return linkTelegramFor(self); };
    sheet.onPayPlanFromBalance = [self](SubscriptionPlan picked) { return payFromBalanceFor(self, std::move(picked)); };
    sheet.purpose = QString();
    sheet.cardEnabled = true;
    UiHost &ui = *m_services.ui;
    co_await billing->showPaymentSheet(ui, std::move(sheet));
    if (self)
        co_await refreshAfterPayment();
}

QCoro::Task<> HomePageState::refreshPaymentData()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return;
    auto methods = ignoringFailure(billing->loadPaymentMethods());
    auto account = ignoringFailure(billing->loadPaymentAccount());
    co_await std::move(methods);
    co_await std::move(account);
}

QCoro::Task<> HomePageState::refreshAfterPayment()
{
    HomeBilling *billing = m_services.billing;
    if (!billing || billing->isSignedOut())
        co_return;
    QPointer<HomePageState> self(this);
    HomeSession *session = m_services.session;
    auto account = ignoringFailure(billing->loadPaymentAccount());
    auto reward = outcomeOf(billing->loadChannelRewardStatus());
    auto background = ignoringFailure(session->refreshInBackground());
    co_await std::move(account);
    const Outcome<std::optional<bool>> rewardLoaded = co_await std::move(reward);
    Q_UNUSED(rewardLoaded)
    co_await std::move(background);
    if (self && m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

QCoro::Task<bool> HomePageState::payPlanFromBalance(SubscriptionPlan plan)
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return false;
    QPointer<HomePageState> self(this);
    // The plan's name in the language the screen showed when the payment started.
    const QString name = planDisplayNameOf(currentAppLocalizations(), plan);
    UiHost *ui = m_services.ui;
    const auto snack = [ui](const QString &text) {
        ui->showSnack(text, SnackOptions{std::chrono::seconds(2), false, false});
    };
    Outcome<usermanager::PurchaseSubscriptionWithBalanceResponse> answer =
        co_await outcomeOf(billing->purchaseSubscriptionWithBalance(plan.id));
    if (!self)
        co_return false;
    if (answer.failure) {
        logFailure(QStringLiteral("⚠️ Balance payment of a plan failed: "), answer.failure);
        spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
        snack(st::balancePaymentFailed.current());
        co_return false;
    }
    const usermanager::PurchaseSubscriptionWithBalanceResponse &response = *answer.value;
    if (response.insufficient_funds()) {
        spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
        snack(st::notEnoughFunds.current());
        co_return false;
    }
    if (response.success()) {
        snack(st::paidFromBalance.current().arg(name));
        co_return true;
    }
    spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
    const auto code = response.has_error_code() ? std::optional<QString>(QString::fromStdString(response.error_code()))
                                                : std::nullopt;
    const auto message = response.has_message() ? std::optional<QString>(QString::fromStdString(response.message()))
                                                : std::nullopt;
    snack(localizePaymentErrorCode(code, message));
    co_return false;
}

QCoro::Task<> HomePageState::showTelegramRequiredNotice()
{
    spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
    m_services.ui->showSnack(st::telegramFirst.current(), SnackOptions{std::chrono::seconds(3), false, false});
    co_return;
}

QCoro::Task<> HomePageState::openTelegramLinkForChannelReward()
{
    QPointer<HomePageState> self(this);
    if (const auto close = m_closePlansSheet)
        close();
    co_await showTelegramRequiredNotice();
    if (!self)
        co_return;
    const QVariantMap flags{{QStringLiteral("openTopUp"), false}, {QStringLiteral("openAccountSecurity"), true}};
    UiHost *ui = m_services.ui;
    const RouteResult closed = co_await ui->openAndWait(ui_routes::account, flags);
    Q_UNUSED(closed)
    HomeBilling *billing = m_services.billing;
    if (self && m_accountSecurity && billing && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

QCoro::Task<bool> HomePageState::claimChannelReward()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return false;
    QPointer<HomePageState> self(this);
    if (!isTelegramLinked()) {
        co_await showTelegramRequiredNotice();
        co_return false;
    }
    UiHost *ui = m_services.ui;
    const auto snack = [ui](const QString &text) {
        ui->showSnack(text, SnackOptions{std::chrono::seconds(3), false, false});
    };
    Outcome<usermanager::ClaimChannelSubscriptionRewardResponse> answer =
        co_await outcomeOf(billing->claimChannelReward());
    if (!self)
        co_return false;
    if (answer.failure) {
        logFailure(QStringLiteral("⚠️ Channel bonus claim failed: "), answer.failure);
        spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
        snack(st::bonusFailed.current());
        co_return false;
    }
    const usermanager::ClaimChannelSubscriptionRewardResponse &response = *answer.value;
    if (!response.success()) {
        spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
        snack(localizeChannelRewardError(currentAppLocalizations(), QString::fromStdString(response.error_code())));
        co_return false;
    }
    if (m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
    const Tr4 &text = response.extended_existing_subscription() ? st::extendedBy3Days
                      : response.claimed()                      ? st::trialActivated
                                                                : st::bonusAlreadyIssued;
    snack(text.current());
    co_return true;
}

} // namespace tavin
