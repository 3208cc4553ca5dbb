/*
 * Adapts a session and a payment controller to the one billing interface the home's sheets run on,
 * and supplies do-nothing hooks for a home without billing. The adapter keeps no state of its own:
 * calls go straight to one of the two controllers, or to billing's sheet openers with the window's
 * host. The start refresh works on the interface alone, so it runs over any implementation of it.
 */
#include "home/home_billing_hooks.h"

#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "accounts/session/session_controller.h"
#include "core/async.h"
#include "settings/screen_hooks.h"

namespace tavin {

HomeBillingHooks HomeBillingHooks::defaults()
{
    // Both hooks are filled because calling an empty std::function throws; a caller can await
    // either without testing it first.
    HomeBillingHooks hooks;
    hooks.openPlansSheet = [] { return noOpAsync(); };
    hooks.refreshOnStart = [] { return noOpAsync(); };
    return hooks;
}

namespace {

// Holds plain references, so the session and the payment controller must outlive this object and
// the tasks it hands out.
class SessionBilling : public HomeBilling {
public:
    SessionBilling(SessionController &session, PaymentController &payments) : m_session(session), m_payments(payments)
    {
    }

    QList<SubscriptionPlan> offeredPlans() const override { return m_session.offeredPlans(); }
    QList<SubscriptionPlan> allPlans() const override { return m_session.allPlans(); }
    std::optional<bool> channelRewardClaimed() const override { return m_session.channelRewardClaimed(); }
    // No sign-in method becomes an empty string, which compares unequal to every real label.
    QString authMethod() const override { return m_session.authMethod().value_or(QString()); }
    bool isSignedOut() const override { return m_session.isSignedOut(); }
    const SessionController *session() const override { return &m_session; }
    QCoro::Task<QList<SubscriptionPlan>> loadSubscriptionPlans() override { return m_session.loadSubscriptionPlans(); }
    QCoro::Task<std::optional<bool>> loadChannelRewardStatus() override { return m_session.loadChannelRewardStatus(); }
    QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse>
    purchaseSubscriptionWithBalance(QString planId) override
    {
        return m_session.purchaseSubscriptionWithBalance(std::move(planId));
    }
    QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse> claimChannelReward(
        std::function<void(const usermanager::ClaimChannelSubscriptionRewardResponse &)> answered) override
    {
        return m_session.claimChannelReward(std::move(answered));
    }
    PaymentController *payments() const override { return &m_payments; }
    QCoro::Task<> loadPaymentAccount() override { return m_payments.loadAccount(); }
    QCoro::Task<> loadPaymentMethods() override { return m_payments.loadPaymentMethods(); }
    QCoro::Task<> showPlansSheet(UiHost &ui, SubscriptionPlansSheet sheet, PlansSheetReloads reloads,
                                 std::function<void(std::function<void()>)> onCloser) override
    {
        // The closer exists only once the sheet has its state, so it is handed out from this
        // callback and not returned. An empty `onCloser` is allowed and skipped.
        return showSubscriptionPlansSheet(ui, std::move(sheet), std::move(reloads),
                                          [onCloser](SubscriptionPlansSheetState *state) {
                                              if (onCloser)
                                                  onCloser(state->sheet().onClose);
                                          });
    }
    QCoro::Task<> showPaymentSheet(UiHost &ui, PaymentSheet sheet) override
    {
        // The qualification is needed: inside the class the plain name finds this method, which
        // would call itself without end.
        return tavin::showPaymentSheet(ui, std::move(sheet));
    }

private:
    SessionController &m_session;
    PaymentController &m_payments;
};

} // namespace

std::unique_ptr<HomeBilling> homeBillingOver(SessionController &session, PaymentController &payments)
{
    return std::make_unique<SessionBilling>(session, payments);
}

QCoro::Task<> refreshBillingOnStart(HomeBilling &billing)
{
    // QCoro tasks start when they are created, so all three loads are under way before the first
    // await below. Awaiting each call where it is made would run them one after another.
    auto methods = outcomeOf(billing.loadPaymentMethods());
    auto account = outcomeOf(billing.loadPaymentAccount());
    auto plans = outcomeOf(billing.loadSubscriptionPlans());
    // Each outcome holds its load's failure instead of throwing it, so a failed first load does
    // not keep the other two from being awaited.
    const Outcome<void> loadedMethods = co_await std::move(methods);
    const Outcome<void> loadedAccount = co_await std::move(account);
    const Outcome<QList<SubscriptionPlan>> loadedPlans = co_await std::move(plans);
    Q_UNUSED(loadedMethods)
    Q_UNUSED(loadedAccount)
    Q_UNUSED(loadedPlans)
}

} // namespace tavin
