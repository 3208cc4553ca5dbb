#pragma once

// The state of the account ("Profile") screen. It keeps almost nothing of its
// own: it reads the session, the payment controller and its own account
// security controller, and reloads them. After every wait it first checks
// that the screen is still shown and stops quietly when it is not.

#include "billing/payment_controller.h"

#include "accounts/security/account_security_controller.h"
#include "accounts/session_billing/subscription_plan.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

namespace tavin {

class SessionController;

class AccountScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::PaymentController *paymentController READ paymentController CONSTANT)
    Q_PROPERTY(tavin::AccountSecurityController *securityController READ securityController CONSTANT)
    Q_PROPERTY(QString promoCodeInput READ promoCodeInput WRITE setPromoCodeInput NOTIFY promoCodeInputChanged)
    Q_PROPERTY(bool arrivalHandled READ arrivalHandled NOTIFY arrivalHandledChanged)
    Q_PROPERTY(bool autoRenewBusy READ autoRenewBusy NOTIFY autoRenewBusyChanged)
    Q_PROPERTY(bool trafficBusy READ trafficBusy NOTIFY trafficBusyChanged)
    Q_PROPERTY(bool promoBusy READ promoBusy NOTIFY promoBusyChanged)
    Q_PROPERTY(QString promoMessage READ promoMessage NOTIFY promoMessageChanged)
    Q_PROPERTY(bool promoMessageIsError READ promoMessageIsError NOTIFY promoMessageIsErrorChanged)
    Q_PROPERTY(QList<tavin::SubscriptionPlan> plans READ plans NOTIFY plansChanged)

public:
    // Over the process-wide session and payment controller.
    explicit AccountScreenState(QObject *parent = nullptr);
    AccountScreenState(SessionController &session, PaymentController &payments, QObject *parent = nullptr);
    ~AccountScreenState() override;

    PaymentController *paymentController() const { return m_payments; }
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

    // The session's all-plans list, then its offered plans: each plan priced
    // at least 1 whose id was not seen before.
    QList<SubscriptionPlan> subscriptionPlans() const;

    // Reloads what the screen shows; `force` false keeps a loaded payment
    // account and uses the background session check.
    QCoro::Task<> refresh(bool force = true);

    // The screen is closing: no wait that ends afterwards touches it.
    Q_INVOKABLE void dispose();
    bool isShown() const { return !m_disposed; }

signals:
    void promoCodeInputChanged();
    void arrivalHandledChanged();
    void autoRenewBusyChanged();
    void trafficBusyChanged();
    void promoBusyChanged();
    void promoMessageChanged();
    void promoMessageIsErrorChanged();
    void plansChanged();

private:
    void setPlans(QList<SubscriptionPlan> plans);

    SessionController &m_session;
    PaymentController *m_payments;
    std::unique_ptr<AccountSecurityController> m_security;
    QString m_promoCodeInput;
    bool m_arrivalHandled = false;
    bool m_autoRenewBusy = false;
    bool m_trafficBusy = false;
    bool m_promoBusy = false;
    QString m_promoMessage;
    bool m_promoMessageIsError = false;
    QList<SubscriptionPlan> m_plans;
    bool m_disposed = false;
};

} // namespace tavin
