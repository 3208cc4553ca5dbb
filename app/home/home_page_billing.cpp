// The home screen's way into billing: the plans sheet when the account has
// no subscription, the payment for a picked plan behind the version gate,
// paying a plan from the balance, and the channel bonus with the Telegram
// requirement that guards it.

#include "home/home_page_state.h"

#include "home/home_notices.h"

#include "home/home_billing_hooks.h"

#include "billing/payment_sheet/payment_sheet.h"
#include "billing/plans/plan_purchase.h"
#include "billing/plans/subscription_plans_sheet.h"
#include "billing/plans/subscription_texts.h"

#include "accounts/security/account_security_controller.h"
#include "core/async.h"
#include "ui/ui_host.h"
#include "ui/ui_routes.h"

#include <QPointer>

namespace tavin {

namespace {

// Callbacks the sheets keep: each forwards to a coroutine that holds its
// arguments by value, so no closure has to outlive its call.
QCoro::Task<> paymentFor(QPointer<HomePageState> self, SubscriptionPlan plan)
{
    // The screen may be gone by the time a sheet calls back; the pick is then dropped quietly.
    if (self)
        co_await self->openPaymentForPlan(std::move(plan));
}

QCoro::Task<bool> payFromBalanceFor(QPointer<HomePageState> self, SubscriptionPlan plan)
{
    // A vanished screen reports the plan as not paid, and no purchase is started.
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
    // The loaded value is set aside and the session is read again, so the sheet shows what the
    // session holds after the reload.
    const std::optional<bool> loaded = co_await billing->loadChannelRewardStatus();
    Q_UNUSED(loaded)
    co_return billing->channelRewardClaimed();
}

// How the home reports a plan's purchases: bonus messages for 3 s, a failed
// balance payment in its own words.
PlanPurchaseScreen homePurchaseScreen(QPointer<HomePageState> self, UiHost *ui, std::function<QCoro::Task<>()> tap)
{
    PlanPurchaseScreen screen;
    screen.ui = ui;
    // Purchases outlast the screen, so the helper asks this before relying on it; the QPointer
    // turns null when the screen is destroyed.
    screen.shown = [self] { return !self.isNull(); };
    screen.tapFeedback = [tap] { spawnLogged(tap(), QStringLiteral("Tap feedback")); };
    screen.rewardSnack = std::chrono::seconds(3);
    // The exception is ignored on purpose: whatever the cause, the user reads the same text in the
    // current language.
    screen.balanceFailureText = [](std::exception_ptr) { return subscription_texts::balancePaymentFailed.current(); };
    screen.logTag = QStringLiteral("HomePage");
    return screen;
}

// Turns a failure into a normal completion. Tasks started together can then be awaited in turn
// without the first failure skipping the rest.
QCoro::Task<> ignoringFailure(QCoro::Task<> task)
{
    const Outcome<void> done = co_await outcomeOf(std::move(task));
    Q_UNUSED(done)
}

} // namespace

// Opens the plans sheet with what the session already knows, lets it reload the rest, and
// completes when it has closed. The sheet gets callbacks that reach this state through a QPointer,
// while `billing` is captured as a raw pointer and must outlive the sheet.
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
    // Offered plans win; the full list is used only when nothing is offered.
    sheet.plans = pricedPlans(offered.isEmpty() ? billing->allPlans() : offered);
    // With no plan to list the sheet opens as loading instead of as an empty list.
    sheet.plansLoading = sheet.plans.isEmpty();
    sheet.telegramLinked = isTelegramLinked();
    sheet.channelRewardClaimed = billing->channelRewardClaimed();
    sheet.onClaimChannelReward = [self] { return claimFor(self); };
    sheet.onLinkTelegram = [self] { return linkTelegramFor(self); };
    sheet.onPlanSelected = [self](SubscriptionPlan plan) { return paymentFor(self, std::move(plan)); };
    // The sheet calls into this state: a rebuilt main page closes it.
    sheet.owner = this;

    PlansSheetReloads reloads;
    reloads.plans = [billing] { return billing->loadSubscriptionPlans(); };
    // A signed-out account has no bonus status to ask for, so the reload stays unset.
    if (!billing->isSignedOut()) {
        reloads.channelReward = [billing] { return rewardAfterReload(billing); };
    }
    // Keeps the sheet's closer for openTelegramLinkForChannelReward, which has to close the sheet
    // before it opens the account page.
    const auto keepCloser = [self](std::function<void()> close) {
        if (self)
            self->m_closePlansSheet = std::move(close);
    };
    UiHost &ui = *m_services.ui;
    co_await billing->showPlansSheet(ui, std::move(sheet), std::move(reloads), keepCloser);
    if (!self)
        co_return;
    // The sheet is closed, so its closer must not be called again. The sync after it picks up what
    // changed while the sheet was open.
    m_closePlansSheet = nullptr;
    if (m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

// Not a pure query: it first syncs the security state from the session. Either source is enough,
// so an account that signed in with Telegram counts as linked even when the security state does
// not say so.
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

// Hands payForPlan the home's part of each step as closures. `billing` and `ui` are captured as
// raw pointers and must outlive the payment, while the screen is watched through `self`.
QCoro::Task<> HomePageState::openPaymentForPlan(SubscriptionPlan plan)
{
    QPointer<HomePageState> self(this);
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return;
    UiHost *ui = m_services.ui;
    PlanPaymentSteps steps;
    steps.shown = [self] { return !self.isNull(); };
    // A refusal shows its own message, with the text given here as the fallback when the policy
    // has none.
    steps.allowed = [self] {
        return self->m_notices->featureAllowed(QStringLiteral("payment_v1"),
                                               subscription_texts::versionNoLongerSupported.current(), true);
    };
    steps.prepare = [self] { return self->refreshPaymentData(); };
    // The sheet is built when this step runs, not here, so the Telegram link state is the one of
    // that moment. The plan is captured by value because this coroutine's argument is no longer
    // around for a later callback.
    steps.sheet = [self, billing, plan] {
        return planPaymentSheet(
            billing->payments(), plan, self->isTelegramLinked(), [self] { return linkTelegramFor(self); },
            [self](SubscriptionPlan picked) { return payFromBalanceFor(self, std::move(picked)); }, self.data());
    };
    steps.show = [billing, ui](PaymentSheet sheet) { return billing->showPaymentSheet(*ui, std::move(sheet)); };
    steps.after = [self] { return self->refreshAfterPayment(); };
    co_await payForPlan(std::move(steps));
}

QCoro::Task<> HomePageState::refreshPaymentData()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return;
    // Both loads start here and run side by side. Failures are swallowed, so the payment goes on
    // with whatever data is already loaded.
    auto methods = ignoringFailure(billing->loadPaymentMethods());
    auto account = ignoringFailure(billing->loadPaymentAccount());
    co_await std::move(methods);
    co_await std::move(account);
}

QCoro::Task<> HomePageState::refreshAfterPayment()
{
    HomeBilling *billing = m_services.billing;
    // Signing out during the payment leaves no account to refresh.
    if (!billing || billing->isSignedOut())
        co_return;
    QPointer<HomePageState> self(this);
    HomeSession *session = m_services.session;
    auto account = ignoringFailure(billing->loadPaymentAccount());
    // ignoringFailure takes only tasks without a value, so this load goes through outcomeOf
    // directly.
    auto reward = outcomeOf(billing->loadChannelRewardStatus());
    auto background = ignoringFailure(session->refreshInBackground());
    co_await std::move(account);
    const Outcome<std::optional<bool>> rewardLoaded = co_await std::move(reward);
    Q_UNUSED(rewardLoaded)
    co_await std::move(background);
    // `self` is tested first because the members after it may be read only while the screen
    // exists.
    if (self && m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

QCoro::Task<bool> HomePageState::payPlanFromBalance(SubscriptionPlan plan)
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return false;
    // The qualification picks the free function; the plain name would find this method. Nothing of
    // this object is used after the await, so the result is returned even if the screen has gone.
    const bool paid = co_await tavin::payPlanFromBalance(
        homePurchaseScreen(this, m_services.ui, m_services.seams.tapFeedback),
        [billing](QString id) { return billing->purchaseSubscriptionWithBalance(std::move(id)); }, std::move(plan));
    co_return paid;
}

// Has no await of its own: the snack bar is up when the call returns, and the feedback runs on
// unattended.
QCoro::Task<> HomePageState::showTelegramRequiredNotice()
{
    spawnLogged(m_services.seams.tapFeedback(), QStringLiteral("Tap feedback"));
    m_services.ui->showSnack(subscription_texts::telegramFirst.current(),
                             SnackOptions{std::chrono::seconds(3), false, false});
    co_return;
}

QCoro::Task<> HomePageState::openTelegramLinkForChannelReward()
{
    QPointer<HomePageState> self(this);
    // Closing can let openBillingPlansSheet run on and clear the member, so a copy is called; it
    // keeps the closure alive until it returns.
    if (const auto close = m_closePlansSheet)
        close();
    co_await showTelegramRequiredNotice();
    if (!self)
        co_return;
    // Sends the user to the account page's security part, where the link is made, and not to the
    // top-up.
    const QVariantMap flags{{QStringLiteral("openTopUp"), false}, {QStringLiteral("openAccountSecurity"), true}};
    UiHost *ui = m_services.ui;
    const RouteResult closed = co_await ui->openAndWait(ui_routes::account, flags);
    Q_UNUSED(closed)
    HomeBilling *billing = m_services.billing;
    // The account page has closed by now, so a link made there reaches the security state here.
    if (self && m_accountSecurity && billing && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
}

QCoro::Task<bool> HomePageState::claimChannelReward()
{
    HomeBilling *billing = m_services.billing;
    if (!billing)
        co_return false;
    QPointer<HomePageState> self(this);
    // Without a linked Telegram the claim is not sent at all; the user sees the notice and the
    // caller gets false.
    if (!isTelegramLinked()) {
        co_await showTelegramRequiredNotice();
        co_return false;
    }
    // A granted bonus runs the full session check, which rebuilds the main
    // page: the message goes out through the window's host before it.
    const bool granted = co_await claimChannelBonus(
        homePurchaseScreen(this, m_services.ui, m_services.seams.tapFeedback),
        [billing](auto answered) { return billing->claimChannelReward(std::move(answered)); });
    // The screen may not have survived the claim, so the sync is skipped without it; the caller
    // still learns that the bonus was granted.
    if (granted && self && m_accountSecurity && billing->session())
        m_accountSecurity->syncFromSession(*billing->session());
    co_return granted;
}

} // namespace tavin
