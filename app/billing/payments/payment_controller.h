#pragma once

// The process-wide holder of what the screens show about money: the account
// and its balance, recent deposits and transactions, the offered payment
// methods, the card-binding state, and the deposit the user is making.
//
// Loads never fail: each turns its failure into values. A request generation,
// changed only by reset(), drops every answer that arrives after a reset.
// Deposits also drop their answer when the session moved on or a newer
// deposit was started after them, so a late link never lands in another
// account or replaces a newer payment.

#include "billing/payments/billing_enums.h"
#include "billing/payments/payment_records.h"
#include "billing/payments/payment_repository.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class PaymentController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavin::PaymentFlowState flowState READ flowState NOTIFY flowStateChanged)
    // None is a null variant; otherwise a text.
    Q_PROPERTY(QVariant error READ errorValue NOTIFY errorChanged)
    Q_PROPERTY(bool accountLoading READ accountLoading NOTIFY accountLoadingChanged)
    Q_PROPERTY(bool depositsLoading READ depositsLoading NOTIFY depositsLoadingChanged)
    // None is a null variant; otherwise a PaymentAccount.
    Q_PROPERTY(QVariant account READ accountValue NOTIFY accountChanged)
    Q_PROPERTY(QList<tavin::Deposit> deposits READ deposits NOTIFY depositsChanged)
    Q_PROPERTY(QList<tavin::AccountTransaction> transactions READ transactions NOTIFY transactionsChanged)
    Q_PROPERTY(QList<tavin::PaymentMethod> paymentMethods READ paymentMethods NOTIFY paymentMethodsChanged)
    Q_PROPERTY(QVariant cardBinding READ cardBindingValue NOTIFY cardBindingChanged)
    Q_PROPERTY(QVariant depositId READ depositIdValue NOTIFY depositIdChanged)
    Q_PROPERTY(QVariant paymentUrl READ paymentUrlValue NOTIFY paymentUrlChanged)
    Q_PROPERTY(QVariant qrCode READ qrCodeValue NOTIFY qrCodeChanged)
    Q_PROPERTY(QStringList cryptoCurrencies READ cryptoCurrencies NOTIFY cryptoCurrenciesChanged)

public:
    // The session's request generation; a deposit or promo code that ends
    // after it changed writes nothing.
    using SessionGeneration = std::function<quint64()>;

    // The process-wide controller over the process-wide payment gateway.
    static PaymentController &instance();

    explicit PaymentController(std::shared_ptr<PaymentRepository> repository, SessionGeneration sessionGeneration = {},
                               QObject *parent = nullptr);

    // For the process-wide instance, which is made before the session is.
    void setSessionGeneration(SessionGeneration sessionGeneration);

    // "BTC", "ETH", "USDT", "XMR": the default and the order of every offered list.
    static const QStringList &defaultCryptoCurrencies();

    PaymentFlowState flowState() const { return m_flowState; }
    const std::optional<QString> &error() const { return m_error; }
    bool accountLoading() const { return m_accountLoading; }
    bool depositsLoading() const { return m_depositsLoading; }
    const std::optional<PaymentAccount> &account() const { return m_account; }
    const QList<Deposit> &deposits() const { return m_deposits; }
    const QList<AccountTransaction> &transactions() const { return m_transactions; }
    const QList<PaymentMethod> &paymentMethods() const { return m_paymentMethods; }
    const std::optional<CardBindingStatus> &cardBinding() const { return m_cardBinding; }
    const std::optional<QString> &depositId() const { return m_depositId; }
    const std::optional<QString> &paymentUrl() const { return m_paymentUrl; }
    const std::optional<QString> &qrCode() const { return m_qrCode; }
    const QStringList &cryptoCurrencies() const { return m_cryptoCurrencies; }
    quint64 generation() const { return m_generation; }

    QVariant errorValue() const;
    QVariant accountValue() const;
    QVariant cardBindingValue() const;
    QVariant depositIdValue() const;
    QVariant paymentUrlValue() const;
    QVariant qrCodeValue() const;

    QCoro::Task<> loadAccount();
    QCoro::Task<> loadDeposits();
    QCoro::Task<> loadTransactions(int limit = 20);
    QCoro::Task<> loadCardBinding();
    QCoro::Task<> loadPaymentMethods();
    // Starts the five loads at once and completes when all are done.
    QCoro::Task<> refreshAll();

    // Each completes when the deposit has ended and never fails; the amount is
    // normalised first.
    QCoro::Task<> startFiatDeposit(QString amount);
    QCoro::Task<> startCryptoDeposit(QString amount, QString cryptoCurrency);
    // A blank subscription id is sent as none.
    QCoro::Task<> startDeposit(QString amount, QString purpose, QString subscriptionId, bool telegramStars = false,
                               std::optional<QString> cryptoCurrency = std::nullopt);
    QCoro::Task<> startTrafficPackageDeposit(std::optional<QString> cryptoCurrency, TrafficPackage package,
                                             bool telegramStars);

    // Fails with PaymentApiException or the transport's error; changes no value then.
    QCoro::Task<PromoCodeResult> applyPromoCode(QString code);

    // Drops every answer still in flight and clears the account's values
    // (payment methods and crypto currencies stay).
    Q_INVOKABLE void reset();
    Q_INVOKABLE void resetFlow();

signals:
    void flowStateChanged();
    void errorChanged();
    void accountLoadingChanged();
    void depositsLoadingChanged();
    void accountChanged();
    void depositsChanged();
    void transactionsChanged();
    void paymentMethodsChanged();
    void cardBindingChanged();
    void depositIdChanged();
    void paymentUrlChanged();
    void qrCodeChanged();
    void cryptoCurrenciesChanged();

private:
    // One load: publishes the answer or, on failure, clears its value and sets
    // the error; writes nothing once a reset came in between. The flag, when
    // given, is set while the load runs.
    template <typename Response>
    QCoro::Task<> runLoad(QCoro::Task<Response> call, std::function<void(const Response &)> publish,
                          std::function<void()> clear, void (PaymentController::*setLoading)(bool));
    QCoro::Task<> runDeposit(std::function<QCoro::Task<paymentgateway::InitDepositResponse>()> call);
    quint64 currentSessionGeneration() const;

    void setFlowState(PaymentFlowState value);
    void setError(std::optional<QString> value);
    void setAccountLoading(bool value);
    void setDepositsLoading(bool value);
    void setAccount(std::optional<PaymentAccount> value);
    void setDeposits(QList<Deposit> value);
    void setTransactions(QList<AccountTransaction> value);
    void setPaymentMethods(QList<PaymentMethod> value);
    void setCardBinding(std::optional<CardBindingStatus> value);
    void setDepositId(std::optional<QString> value);
    void setPaymentUrl(std::optional<QString> value);
    void setQrCode(std::optional<QString> value);
    void setCryptoCurrencies(QStringList value);

    std::shared_ptr<PaymentRepository> m_repository;
    SessionGeneration m_sessionGeneration;
    quint64 m_generation = 0;
    // Numbers the deposits by their start; only the latest started may write.
    quint64 m_depositSequence = 0;

    PaymentFlowState m_flowState = PaymentFlowState::idle;
    std::optional<QString> m_error;
    bool m_accountLoading = false;
    bool m_depositsLoading = false;
    std::optional<PaymentAccount> m_account;
    QList<Deposit> m_deposits;
    QList<AccountTransaction> m_transactions;
    QList<PaymentMethod> m_paymentMethods;
    std::optional<CardBindingStatus> m_cardBinding;
    std::optional<QString> m_depositId;
    std::optional<QString> m_paymentUrl;
    std::optional<QString> m_qrCode;
    QStringList m_cryptoCurrencies;
};

// The crypto codes the active crypto methods offer, in the fixed order.
QStringList offeredCryptoCurrencies(const QList<PaymentMethod> &methods);

} // namespace tavin
