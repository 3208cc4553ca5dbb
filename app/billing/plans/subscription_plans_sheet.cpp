/*
 * Backs the plans sheet: it turns plans into card texts, keeps the sheet's inputs and busy flags
 * in a state object, and runs the plan choice, the bonus claim and the reloads.
 * showSubscriptionPlansSheet creates the state, opens the route, replaces onClose with one that
 * closes that route, starts the reloads and waits for the route to finish. Inputs change as a
 * whole through update(), which signals the view. Coroutines here can outlive the sheet, so they
 * keep copies of the callbacks and check that the state still exists before touching it.
 */
#include "billing/plans/subscription_plans_sheet.h"

#include "billing/billing_routes.h"
#include "billing/plans/subscription_texts.h"

#include "accounts/accounts_build_settings.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "settings/appearance_settings.h"
#include "settings/link_launcher.h"
#include "settings/payment_texts.h"
#include "ui/ui_host.h"

#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include <cmath>
#include <memory>

namespace tavin {

namespace {

// The news channel's link, parsed at its first use.
const QUrl &newsChannelUrl()
{
    // Trimmed first, because strict parsing doesn't tolerate stray whitespace around the link.
    static const QUrl url(QString::fromUtf8(accounts_build::newsChannelUrl).trimmed(), QUrl::StrictMode);
    return url;
}

QString filled(const Tr4 &row, const AppLocalizations &l10n, const QString &value) { return row.in(l10n).arg(value); }

} // namespace

double weeklyPrice(std::int64_t price, int durationDays)
{
    // 700 for 30 days is 700 / 4.2857 = 163.33 after rounding to two decimals. A duration of zero
    // or less counts as one week, which avoids a division by zero and gives the full price.
    const double weeks = durationDays > 0 ? durationDays / 7.0 : 1.0;
    return std::round(double(price) / weeks * 100.0) / 100.0;
}

QString planTrafficLine(const SubscriptionPlan &plan, const AppLocalizations &l10n)
{
    // Included traffic wins over the mode: a billable plan with 50 GB shows the 50 GB line. Only
    // without it do the mode and the billable flag choose between the other two texts.
    if (plan.includedTrafficGb > 0)
        return filled(subscription_texts::builtInTraffic, l10n, QString::number(plan.includedTrafficGb));
    if (plan.planMode.trimmed().toUpper() == QLatin1String("TAVIN_5G") || plan.billable)
        return subscription_texts::noBuiltInTraffic.in(l10n);
    return subscription_texts::trafficNotCharged.in(l10n);
}

PlanCardValues planCardValues(const SubscriptionPlan &plan, int index, const AppLocalizations &l10n)
{
    PlanCardValues card;
    card.daysText = subscription_texts::daysCount.in(l10n, plan.durationDays);
    card.title = planDisplayNameOf(l10n, plan);
    card.price = plan.price;
    card.pricePerWeek = weeklyPrice(plan.price, plan.durationDays);
    // The colour follows the position, not the plan: indexes 0 and 2 are blue, 1 is violet, so
    // removing a plan recolours those after it.
    card.gradient = index % 2 == 0 ? PlanCardGradient::blue : PlanCardGradient::violet;
    card.lines << (plan.description.isEmpty() ? filled(subscription_texts::accessFor, l10n, card.daysText)
                                              : plan.description);
    card.lines << planTrafficLine(plan, l10n);
    return card;
}

bool channelOfferShown(bool claimedHere, const std::optional<bool> &channelRewardClaimed)
{
    // Only a known true hides the offer; both false and "not known yet" leave it visible, unless
    // the bonus was claimed here.
    return !claimedHere && channelRewardClaimed != std::optional<bool>(true);
}

QList<SubscriptionPlan> pricedPlans(const QList<SubscriptionPlan> &plans)
{
    QList<SubscriptionPlan> kept;
    for (const SubscriptionPlan &plan : plans) {
        // Drops plans priced at zero or below and keeps the order of the rest.
        if (plan.price > 0)
            kept.append(plan);
    }
    return kept;
}

SubscriptionPlansSheetState::SubscriptionPlansSheetState(SubscriptionPlansSheet sheet,
                                                         std::function<QCoro::Task<bool>(QString)> openLink,
                                                         QObject *parent)
    : QObject(parent), m_sheet(std::move(sheet)), m_openLink(std::move(openLink))
{
    if (!m_openLink)
        m_openLink = [](QString url) { return openUrlExternally(std::move(url)); };
    // cards() builds its texts in the current language, so the view must be told to read them
    // again.
    onLanguageChange(this, [this] { emit cardsChanged(); });
}

void SubscriptionPlansSheetState::update(SubscriptionPlansSheet sheet)
{
    // Compared before the move overwrites the old plans. The cards are announced only when the
    // plans differ, so a change of the bonus state alone doesn't rebuild them.
    const bool plansDiffer = sheet.plans != m_sheet.plans;
    m_sheet = std::move(sheet);
    if (plansDiffer)
        emit cardsChanged();
    emit sheetChanged();
}

QVariantList SubscriptionPlansSheetState::cards() const
{
    const AppLocalizations &l10n = currentAppLocalizations();
    QVariantList cards;
    for (int i = 0; i < m_sheet.plans.size(); ++i) {
        const PlanCardValues card = planCardValues(m_sheet.plans[i], i, l10n);
        const QString days = card.daysText;
        cards.append(QVariantMap{
            {QStringLiteral("title"), card.title},
            {QStringLiteral("priceText"), filled(subscription_texts::priceRubles, l10n, QString::number(card.price))},
            {QStringLiteral("forDaysText"), filled(subscription_texts::forDays, l10n, days)},
            {QStringLiteral("weeklyText"),
             filled(subscription_texts::pricePerWeek, l10n, QString::number(card.pricePerWeek, 'f', 2))},
            {QStringLiteral("lines"), card.lines},
            {QStringLiteral("gradient"),
             card.gradient == PlanCardGradient::blue ? QStringLiteral("blue") : QStringLiteral("violet")},
            {QStringLiteral("proAccent"), card.title == QLatin1String("Pro")},
            {QStringLiteral("key"), QStringLiteral("upgrade_buy_") + card.title},
            {QStringLiteral("buttonText"),
             (m_busy ? subscription_texts::processing : subscription_texts::choosePlan).in(l10n)},
            {QStringLiteral("buttonName"), subscription_texts::choosePlanNamed.in(l10n).arg(card.title)},
        });
    }
    return cards;
}

void SubscriptionPlansSheetState::setBusy(bool v)
{
    // The cards' buttons read the flag.
    if (setIfChanged(this, m_busy, v, &SubscriptionPlansSheetState::busyChanged))
        emit cardsChanged();
}

void SubscriptionPlansSheetState::setClaiming(bool v)
{
    setIfChanged(this, m_claiming, v, &SubscriptionPlansSheetState::claimingChanged);
}

// The plan is taken by value, because update() may replace the sheet's list while the payment is
// awaited.
QCoro::Task<> SubscriptionPlansSheetState::pickPlan(SubscriptionPlan plan)
{
    if (m_busy)
        co_return;
    QPointer<SubscriptionPlansSheetState> self(this);
    setBusy(true);
    // The sheet may be gone once the opener's payment returns: keep the callbacks.
    const auto onClose = m_sheet.onClose;
    const auto onPlanSelected = m_sheet.onPlanSelected;
    // The sheet closes before the payment starts, and this object may be deleted from then on;
    // what follows uses only the local copies and the guarded pointer.
    if (onClose)
        onClose();
    // The outcome is held until the flag is cleared, so a failed payment can't leave the buttons
    // stuck on the processing text.
    Outcome<void> selected;
    if (onPlanSelected)
        selected = co_await outcomeOf(onPlanSelected(std::move(plan)));
    if (self)
        setBusy(false);
    selected.take();
}

QCoro::Task<> SubscriptionPlansSheetState::claimTrial()
{
    if (m_claiming)
        co_return;
    // Only the linking runs here; the claim doesn't follow by itself and needs another call once
    // the sheet says Telegram is linked.
    if (!m_sheet.telegramLinked) {
        if (const auto link = m_sheet.onLinkTelegram)
            co_await link();
        co_return;
    }
    QPointer<SubscriptionPlansSheetState> self(this);
    const auto onClaim = m_sheet.onClaimChannelReward;
    if (!onClaim)
        co_return;
    setClaiming(true);
    Outcome<bool> granted = co_await outcomeOf(onClaim());
    if (self) {
        // The value is read only when there was no failure. A refused claim returns false and
        // leaves m_claimed alone; once set, the flag survives update(), since it is kept outside
        // m_sheet.
        if (!granted.failure && *granted.value && !m_claimed) {
            m_claimed = true;
            emit sheetChanged();
        }
        setClaiming(false);
    }
    granted.take();
}

QCoro::Task<> SubscriptionPlansSheetState::openNewsChannel()
{
    const auto open = m_openLink;
    Outcome<bool> opened = co_await outcomeOf(open(newsChannelUrl().toString(QUrl::FullyEncoded)));
    Q_UNUSED(opened)
}

void SubscriptionPlansSheetState::pick(int index)
{
    // The index comes from outside and may belong to an older list: if three plans have shrunk to
    // two, index 2 is ignored.
    if (index < 0 || index >= m_sheet.plans.size())
        return;
    spawnLogged(pickPlan(m_sheet.plans[index]), QStringLiteral("Choosing a plan"));
}

void SubscriptionPlansSheetState::claim() { spawnLogged(claimTrial(), QStringLiteral("Claiming the channel bonus")); }

void SubscriptionPlansSheetState::openChannel()
{
    spawnLogged(openNewsChannel(), QStringLiteral("Opening the news channel"));
}

void SubscriptionPlansSheetState::close()
{
    if (m_sheet.onClose)
        m_sheet.onClose();
}

namespace {

// Shared by the opener and the reloads. Both conditions are needed, as the route may finish while
// the state still exists, and the state may be deleted before the opener resumes.
struct OpenSheet {
    QPointer<SubscriptionPlansSheetState> state;
    bool open = true;
    bool applies() const { return open && state; }
};

QCoro::Task<> reloadPlans(std::shared_ptr<OpenSheet> shown, PlansSheetReloads reloads)
{
    Outcome<QList<SubscriptionPlan>> loaded = co_await outcomeOf(reloads.plans());
    if (!shown->applies())
        co_return;
    // Read after the wait, not before: the two reloads run side by side, and a copy taken earlier
    // would overwrite what the other one has applied meanwhile.
    SubscriptionPlansSheet sheet = shown->state->sheet();
    // Cleared on failure too, so the loading mark goes away and the earlier plans stay.
    sheet.plansLoading = false;
    if (!loaded.failure && loaded.value) {
        sheet.plans = pricedPlans(*loaded.value);
        if (reloads.plansApplied)
            reloads.plansApplied(sheet.plans);
    }
    shown->state->update(std::move(sheet));
}

QCoro::Task<> reloadChannelReward(std::shared_ptr<OpenSheet> shown, PlansSheetReloads reloads)
{
    Outcome<std::optional<bool>> loaded = co_await outcomeOf(reloads.channelReward());
    // A failed reload keeps the former value. The outer optional tells whether an answer came; the
    // inner one may be empty, and is then applied as "not known".
    if (loaded.failure || !loaded.value || !shown->applies())
        co_return;
    SubscriptionPlansSheet sheet = shown->state->sheet();
    sheet.channelRewardClaimed = *loaded.value;
    shown->state->update(std::move(sheet));
}

} // namespace

QCoro::Task<> showSubscriptionPlansSheet(UiHost &ui, SubscriptionPlansSheet sheet, PlansSheetReloads reloads,
                                         std::function<void(SubscriptionPlansSheetState *)> onOpened)
{
    // This and the owner below must be read before the sheet is moved into the state.
    const auto givenOnClose = sheet.onClose;
    const RouteOptions options = RouteOptions::contentSheet(sheet_heights::maximum).ownedBy(sheet.owner);
    auto *state = new SubscriptionPlansSheetState(std::move(sheet));
    // The state has no parent, so this keeps the QML garbage collector from deleting it while C++
    // code still uses it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    auto shown = std::make_shared<OpenSheet>();
    shown->state = state;
    const RouteHandle route = ui.openWithState(billing_routes::plansSheet, QStringLiteral("sheet"), state, options);

    // Close this sheet's own route, whatever lies above it by then.
    UiHost *host = &ui;
    SubscriptionPlansSheet withClose = state->sheet();
    // The route handle exists only after opening, hence the second update. Capturing the host and
    // the route but not the state keeps copies of this callback usable after the state is deleted;
    // the host must still be alive.
    withClose.onClose = [host, route, givenOnClose] {
        host->close(route);
        if (givenOnClose)
            givenOnClose();
    };
    state->update(std::move(withClose));
    if (onOpened)
        onOpened(state);

    // The route may have finished already, for instance if onOpened closed the sheet; reloading
    // would then serve nobody.
    if (!route.isFinished()) {
        if (reloads.plans)
            spawnLogged(reloadPlans(shown, reloads), QStringLiteral("Reloading the plans"));
        if (reloads.channelReward)
            spawnLogged(reloadChannelReward(shown, reloads), QStringLiteral("Reloading the channel bonus"));
    }
    // Waits until the sheet is closed; after that the shared flag makes reloads still under way
    // drop their results.
    const RouteResult closed = co_await route.result();
    Q_UNUSED(closed)
    shown->open = false;
}

} // namespace tavin
