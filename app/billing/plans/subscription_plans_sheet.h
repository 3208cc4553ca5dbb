#pragma once

// The plans sheet: a bottom sheet in which a signed-in user picks a
// subscription plan. It calls no backend itself: its data and every effect
// come from the opener (the home screen, the account screen) through
// SubscriptionPlansSheet. Picking a plan closes the sheet and hands the plan
// to the opener, which goes on to the payment.

#include "accounts/session_billing/subscription_plan.h"
#include "settings/app_localizations.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class UiHost;

// What the opener gives the sheet; replaced (SubscriptionPlansSheetState::update)
// whenever the opener's data changes.
struct SubscriptionPlansSheet {
    QList<SubscriptionPlan> plans;
    // Still fetching; read only while `plans` is empty.
    bool plansLoading = false;
    // The account can use Telegram (signed in with it or linked).
    bool telegramLinked = false;
    // None until the status is loaded.
    std::optional<bool> channelRewardClaimed;
    // Closes the sheet (the opener of showSubscriptionPlansSheet closes its own route).
    std::function<void()> onClose;
    // True when the bonus was granted or had been issued before.
    std::function<QCoro::Task<bool>()> onClaimChannelReward;
    std::function<QCoro::Task<>()> onLinkTelegram;
    // Goes on to the payment for the plan.
    std::function<QCoro::Task<>(SubscriptionPlan)> onPlanSelected;
    // The screen the callbacks call into: the sheet closes when it goes.
    QPointer<QObject> owner;
};

// --- one plan card's values ---
enum class PlanCardGradient { blue, violet };

// Price per week rounded to two decimals; a plan without days counts as one week.
double weeklyPrice(std::int64_t price, int durationDays);
QString planTrafficLine(const SubscriptionPlan &plan, const AppLocalizations &l10n);

struct PlanCardValues {
    QString title;
    std::int64_t price = 0;
    QString daysText;
    double pricePerWeek = 0;
    PlanCardGradient gradient = PlanCardGradient::blue;
    // The description (or "Access for …") and the traffic line.
    QStringList lines;
};
// The card of the plan at `index` of the list: neighbours alternate gradients.
PlanCardValues planCardValues(const SubscriptionPlan &plan, int index, const AppLocalizations &l10n);

// The offer of the 3-day channel bonus is shown.
bool channelOfferShown(bool claimedHere, const std::optional<bool> &channelRewardClaimed);

class SubscriptionPlansSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sheet's opener")
    // One map per plan: title, priceText, forDaysText, weeklyText, lines,
    // gradient ("blue"/"violet"), proAccent, key, buttonText.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(bool plansEmpty READ plansEmpty NOTIFY cardsChanged)
    Q_PROPERTY(bool plansLoading READ plansLoading NOTIFY sheetChanged)
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY sheetChanged)
    Q_PROPERTY(bool offerShown READ offerShown NOTIFY sheetChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool claiming READ claiming NOTIFY claimingChanged)
    Q_PROPERTY(bool claimed READ claimed NOTIFY sheetChanged)

public:
    // `openLink` opens the news channel (default: the link launcher).
    explicit SubscriptionPlansSheetState(SubscriptionPlansSheet sheet,
                                         std::function<QCoro::Task<bool>(QString)> openLink = {},
                                         QObject *parent = nullptr);

    const SubscriptionPlansSheet &sheet() const { return m_sheet; }
    // The opener's rebuild: new values, the same flags.
    void update(SubscriptionPlansSheet sheet);

    QVariantList cards() const;
    bool plansEmpty() const { return m_sheet.plans.isEmpty(); }
    bool plansLoading() const { return m_sheet.plansLoading; }
    bool telegramLinked() const { return m_sheet.telegramLinked; }
    bool offerShown() const { return channelOfferShown(m_claimed, m_sheet.channelRewardClaimed); }
    bool busy() const { return m_busy; }
    bool claiming() const { return m_claiming; }
    bool claimed() const { return m_claimed; }

    // Ignored while a pick runs; closes the sheet, then awaits the opener's
    // payment. A failure of the opener passes on.
    QCoro::Task<> pickPlan(SubscriptionPlan plan);
    // Without Telegram: only the opener's linking. Otherwise the claim; a
    // success hides the offer at once.
    QCoro::Task<> claimTrial();
    // The launch's result is ignored.
    QCoro::Task<> openNewsChannel();

    Q_INVOKABLE void pick(int index);
    Q_INVOKABLE void claim();
    Q_INVOKABLE void openChannel();
    Q_INVOKABLE void close();

signals:
    void cardsChanged();
    void sheetChanged();
    void busyChanged();
    void claimingChanged();

private:
    void setBusy(bool v);
    void setClaiming(bool v);

    SubscriptionPlansSheet m_sheet;
    std::function<QCoro::Task<bool>(QString)> m_openLink;
    bool m_busy = false;
    bool m_claiming = false;
    bool m_claimed = false;
};

// Reloads the opener runs once the sheet is shown; each result is applied
// only while that sheet is still open.
struct PlansSheetReloads {
    // The plan list (prices not above 0 are dropped here); a failure only ends the loading.
    std::function<QCoro::Task<QList<SubscriptionPlan>>()> plans;
    // The channel-bonus value after its reload; empty when signed out. Failures are ignored.
    std::function<QCoro::Task<std::optional<bool>>()> channelReward;
    // The reloaded plans reached the open sheet.
    std::function<void(const QList<SubscriptionPlan> &)> plansApplied;
};

// Keeps the plans priced above 0, in order.
QList<SubscriptionPlan> pricedPlans(const QList<SubscriptionPlan> &plans);

// Shows the sheet on `ui` and completes when it has closed (also when its
// owner went). The sheet's onClose closes this route (then runs the given
// onClose, if any). The state, which goes with the route, reaches `onOpened`
// so the opener can rebuild it while it is open.
QCoro::Task<> showSubscriptionPlansSheet(UiHost &ui, SubscriptionPlansSheet sheet, PlansSheetReloads reloads = {},
                                         std::function<void(SubscriptionPlansSheetState *)> onOpened = {});

} // namespace tavin
