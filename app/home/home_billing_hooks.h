#pragma once

// Where billing plugs into the main page and the home screen: part of
// HomeServices. The hooks complete at once by default; HomeBilling (the
// session's and the payment controller's billing side) is what the home's
// plans and payment sheets run on, none over the home's fakes.

#include "accounts/session_billing/subscription_plan.h"

#include "usermanager.pb.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class PaymentController;
class SessionController;
class UiHost;
struct PaymentSheet;
struct PlansSheetReloads;
struct SubscriptionPlansSheet;

struct HomeBillingHooks {
    // The plans sheet, opened as a prompt, where the home has no HomeBilling;
    // completes when it has closed.
    std::function<QCoro::Task<>()> openPlansSheet;
    // The main page's refresh on start (payment data and the plan list); its
    // failures are ignored by the caller.
    std::function<QCoro::Task<>()> refreshOnStart;

    static HomeBillingHooks defaults();
};

class HomeBilling {
public:
    virtual ~HomeBilling() = default;
    virtual QList<SubscriptionPlan> offeredPlans() const = 0;
    virtual QList<SubscriptionPlan> allPlans() const = 0;
    virtual std::optional<bool> channelRewardClaimed() const = 0;
    // The sign-in method's label ("telegram", ...), empty when none.
    virtual QString authMethod() const = 0;
    virtual bool isSignedOut() const = 0;
    // The account security state's source; none in tests without a session.
    virtual const SessionController *session() const = 0;
    virtual QCoro::Task<QList<SubscriptionPlan>> loadSubscriptionPlans() = 0;
    virtual QCoro::Task<std::optional<bool>> loadChannelRewardStatus() = 0;
    virtual QCoro::Task<usermanager::PurchaseSubscriptionWithBalanceResponse>
    purchaseSubscriptionWithBalance(QString planId) = 0;
    // `answered` gets the answer before the session check a granted bonus runs.
    virtual QCoro::Task<usermanager::ClaimChannelSubscriptionRewardResponse>
    claimChannelReward(std::function<void(const usermanager::ClaimChannelSubscriptionRewardResponse &)> answered) = 0;
    virtual PaymentController *payments() const = 0;
    virtual QCoro::Task<> loadPaymentAccount() = 0;
    virtual QCoro::Task<> loadPaymentMethods() = 0;
    // Billing's sheet openers over the window's host.
    virtual QCoro::Task<> showPlansSheet(UiHost &ui, SubscriptionPlansSheet sheet, PlansSheetReloads reloads,
                                         std::function<void(std::function<void()>)> onCloser) = 0;
    virtual QCoro::Task<> showPaymentSheet(UiHost &ui, PaymentSheet sheet) = 0;
};

// Over a session and a payment controller; the sheets through billing's openers.
std::unique_ptr<HomeBilling> homeBillingOver(SessionController &session, PaymentController &payments);

// The main page's start refresh: payment methods, the account and the plan
// list at once, failures ignored.
QCoro::Task<> refreshBillingOnStart(HomeBilling &billing);

} // namespace tavin
