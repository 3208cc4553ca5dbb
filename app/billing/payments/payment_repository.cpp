/*
 * Passes the repository's calls on to the gateway service. The methods are plain functions that
 * return the service's task without awaiting it, so results and errors reach whoever awaits that
 * task. What is done here is fitting arguments: a limit is clamped, and an absent crypto network
 * becomes an empty text.
 */
#include "billing/payments/payment_repository.h"

#include "backend/payment_gateway_service.h"

#include <algorithm>

namespace tavin {

using namespace paymentgateway;

QCoro::Task<GetMyAccountResponse> GatewayPaymentRepository::getMyAccount() { return m_service.getMyAccount(); }

QCoro::Task<PaymentGatewayStatusResponse> GatewayPaymentRepository::getPaymentGatewayStatus()
{
    return m_service.getPaymentGatewayStatus();
}

QCoro::Task<ListPaymentMethodsResponse> GatewayPaymentRepository::listPaymentMethods()
{
    return m_service.listPaymentMethods();
}

QCoro::Task<ListMyAccountTransactionsResponse> GatewayPaymentRepository::listTransactions(int limit)
{
    // Clamped before the cast, because a negative int would wrap around: -1 would ask for
    // 4294967295 entries, whereas now it asks for 0.
    return m_service.listMyAccountTransactions(static_cast<quint32>(std::max(limit, 0)));
}

QCoro::Task<ApplyPromoCodeResponse> GatewayPaymentRepository::applyPromoCode(QString code, QString subscriptionId)
{
    return m_service.applyPromoCode(std::move(code), std::move(subscriptionId));
}

QCoro::Task<PaymentGetCardBindingStatusResponse> GatewayPaymentRepository::getCardBindingStatus()
{
    return m_service.getCardBindingStatus();
}

QCoro::Task<ListMyDepositsResponse> GatewayPaymentRepository::listMyDeposits() { return m_service.listMyDeposits(); }

QCoro::Task<InitDepositResponse> GatewayPaymentRepository::initFiatDeposit(QString amountRub)
{
    return m_service.initFiatDeposit(std::move(amountRub));
}

QCoro::Task<InitDepositResponse> GatewayPaymentRepository::initCryptoDeposit(QString amountRub, QString network)
{
    return m_service.initCryptoDeposit(std::move(amountRub), std::move(network));
}

QCoro::Task<InitDepositResponse> GatewayPaymentRepository::initDeposit(QString amountRub, QString purpose,
                                                                       std::optional<QString> subscriptionId,
                                                                       std::optional<QString> cryptoNetwork,
                                                                       bool telegramStars)
{
    // The service takes the network before the purpose, unlike this method; both are QString, so a
    // swap would compile. The subscription id stays optional, so its absence is passed on, while
    // an absent network and an empty one look alike to the service.
    return m_service.initDeposit(std::move(amountRub), cryptoNetwork.value_or(QString()), std::move(purpose),
                                 std::move(subscriptionId), telegramStars);
}

QCoro::Task<InitDepositResponse>
GatewayPaymentRepository::initTrafficPackageDeposit(std::optional<QString> cryptoNetwork, TrafficPackage package,
                                                    bool telegramStars)
{
    return m_service.initTrafficPackageDeposit(cryptoNetwork.value_or(QString()), std::move(package), telegramStars);
}

} // namespace tavin
