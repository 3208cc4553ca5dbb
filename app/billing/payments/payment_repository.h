/*
 * Lets the payment controller work against an abstract set of gateway operations, with
 * GatewayPaymentRepository as the implementation that talks to the service. Each operation returns
 * a task carrying the raw protobuf response, so turning it into a billing record is left to the
 * caller. Texts are taken by value, so an implementation that suspends doesn't depend on the
 * caller's strings staying alive.
 */
#pragma once

#include "backend/traffic_package.h"

#include "paymentgateway.pb.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tavin {

// A forward declaration is enough, since only a reference is stored here; the source file includes
// the full type.
class PaymentGatewayService;

// What the payment controller asks of the payment gateway. Refusals arrive as
// PaymentApiException, transport failures as the transport's error.
class PaymentRepository {
public:
    // Virtual, so that deleting an implementation through a PaymentRepository pointer runs its own
    // destructor.
    virtual ~PaymentRepository() = default;

    virtual QCoro::Task<paymentgateway::GetMyAccountResponse> getMyAccount() = 0;
    virtual QCoro::Task<paymentgateway::PaymentGatewayStatusResponse> getPaymentGatewayStatus() = 0;
    virtual QCoro::Task<paymentgateway::ListPaymentMethodsResponse> listPaymentMethods() = 0;
    // The limit is signed here, but the gateway implementation sends it unsigned and turns a
    // negative one into 0.
    virtual QCoro::Task<paymentgateway::ListMyAccountTransactionsResponse> listTransactions(int limit) = 0;
    // Unlike in initDeposit, the subscription id isn't optional, so this signature can't express
    // that none was given.
    virtual QCoro::Task<paymentgateway::ApplyPromoCodeResponse> applyPromoCode(QString code,
                                                                               QString subscriptionId) = 0;
    virtual QCoro::Task<paymentgateway::PaymentGetCardBindingStatusResponse> getCardBindingStatus() = 0;
    virtual QCoro::Task<paymentgateway::ListMyDepositsResponse> listMyDeposits() = 0;
    // The amount is a text and the gateway implementation forwards it unparsed, so the caller
    // answers for its format.
    virtual QCoro::Task<paymentgateway::InitDepositResponse> initFiatDeposit(QString amountRub) = 0;
    virtual QCoro::Task<paymentgateway::InitDepositResponse> initCryptoDeposit(QString amountRub, QString network) = 0;
    // No subscription id leaves the field unset on the wire.
    virtual QCoro::Task<paymentgateway::InitDepositResponse> initDeposit(QString amountRub, QString purpose,
                                                                         std::optional<QString> subscriptionId,
                                                                         std::optional<QString> cryptoNetwork,
                                                                         bool telegramStars) = 0;
    // Takes no amount: the package is the only description of what is bought.
    virtual QCoro::Task<paymentgateway::InitDepositResponse>
    initTrafficPackageDeposit(std::optional<QString> cryptoNetwork, TrafficPackage package, bool telegramStars) = 0;
};

// The process's repository: each operation forwards to the same-named one of
// PaymentGatewayService and returns its result unchanged.
class GatewayPaymentRepository : public PaymentRepository {
public:
    // The service is borrowed, not owned, and must outlive the repository.
    explicit GatewayPaymentRepository(PaymentGatewayService &service) : m_service(service) {}

    QCoro::Task<paymentgateway::GetMyAccountResponse> getMyAccount() override;
    QCoro::Task<paymentgateway::PaymentGatewayStatusResponse> getPaymentGatewayStatus() override;
    QCoro::Task<paymentgateway::ListPaymentMethodsResponse> listPaymentMethods() override;
    QCoro::Task<paymentgateway::ListMyAccountTransactionsResponse> listTransactions(int limit) override;
    QCoro::Task<paymentgateway::ApplyPromoCodeResponse> applyPromoCode(QString code, QString subscriptionId) override;
    QCoro::Task<paymentgateway::PaymentGetCardBindingStatusResponse> getCardBindingStatus() override;
    QCoro::Task<paymentgateway::ListMyDepositsResponse> listMyDeposits() override;
    QCoro::Task<paymentgateway::InitDepositResponse> initFiatDeposit(QString amountRub) override;
    QCoro::Task<paymentgateway::InitDepositResponse> initCryptoDeposit(QString amountRub, QString network) override;
    QCoro::Task<paymentgateway::InitDepositResponse> initDeposit(QString amountRub, QString purpose,
                                                                 std::optional<QString> subscriptionId,
                                                                 std::optional<QString> cryptoNetwork,
                                                                 bool telegramStars) override;
    QCoro::Task<paymentgateway::InitDepositResponse> initTrafficPackageDeposit(std::optional<QString> cryptoNetwork,
                                                                               TrafficPackage package,
                                                                               bool telegramStars) override;

private:
    // Being a reference, it can't be null or pointed at another service later.
    PaymentGatewayService &m_service;
};

} // namespace tavin
