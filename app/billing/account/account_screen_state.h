#pragma once

// The state of the account ("Profile") screen. It keeps almost nothing of its
// own: it reads the session, the payment controller and its own account
// security controller, and reloads them. After every wait it first checks
// that the screen is still shown and stops quietly when it is not.

#include "billing/account/account_referral.h"
#include "billing/account/account_traffic.h"
#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/plans/plan_purchase.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "accounts/security/account_security_controller.h"
#include "accounts/session_billing/subscription_plan.h"
#include "core/screen_services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace usermanager {
class GetMeResponse;
}

namespace tavin {

class SessionController;
class UiHost;

// What the account screen works with. QML makes the screen's state over
// ScreenServices<AccountScreenServices>, which the frame provides.
struct AccountScreenServices {
    // Null: the process-wide ones.
    SessionController *session = nullptr;
    PaymentController *payments = nullptr;
    // Sheets and snack bars; without one nothing opens.
    UiHost *ui = nullptr;
    // The wait between a plan pick and the payment sheet; empty: a timer.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> pause;
    // The payment sheet's opener; empty: showPaymentSheet.
    std::function<QCoro::Task<>(UiHost &, PaymentSheet)> paymentSheet;
    // The screen's account security controller (its backend client and clocks).
    AccountSecurityServices security = {};

    // The process-wide ones over the window's host.
    static AccountScreenServices process(UiHost *ui);
    // Every empty service replaced by its default.
    AccountScreenServices withDefaults() &&;
};

class AccountScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString promoCodeInput READ promoCodeInput WRITE setPromoCodeInput NOTIFY promoCodeInputChanged)
    Q_PROPERTY(bool arrivalHandled READ arrivalHandled NOTIFY arrivalHandledChanged)
    Q_PROPERTY(bool autoRenewBusy READ autoRenewBusy NOTIFY autoRenewBusyChanged)
    Q_PROPERTY(bool trafficBusy READ trafficBusy NOTIFY trafficBusyChanged)
    Q_PROPERTY(bool promoBusy READ promoBusy NOTIFY promoBusyChanged)
    Q_PROPERTY(QString promoMessage READ promoMessage NOTIFY promoMessageChanged)
    Q_PROPERTY(bool promoMessageIsError READ promoMessageIsError NOTIFY promoMessageIsErrorChanged)
    Q_PROPERTY(QList<tavin::SubscriptionPlan> plans READ plans NOTIFY plansChanged)
    // The subscription section: active means the gate status is authorized.
    Q_PROPERTY(bool subscriptionActive READ subscriptionActive NOTIFY subscriptionChanged)
    Q_PROPERTY(QString planText READ planText NOTIFY subscriptionChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY subscriptionChanged)
    Q_PROPERTY(QString validUntilText READ validUntilText NOTIFY subscriptionChanged)
    Q_PROPERTY(bool autoRenewKnown READ autoRenewKnown NOTIFY autoRenewChanged)
    Q_PROPERTY(bool autoRenewEnabled READ autoRenewEnabled NOTIFY autoRenewChanged)
    // The header's name and the balance card's amount.
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountNameChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceTextChanged)
    // A pull-to-refresh runs.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    // The security card: the screen's controller's state.
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY securityChanged)
    Q_PROPERTY(QString securityEmail READ securityEmail NOTIFY securityChanged)
    Q_PROPERTY(bool passwordConfigured READ passwordConfigured NOTIFY securityChanged)
    // The payment controller's error text; empty when none.
    Q_PROPERTY(QString paymentError READ paymentError NOTIFY paymentErrorChanged)
    // The traffic section and the referral card, rebuilt from what they show.
    Q_PROPERTY(tavin::TrafficSectionView traffic READ traffic NOTIFY trafficChanged)
    Q_PROPERTY(tavin::ReferralSectionView referral READ referral NOTIFY referralChanged)

public:
    // QML makes it over the services the frame provides.
    explicit AccountScreenState(AccountScreenServices services = ScreenServices<AccountScreenServices>::make(),
                                QObject *parent = nullptr);
    ~AccountScreenState() override;

    AccountSecurityController *securityController() const { return m_security.get(); }
    const QString &promoCodeInput() const { return m_promoCodeInput; }
    void setPromoCodeInput(const QString &text);
    bool arrivalHandled() const { return m_arrivalHandled; }
    bool autoRenewBusy() const { return m_autoRenewBusy; }
    bool trafficBusy() const { return m_trafficBusy; }
    bool promoBusy() const { return m_promoBusy; }
    const QString &promoMessage() const { return m_promoMessage; }
    bool promoMessageIsError() const { return m_promoMessageIsError; }
    const QList<SubscriptionPlan> &plans() const { return m_plans; }
    QString accountName() const;
    QString balanceText() const;
    bool refreshing() const { return m_refreshing; }
    bool telegramLinked() const { return m_security->telegramLinked(); }
    QString securityEmail() const { return m_security->email(); }
    bool passwordConfigured() const { return m_security->passwordConfigured(); }
    QString paymentError() const { return m_payments->error().value_or(QString()); }

    // The profile's login, its e-mail, then the identity label: the first
    // that is not blank and not the placeholder address, else "Account".
    static QString accountHeaderName(const usermanager::GetMeResponse *profile, const std::optional<QString> &identity);

    // The session's all-plans list, then its offered plans: each plan priced
    // at least 1 whose id was not seen before.
    QList<SubscriptionPlan> subscriptionPlans() const;

    // Reloads what the screen shows; `force` false keeps a loaded payment
    // account and uses the background session check.
    QCoro::Task<> refresh(bool force = true);

    // The screen is closing: no wait that ends afterwards touches it.
    Q_INVOKABLE void dispose();
    bool isShown() const { return !m_disposed; }

    // --- opening and the version gate ---
    // After the first frame: the first refresh, then, after the next frame of
    // `window` (none: the next turn), the arrival request once.
    QCoro::Task<> start(bool openTopUp, bool openAccountSecurity, QPointer<QQuickWindow> window = {});
    // The version policy allows the feature; otherwise its message (4 s), false.
    QCoro::Task<bool> checkFeatureAllowed(QString feature);
    // Completes when the sheet has closed; a change made there refreshes the screen.
    QCoro::Task<> openAccountSecuritySheet();
    // Behind "payment_v1"; completes when the sheet has closed.
    QCoro::Task<> openTransactionHistory();
    // Signs out (not awaited) and closes every route above the root.
    void logOut();

    // --- the subscription section and the purchases ---
    bool subscriptionActive() const;
    QString planText() const;
    QString priceText() const;
    QString validUntilText() const;
    bool autoRenewKnown() const;
    bool autoRenewEnabled() const;
    // The screen's plans, then the session's all plans, then its offered ones.
    std::optional<SubscriptionPlan> findSubscriptionPlan(const std::optional<QString> &subscriptionId) const;
    // dd.MM.yyyy in the local time zone.
    static QString formatExpiryDate(qint64 unixSeconds);
    // No plan: a top-up. Completes once closed and refreshed.
    QCoro::Task<> openPaymentSheet(std::optional<SubscriptionPlan> plan = std::nullopt);
    // Never fails.
    QCoro::Task<> preparePayment(bool includeMethods);
    QCoro::Task<bool> payPlanFromBalance(SubscriptionPlan plan);
    // Completes once closed and refreshed.
    QCoro::Task<> openPlansSheet();
    QCoro::Task<bool> claimChannelReward();
    QCoro::Task<> toggleAutoRenew(bool enabled);
    // The time between a plan pick and the payment sheet.
    static constexpr std::chrono::milliseconds planToPaymentPause{160};

    // --- the traffic section (account_screen_traffic.cpp) ---
    TrafficSectionView traffic() const;
    // Behind "payment_v1"; completes once the payment sheet has closed and the screen refreshed.
    QCoro::Task<> buyTrafficPackage(TrafficPackage package);
    // True when paid; every failure shows its own snack bar (2 s) and gives false.
    QCoro::Task<bool> payTrafficPackageFromBalance(TrafficPackage package);
    // Ignored while a change runs.
    QCoro::Task<> toggleTrafficAutoTopUp(bool enabled);
    Q_INVOKABLE void buyPackage(int index);
    Q_INVOKABLE void setTrafficAutoTopUp(bool enabled);

    // --- the referral card (account_screen_referral.cpp) ---
    ReferralSectionView referral() const;
    // The trimmed text to the clipboard, then a snack bar (4 s); an empty text does nothing.
    QCoro::Task<> copyInviteLink(QString link);
    QCoro::Task<> copyReferralCode(QString code);
    // Reads the promo input; ignored while an apply runs.
    QCoro::Task<> applyPromoCode();
    Q_INVOKABLE void copyInvite();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void applyPromo();

    // QML: the page's buttons.
    // QML calls it once, after the page's first frame.
    Q_INVOKABLE void begin(bool openTopUp, bool openAccountSecurity, QQuickWindow *window = nullptr);
    Q_INVOKABLE void topUp();
    Q_INVOKABLE void choosePlan();
    Q_INVOKABLE void setAutoRenew(bool enabled);
    Q_INVOKABLE void openSecurity();
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void signOut();
    // The pull past the top of the page: a forced refresh (one at a time).
    Q_INVOKABLE void pullToRefresh();

signals:
    void promoCodeInputChanged();
    void arrivalHandledChanged();
    void autoRenewBusyChanged();
    void trafficBusyChanged();
    void promoBusyChanged();
    void promoMessageChanged();
    void promoMessageIsErrorChanged();
    void plansChanged();
    void subscriptionChanged();
    void autoRenewChanged();
    void accountNameChanged();
    void balanceTextChanged();
    void refreshingChanged();
    void securityChanged();
    void paymentErrorChanged();
    void trafficChanged();
    void referralChanged();

private:
    // A purchase failed: tap feedback and the text for 2 s.
    void purchaseFailed(const QString &text);
    // Shows the payment sheet, then refreshes when still shown.
    QCoro::Task<> showPaymentSheetThenRefresh(PaymentSheet sheet);
    void connectTrafficSection();
    void connectReferralSection();
    void setPromoMessage(const QString &text, bool isError);
    QCoro::Task<> copyToClipboard(QString text, QString copiedText);
    void snack(const QString &text, std::chrono::milliseconds duration);
    bool telegramAvailable() const;
    QCoro::Task<> pause(std::chrono::milliseconds duration);
    // How this screen reports a plan's purchases (plans/plan_purchase.h).
    PlanPurchaseScreen purchaseScreen();
    // The plans sheet's pick: the pause, then the payment sheet.
    QCoro::Task<> paymentAfterPick(SubscriptionPlan plan);
    static QCoro::Task<std::optional<bool>> channelRewardAfterReload(SessionController *session);
    QCoro::Task<> pulledRefresh();

    AccountScreenServices m_services;
    SessionController &m_session;
    PaymentController *m_payments;
    UiHost *m_ui = nullptr;
    std::unique_ptr<AccountSecurityController> m_security;
    QString m_promoCodeInput;
    bool m_arrivalHandled = false;
    bool m_autoRenewBusy = false;
    bool m_trafficBusy = false;
    bool m_promoBusy = false;
    QString m_promoMessage;
    bool m_promoMessageIsError = false;
    // An apply runs, the feature gate's wait included; the message in the language of the moment.
    bool m_promoRunning = false;
    std::function<QString()> m_promoText;
    QList<SubscriptionPlan> m_plans;
    bool m_refreshing = false;
    bool m_disposed = false;
};

} // namespace tavin
