/*
 * Drives the account screen: it derives display texts from the session and payment controllers and
 * runs the screen's actions as coroutines. QML calls short void methods that spawn these
 * coroutines with a log label, and signals of the controllers are forwarded as the screen's own
 * change signals. refresh() is the common path back to current data, run on opening, on a pull and
 * after sheets or a granted reward. The screen can be deleted or hidden during a wait, so
 * coroutines hold a QPointer to it and test it before touching members again.
 */
#include "billing/account/account_screen_state.h"

#include "billing/payments/payment_controller.h"
#include "billing/payments/money_formats.h"
#include "ui/next_frame.h"
#include "billing/payment_sheet/payment_sheet_texts.h"
#include "billing/plans/subscription_texts.h"
#include "billing/guarded_forward.h"
#include "billing/screen_defaults.h"
#include "billing/history/transaction_history_state.h"

#include "accounts/security/account_security_section_state.h"
#include "accounts/session/session_controller.h"
#include "accounts/session/session_rules.h"
#include "backend/backend_error_localization.h"
#include "backend/client_version_policy.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "settings/payment_texts.h"
#include "settings/screen_hooks.h"
#include "ui/ui_host.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QSet>
#include <QTimeZone>

namespace tavin {

namespace {

// Loads of the refresh report failures as values already; anything else is ignored too.
template <typename T>
QCoro::Task<> ignoringFailure(QCoro::Task<T> task)
{
    // Awaiting is what brings a failure out; dropping it here lets the caller go on to await its
    // other loads.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

const AppLocalizations &lang() { return currentAppLocalizations(); }

template <typename... Values>
QString filled(const Tr4 &row, const Values &...values)
{
    // Several values go into one multi-argument arg() call, which replaces all markers in a single
    // pass, so a "%1" inside a value is not taken for a marker.
    return row.current().arg(values...);
}

void noteFailure(const QString &line, std::exception_ptr failure)
{
    static TaggedLogger log(QStringLiteral("AccountScreen"));
    log.logError(line, failure);
}

} // namespace

AccountScreenServices AccountScreenServices::process(UiHost *ui)
{
    // The other services stay empty here; withDefaults() fills them in when the screen is
    // constructed.
    AccountScreenServices services;
    services.ui = ui;
    return services;
}

// Consumes the object it is called on, hence the && qualifier. A pause that was already given is
// kept, so a caller can replace the real delay with its own.
AccountScreenServices AccountScreenServices::withDefaults() &&
{
    AccountScreenServices services = withProcessDefaults(std::move(*this));
    if (!services.pause)
        services.pause = [](std::chrono::milliseconds duration) { return delay(duration); };
    return services;
}

// Members are initialised in the order of their declaration, not of this list. m_services must be
// declared before the members taken from it, and m_session before m_security and m_plans, because
// building those two reads the session.
AccountScreenState::AccountScreenState(AccountScreenServices given, QObject *parent)
    : QObject(parent),
      m_services(std::move(given).withDefaults()),
      m_session(*m_services.session),
      m_payments(m_services.payments),
      m_ui(m_services.ui),
      m_security(std::make_unique<AccountSecurityController>(AccountSecurityState::fromSession(m_session),
                                                             m_services.security)),
      m_plans(subscriptionPlans())
{
    for (auto signal : {&SessionController::subscriptionIdChanged, &SessionController::subscriptionExpiresAtChanged,
                        &SessionController::allPlansChanged, &SessionController::offeredPlansChanged})
        connect(&m_session, signal, this, &AccountScreenState::subscriptionChanged);
    connect(&m_session, &SessionController::statusChanged, this, &AccountScreenState::subscriptionChanged);
    connect(&m_session, &SessionController::autoRenewChanged, this, &AccountScreenState::autoRenewChanged);
    // planText() and priceText() look in m_plans first, so a new plan list can change them without
    // any change in the session.
    connect(this, &AccountScreenState::plansChanged, this, &AccountScreenState::subscriptionChanged);
    connect(&m_session, &SessionController::profileChanged, this, &AccountScreenState::accountNameChanged);
    connect(&m_session, &SessionController::statusChanged, this, &AccountScreenState::accountNameChanged);
    connect(m_payments, &PaymentController::accountChanged, this, &AccountScreenState::balanceTextChanged);
    connect(m_payments, &PaymentController::errorChanged, this, &AccountScreenState::paymentErrorChanged);
    connect(m_security.get(), &AccountSecurityController::stateChanged, this, &AccountScreenState::securityChanged);
    // These texts are computed when read, so the signals alone make their readers fetch them in
    // the new language.
    onLanguageChange(this, [this] {
        emit subscriptionChanged();
        emit accountNameChanged();
        emit balanceTextChanged();
    });
    connectTrafficSection();
    connectReferralSection();
}

AccountScreenState::~AccountScreenState() = default;

// Only sets a flag; coroutines in flight are not cancelled by it.
void AccountScreenState::dispose() { m_disposed = true; }

void AccountScreenState::snack(const QString &text, std::chrono::milliseconds duration)
{
    if (m_ui && isShown())
        m_ui->showSnack(text, SnackOptions{duration, false, false});
}

bool AccountScreenState::telegramAvailable() const
{
    // A missing auth method compares unequal to "telegram", so it counts as not available unless
    // the security state says that Telegram is linked.
    return m_security->telegramLinked() || m_session.authMethod() == std::optional<QString>(QStringLiteral("telegram"));
}

QCoro::Task<> AccountScreenState::pause(std::chrono::milliseconds duration)
{
    // Copied into the coroutine frame, so the function object survives if the screen is deleted
    // during the wait.
    const auto wait = m_services.pause;
    co_await wait(duration);
}

void AccountScreenState::setPromoCodeInput(const QString &text)
{
    setIfChanged(this, m_promoCodeInput, text, &AccountScreenState::promoCodeInputChanged);
}

// Merges both lists in order, the first priced entry for an id winning. If allPlans has A at 299
// and B at 0, and offeredPlans has A at 199 and B at 50, the result is A at 299 and B at 50: the
// unpriced B is skipped before its id is marked as seen.
QList<SubscriptionPlan> AccountScreenState::subscriptionPlans() const
{
    QList<SubscriptionPlan> plans;
    QSet<QString> seen;
    for (const auto *list : {&m_session.allPlans(), &m_session.offeredPlans()}) {
        for (const SubscriptionPlan &plan : *list) {
            if (plan.price < 1 || seen.contains(plan.id))
                continue;
            seen.insert(plan.id);
            plans.append(plan);
        }
    }
    return plans;
}

QString AccountScreenState::accountHeaderName(const usermanager::GetMeResponse *profile,
                                              const std::optional<QString> &identity)
{
    // Tried in the order login, email, session identity. Without a profile only the identity is a
    // candidate, and when all are placeholders the localised fallback name is used.
    QStringList candidates;
    if (profile) {
        candidates << QString::fromStdString(profile->login()) << QString::fromStdString(profile->email());
    }
    candidates << identity.value_or(QString());
    for (const QString &candidate : std::as_const(candidates)) {
        const QString name = candidate.trimmed();
        if (!isPlaceholderIdentity(name))
            return name;
    }
    return subscription_texts::accountFallbackName.current();
}

QString AccountScreenState::accountName() const
{
    return accountHeaderName(m_session.profile().get(), m_session.identity());
}

QString AccountScreenState::balanceText() const
{
    const std::optional<PaymentAccount> &account = m_payments->account();
    // An account that is not loaded shows the "no value" text, so an unknown balance is not
    // mistaken for zero.
    if (!account)
        return subscription_texts::noValue.current();
    return payment_sheet_texts::rubles.current().arg(formatRubles(account->balance()));
}

QCoro::Task<> AccountScreenState::refresh(bool force)
{
    const QPointer<AccountScreenState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };

    // Shows the plans the session already holds before any network wait. An empty list is not
    // applied, so it does not wipe plans on display.
    if (const auto plans = subscriptionPlans(); shown() && !plans.isEmpty())
        setIfChanged(this, m_plans, plans, &AccountScreenState::plansChanged);
    // Without a session there is nothing to load: payment data is cleared, the security state
    // follows the session, and the run ends.
    if (m_session.isSignedOut()) {
        m_payments->reset();
        m_security->syncFromSession(m_session);
        co_return;
    }

    SessionController &session = m_session;
    PaymentController &payments = *m_payments;
    // QCoro tasks start running when they are created, so the loads overlap and the loop below
    // only collects them one after another. The loop uses locals of this frame, not the screen,
    // which may be gone by then.
    std::vector<QCoro::Task<>> loads;
    // An unforced refresh keeps a payment account that is already loaded.
    if (force || !payments.account())
        loads.push_back(ignoringFailure(payments.loadAccount()));
    loads.push_back(ignoringFailure(session.loadReferralInfo()));
    loads.push_back(ignoringFailure(session.loadChannelRewardStatus()));
    loads.push_back(ignoringFailure(session.loadAccountDevices()));
    loads.push_back(ignoringFailure(session.loadAutoRenewStatus()));
    loads.push_back(ignoringFailure(session.loadTrafficAutoTopUpStatus()));
    // This task is not wrapped in ignoringFailure, so an exception from it would leave refresh()
    // and reach the caller.
    loads.push_back(force ? session.refreshSession() : session.refreshInBackground());
    for (auto &load : loads)
        co_await std::move(load);

    if (!shown())
        co_return;
    // Done after the loads, so that the security state is taken from the updated session.
    m_security->syncFromSession(session);
    const auto plans = subscriptionPlans();
    if (!plans.isEmpty()) {
        setIfChanged(this, m_plans, plans, &AccountScreenState::plansChanged);
        co_return;
    }
    // Reached only when the session still has no priced plan after the refresh. This is one more
    // wait, so shown() is asked again before the result is stored.
    auto reload = session.loadSubscriptionPlans();
    const QList<SubscriptionPlan> loaded = co_await std::move(reload);
    if (shown())
        setIfChanged(this, m_plans, loaded, &AccountScreenState::plansChanged);
}

// --- opening and the version gate ---

QCoro::Task<> AccountScreenState::start(bool openTopUp, bool openAccountSecurity, QPointer<QQuickWindow> window)
{
    const QPointer<AccountScreenState> self(this);
    co_await refresh(false);
    if (!self || !isShown() || m_arrivalHandled || (!openTopUp && !openAccountSecurity))
        co_return;
    // Set before the next wait, so a second start() finishing its refresh meanwhile does not open
    // a sheet too. The flag is set only when a sheet was requested, so a plain opening leaves it
    // free.
    setIfChanged(this, m_arrivalHandled, true, &AccountScreenState::arrivalHandledChanged);
    co_await nextFrameOf(window);
    if (!self || !isShown())
        co_return;
    // If both sheets are requested, the top-up wins and the security sheet is not opened.
    if (openTopUp)
        co_await openPaymentSheet();
    else
        co_await openAccountSecuritySheet();
}

QCoro::Task<bool> AccountScreenState::checkFeatureAllowed(QString feature)
{
    const QPointer<AccountScreenState> self(this);
    ClientVersionPolicy &policy = clientVersionPolicy();
    const bool allowed = co_await policy.isFeatureAllowed(feature);
    // The policy's answer is returned even when the screen has gone; a refusal is then simply
    // silent. Callers must therefore still check the screen themselves after a true result.
    if (allowed || !self || !isShown())
        co_return allowed;
    QString text = clientVersionPolicy().userMessage();
    if (text.isEmpty())
        text = subscription_texts::versionNoLongerSupported.current();
    snack(text, std::chrono::seconds(4));
    co_return false;
}

QCoro::Task<> AccountScreenState::openAccountSecuritySheet()
{
    if (!m_ui || !isShown())
        co_return;
    const QPointer<AccountScreenState> self(this);
    // The sheet gets a callback that holds the screen weakly, since a change made there may need a
    // refresh of the screen below it.
    std::function<QCoro::Task<>()> refreshHost = [self] {
        return forwardWhileShown(self, &AccountScreenState::refresh, true);
    };
    UiHost &ui = *m_ui;
    co_await showAccountSecuritySheet(ui, m_session, *m_security, std::move(refreshHost));
}

QCoro::Task<> AccountScreenState::openTransactionHistory()
{
    const QPointer<AccountScreenState> self(this);
    const bool allowed = co_await checkFeatureAllowed(QStringLiteral("payment_v1"));
    // self comes before isShown() because the latter is a member call on an object that may no
    // longer exist.
    if (!allowed || !self || !isShown() || !m_ui)
        co_return;
    UiHost &ui = *m_ui;
    PaymentController &payments = *m_payments;
    co_await showTransactionHistory(ui, payments);
}

void AccountScreenState::logOut()
{
    // The logout task has already begun when the screens are cleared, and navigation does not wait
    // for it to finish.
    spawnLogged(m_session.logout(), QStringLiteral("Log out"));
    if (m_ui)
        m_ui->clearToRoot();
}

// --- the subscription section ---

bool AccountScreenState::subscriptionActive() const { return m_session.status() == AuthGateStatus::authorized; }

QString AccountScreenState::planText() const
{
    const std::optional<QString> &id = m_session.subscriptionId();
    if (!id || id->isEmpty())
        return subscription_texts::noValue.current();
    const std::optional<SubscriptionPlan> plan = findSubscriptionPlan(id);
    // An id that is in none of the lists still gets a name: planDisplayName then works from the id
    // and an empty plan name.
    return planDisplayName(lang(), *id, plan ? plan->name : QString());
}

QString AccountScreenState::priceText() const
{
    // Unlike the name, a price cannot be derived from the id alone, so an unlisted plan shows the
    // "no value" text.
    const std::optional<SubscriptionPlan> plan = findSubscriptionPlan(m_session.subscriptionId());
    if (!plan)
        return subscription_texts::noValue.current();
    return filled(subscription_texts::priceForDays, formatRubles(QString::number(plan->price)),
                  subscription_texts::daysCount.current(plan->durationDays));
}

QString AccountScreenState::validUntilText() const
{
    const std::optional<qint64> &expiry = m_session.subscriptionExpiresAt();
    return expiry ? formatExpiryDate(*expiry) : subscription_texts::noValue.current();
}

bool AccountScreenState::autoRenewKnown() const { return m_session.autoRenew().has_value(); }

// Unknown reads as off here; autoRenewKnown() tells the two cases apart.
bool AccountScreenState::autoRenewEnabled() const { return m_session.autoRenew().value_or(false); }

std::optional<SubscriptionPlan>
AccountScreenState::findSubscriptionPlan(const std::optional<QString> &subscriptionId) const
{
    if (!subscriptionId || subscriptionId->isEmpty())
        return std::nullopt;
    // The list on display is searched first. The session's lists follow unfiltered, so a held plan
    // with a price of 0, which subscriptionPlans() leaves out, can still be found.
    for (const auto *list : {&m_plans, &m_session.allPlans(), &m_session.offeredPlans()}) {
        for (const SubscriptionPlan &plan : *list) {
            if (plan.id == *subscriptionId)
                return plan;
        }
    }
    return std::nullopt;
}

QString AccountScreenState::formatExpiryDate(qint64 unixSeconds)
{
    // The day shown is that of the local zone: 1700000000 is 22:13 UTC on 14.11.2023 and gives
    // "15.11.2023" at UTC+3.
    return QDateTime::fromMSecsSinceEpoch(unixSeconds * 1000, QTimeZone::utc())
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy"));
}

// --- the payment sheet ---

QCoro::Task<> AccountScreenState::preparePayment(bool includeMethods)
{
    PaymentController &payments = *m_payments;
    // Started before the payment methods, so the two loads overlap although they are awaited in
    // turn. Both ignore failures, so the sheet can open even if one of them fails.
    auto account = ignoringFailure(payments.loadAccount());
    if (includeMethods) {
        auto methods = ignoringFailure(payments.loadPaymentMethods());
        co_await std::move(methods);
    }
    co_await std::move(account);
}

QCoro::Task<> AccountScreenState::openPaymentSheet(std::optional<SubscriptionPlan> plan)
{
    if (!m_ui)
        co_return;
    const QPointer<AccountScreenState> self(this);
    // The steps handed to payForPlan. allowed, prepare, sheet and after use self without a test of
    // their own, so they may be called only while shown() returns true.
    PlanPaymentSteps steps;
    steps.shown = [self] { return self && self->isShown(); };
    steps.allowed = [self] { return self->checkFeatureAllowed(QStringLiteral("payment_v1")); };
    // Payment methods are loaded here only for a chosen plan; a top-up without a plan loads just
    // the account.
    steps.prepare = [self, withMethods = plan.has_value()] { return self->preparePayment(withMethods); };
    steps.sheet = [self, plan] {
        return planPaymentSheet(
            self->m_payments, plan, self->m_security->telegramLinked(),
            [self] { return forwardWhileShown(self, &AccountScreenState::openAccountSecuritySheet); },
            [self](SubscriptionPlan picked) {
                return forwardWhileShown(self, &AccountScreenState::payPlanFromBalance, std::move(picked));
            },
            self.data());
    };
    // Holds its own copies of the opener and the host pointer, so showing the sheet does not go
    // through the screen.
    steps.show = [open = m_services.paymentSheet, ui = m_ui](PaymentSheet sheet) {
        return open(*ui, std::move(sheet));
    };
    steps.after = [self] { return self->refresh(true); };
    co_await payForPlan(std::move(steps));
}

QCoro::Task<> AccountScreenState::showPaymentSheetThenRefresh(PaymentSheet sheet)
{
    const QPointer<AccountScreenState> self(this);
    // A copy in this frame, so the opener outlives the screen if that is deleted while the sheet
    // is open. The host is dereferenced without a test: m_ui must be set before this is called.
    const auto open = m_services.paymentSheet;
    UiHost &ui = *m_ui;
    co_await open(ui, std::move(sheet));
    if (self && isShown())
        co_await refresh(true);
}

void AccountScreenState::purchaseFailed(const QString &text)
{
    spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
    snack(text, std::chrono::seconds(2));
}

PlanPurchaseScreen AccountScreenState::purchaseScreen()
{
    // What the shared purchase flow needs from a screen. Only shown looks at the screen, through
    // the weak pointer, so the other callbacks can still be called after it has gone.
    const QPointer<AccountScreenState> self(this);
    PlanPurchaseScreen screen;
    screen.ui = m_ui;
    screen.shown = [self] { return self && self->isShown(); };
    screen.tapFeedback = [] { spawnLogged(tapFeedback(), QStringLiteral("Tap feedback")); };
    screen.rewardSnack = std::chrono::seconds(4);
    screen.balanceFailureText = [](std::exception_ptr failure) { return localizePaymentError(failure); };
    screen.logTag = QStringLiteral("AccountScreen");
    return screen;
}

QCoro::Task<bool> AccountScreenState::payPlanFromBalance(SubscriptionPlan plan)
{
    // The purchase callback captures the session, not the screen, so it does not depend on the
    // screen surviving the wait.
    SessionController *session = &m_session;
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    const bool paid = co_await tavin::payPlanFromBalance(
        purchaseScreen(), [session](QString id) { return session->purchaseSubscriptionWithBalance(std::move(id)); },
        std::move(plan));
    co_return paid;
}

// --- the plans sheet ---

QCoro::Task<> AccountScreenState::openPlansSheet()
{
    if (!m_ui)
        co_return;
    const QPointer<AccountScreenState> self(this);
    SubscriptionPlansSheet sheet;
    sheet.plans = pricedPlans(subscriptionPlans());
    // With no priced plan yet, the sheet opens in its loading state while the reload below fetches
    // the list.
    sheet.plansLoading = sheet.plans.isEmpty();
    sheet.telegramLinked = telegramAvailable();
    sheet.channelRewardClaimed = m_session.channelRewardClaimed();
    sheet.onClaimChannelReward = [self] { return forwardWhileShown(self, &AccountScreenState::claimChannelReward); };
    // Linking closes the plans sheet first, then opens account security.
    const auto closePlans = std::make_shared<std::function<void()>>();
    sheet.onLinkTelegram = [self, closePlans] {
        // The shared function is empty until keepCloser has run and again after the sheet has
        // ended, so it is tested before the call.
        if (*closePlans)
            (*closePlans)();
        return forwardWhileShown(self, &AccountScreenState::openAccountSecuritySheet);
    };
    sheet.onPlanSelected = [self](SubscriptionPlan plan) {
        return forwardWhileShown(self, &AccountScreenState::paymentAfterPick, std::move(plan));
    };
    sheet.owner = this;

    SessionController *session = &m_session;
    PlansSheetReloads reloads;
    reloads.plans = [session] { return session->loadSubscriptionPlans(); };
    // Left unset for a signed-out session, so no reward status is requested without an account.
    if (!session->isSignedOut())
        reloads.channelReward = [session] { return channelRewardAfterReload(session); };
    // Plans reloaded by the sheet also replace the screen's own list, so the texts behind it use
    // the same plans.
    reloads.plansApplied = [self](const QList<SubscriptionPlan> &plans) {
        if (self && self->isShown())
            setIfChanged(self.data(), self->m_plans, plans, &AccountScreenState::plansChanged);
    };
    UiHost &ui = *m_ui;
    // The closer exists only once the sheet's state has been created, so it is stored through the
    // shared pointer that onLinkTelegram already holds. It is emptied when the sheet ends, so a
    // late link action does not call the closer of a finished sheet.
    const auto keepCloser = [closePlans](SubscriptionPlansSheetState *state) { *closePlans = state->sheet().onClose; };
    co_await showSubscriptionPlansSheet(ui, std::move(sheet), std::move(reloads), keepCloser);
    *closePlans = nullptr;
    if (self && isShown())
        co_await refresh(true);
}

QCoro::Task<> AccountScreenState::paymentAfterPick(SubscriptionPlan plan)
{
    const QPointer<AccountScreenState> self(this);
    // Leaves a gap between the plan choice and the payment sheet; the screen can close during it,
    // hence the check that follows.
    co_await pause(planToPaymentPause);
    if (self && self->isShown())
        co_await self->openPaymentSheet(std::move(plan));
}

QCoro::Task<std::optional<bool>> AccountScreenState::channelRewardAfterReload(SessionController *session)
{
    // The loaded value is dropped in favour of what the session holds afterwards, so an empty
    // result still yields the session's last known status.
    const std::optional<bool> loaded = co_await session->loadChannelRewardStatus();
    Q_UNUSED(loaded)
    co_return std::optional<bool>(session->channelRewardClaimed());
}

QCoro::Task<bool> AccountScreenState::claimChannelReward()
{
    const QPointer<AccountScreenState> self(this);
    // Without Telegram the claim is not sent: the user is told why, gets the security sheet to
    // link an account, and the answer is false even if linking succeeds there.
    if (!telegramAvailable()) {
        snack(subscription_texts::telegramFirst.current(), std::chrono::seconds(4));
        co_await openAccountSecuritySheet();
        co_return false;
    }
    SessionController *session = &m_session;
    const bool granted = co_await claimChannelBonus(
        purchaseScreen(), [session](auto answered) { return session->claimChannelReward(std::move(answered)); });
    // Only the refresh depends on the screen; a granted reward is returned as true even after it
    // has closed.
    if (granted && self && isShown())
        co_await refresh(true);
    co_return granted;
}

// --- auto-renewal ---

QCoro::Task<> AccountScreenState::toggleAutoRenew(bool enabled)
{
    // A second change is ignored while the first is in flight, so two requests cannot overtake
    // each other.
    if (m_autoRenewBusy)
        co_return;
    const QPointer<AccountScreenState> self(this);
    setIfChanged(this, m_autoRenewBusy, true, &AccountScreenState::autoRenewBusyChanged);
    // A failure arrives as a value, so it can be logged and shown after the check that the screen
    // still exists.
    Outcome<void> changed = co_await outcomeOf(m_session.setAutoRenewEnabled(enabled));
    if (!self || !isShown())
        co_return;
    if (changed.failure) {
        noteFailure(QStringLiteral("⚠️ Auto-renewal change failed: "), changed.failure);
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        snack(subscription_texts::autoRenewFailed.current(), std::chrono::seconds(4));
    } else {
        snack((enabled ? subscription_texts::autoRenewOn : subscription_texts::autoRenewOff).current(),
              std::chrono::seconds(4));
    }
    setIfChanged(this, m_autoRenewBusy, false, &AccountScreenState::autoRenewBusyChanged);
    // The switch was moved by hand: it reads the session's value again.
    emit autoRenewChanged();
}

// --- QML ---

void AccountScreenState::begin(bool openTopUp, bool openAccountSecurity, QQuickWindow *window)
{
    // The window is held weakly because start() first waits for a whole refresh and uses it only
    // afterwards.
    spawnLogged(start(openTopUp, openAccountSecurity, QPointer<QQuickWindow>(window)),
                QStringLiteral("Opening the account screen"));
}

// No plan is passed, which makes the payment sheet a plain balance top-up.
void AccountScreenState::topUp() { spawnLogged(openPaymentSheet(), QStringLiteral("Account top-up")); }

void AccountScreenState::choosePlan() { spawnLogged(openPlansSheet(), QStringLiteral("Account plans")); }

void AccountScreenState::setAutoRenew(bool enabled)
{
    spawnLogged(toggleAutoRenew(enabled), QStringLiteral("Auto-renewal"));
}

void AccountScreenState::openSecurity() { spawnLogged(openAccountSecuritySheet(), QStringLiteral("Account security")); }

void AccountScreenState::openHistory() { spawnLogged(openTransactionHistory(), QStringLiteral("Transaction history")); }

void AccountScreenState::signOut() { logOut(); }

void AccountScreenState::pullToRefresh()
{
    if (m_refreshing || !isShown())
        return;
    // Must come before the spawn. A signed-out refresh finishes without waiting, so
    // pulledRefresh() would clear the flag first and setting it afterwards would leave it on.
    setIfChanged(this, m_refreshing, true, &AccountScreenState::refreshingChanged);
    spawnLogged(pulledRefresh(), QStringLiteral("Account refresh"));
}

QCoro::Task<> AccountScreenState::pulledRefresh()
{
    const QPointer<AccountScreenState> self(this);
    co_await refresh(true);
    // Tests only that the screen exists, not that it is shown, so the flag is also cleared on a
    // hidden screen.
    if (self)
        setIfChanged(this, m_refreshing, false, &AccountScreenState::refreshingChanged);
}

} // namespace tavin
