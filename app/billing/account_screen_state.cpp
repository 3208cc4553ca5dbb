/*
 * Keeps the account screen's plan list and security state in step with the session. refresh does
 * the work: it shows the plans already known, starts the loads together, waits for them and then
 * copies the results, as long as the screen is still shown. Once dispose is called or the object
 * is gone, later results are dropped.
 */
#include "billing/account_screen_state.h"

#include "billing/payment_controller.h"

#include "accounts/session/session_controller.h"

#include <QSet>

namespace tavin {

namespace {

// Loads of the refresh report failures as values already; anything else is ignored too.
template <typename T>
QCoro::Task<> ignoringFailure(QCoro::Task<T> task)
{
    // The task is awaited inside the try, so a throw ends here and the other loads are still
    // waited for.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace

AccountScreenState::AccountScreenState(QObject *parent)
    : AccountScreenState(SessionController::instance(), PaymentController::instance(), parent)
{
}

// m_session is declared before m_plans, so subscriptionPlans can already read it here.
AccountScreenState::AccountScreenState(SessionController &session, PaymentController &payments, QObject *parent)
    : QObject(parent), m_session(session), m_payments(&payments),
      m_security(std::make_unique<AccountSecurityController>(AccountSecurityState::fromSession(session))),
      m_plans(subscriptionPlans())
{
}

AccountScreenState::~AccountScreenState() = default;

void AccountScreenState::dispose() { m_disposed = true; }

void AccountScreenState::setPromoCodeInput(const QString &text)
{
    if (m_promoCodeInput == text)
        return;
    m_promoCodeInput = text;
    emit promoCodeInputChanged();
}

void AccountScreenState::setPlans(QList<SubscriptionPlan> plans)
{
    if (m_plans == plans)
        return;
    m_plans = std::move(plans);
    emit plansChanged();
}

QList<SubscriptionPlan> AccountScreenState::subscriptionPlans() const
{
    QList<SubscriptionPlan> plans;
    QSet<QString> seen;
    for (const auto *list : {&m_session.allPlans(), &m_session.offeredPlans()}) {
        for (const SubscriptionPlan &plan : *list) {
            // An id is recorded only for an accepted plan: priced 0 in the first list and 5 in the
            // second, the plan is taken from the second.
            if (plan.price < 1 || seen.contains(plan.id))
                continue;
            seen.insert(plan.id);
            plans.append(plan);
        }
    }
    return plans;
}

QCoro::Task<> AccountScreenState::refresh(bool force)
{
    // The screen may be deleted during a wait, so this guarded pointer is tested before a member
    // is used again.
    const QPointer<AccountScreenState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };

    if (const auto plans = subscriptionPlans(); shown() && !plans.isEmpty())
        setPlans(plans);
    if (m_session.isSignedOut()) {
        m_payments->reset();
        m_security->syncFromSession(m_session);
        co_return;
    }

    // Taken before the first wait, so the later session calls need no member of an object that may
    // be gone.
    SessionController &session = m_session;
    PaymentController &payments = *m_payments;
    // A QCoro::Task starts running when its function is called, so these loads overlap and the
    // loop below only waits for them to end.
    std::vector<QCoro::Task<>> loads;
    if (force || !payments.account())
        loads.push_back(ignoringFailure(payments.loadAccount()));
    loads.push_back(ignoringFailure(session.loadReferralInfo()));
    loads.push_back(ignoringFailure(session.loadChannelRewardStatus()));
    loads.push_back(ignoringFailure(session.loadAccountDevices()));
    loads.push_back(ignoringFailure(session.loadAutoRenewStatus()));
    loads.push_back(ignoringFailure(session.loadTrafficAutoTopUpStatus()));
    loads.push_back(force ? session.refreshSession() : session.refreshInBackground());
    for (auto &load : loads)
        co_await std::move(load);

    if (!shown())
        co_return;
    m_security->syncFromSession(session);
    const auto plans = subscriptionPlans();
    if (!plans.isEmpty()) {
        setPlans(plans);
        co_return;
    }
    auto reload = session.loadSubscriptionPlans();
    const QList<SubscriptionPlan> loaded = co_await std::move(reload);
    // Set as returned, even when empty.
    if (shown())
        setPlans(loaded);
}

} // namespace tavin
