#pragma once

#include "backend/backend_api.h"
#include "backend/traffic_package.h"
#include "core/app_exception.h"

#include "paymentgateway.pb.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tavin {

// A failed payment call: the localised text of the backend's error code or
// message, and the backend errorCode unchanged (possibly empty).
class PaymentApiException : public TypedException {
public:
    PaymentApiException(QString message, QString code);
    const QString &errorCode() const { return m_errorCode; }

private:
    QString m_errorCode;
};

// A refused billing operation whose only detail is its localised text (auto
// renewal, traffic auto top-up, extra device seats); prints as a plain
// exception.
class PaymentMessageException : public AppException {
public:
    using AppException::AppException;
};

// Whether a failure reads as a lack of money: the trimmed code is exactly
// "insufficient_funds", or the message contains "insufficient funds" in any case.
bool isInsufficientFundsError(const QString &code, const QString &message);

// The response when its `success` is true; otherwise PaymentApiException.
paymentgateway::InitDepositResponse requireInitDepositSuccess(paymentgateway::InitDepositResponse response);

// The client of paymentgateway.PaymentGateway: one channel per call, every
// call but the gateway status authorised through the session.
class PaymentGatewayService {
public:
    static PaymentGatewayService &instance();
    explicit PaymentGatewayService(BackendApi &session) : m_session(session) {}

    // Loads the stored tokens first, then opens the call's channel.
    QCoro::Task<std::shared_ptr<BackendChannel>> openConnection();

    template <typename Response>
    QCoro::Task<Response> runAuthorized(std::chrono::milliseconds deadline,
                                        std::function<QCoro::Task<Response>(CallOptions)> body)
    {
        return m_session.runAuthorized<Response>(deadline, std::move(body));
    }

    QCoro::Task<paymentgateway::GetMyAccountResponse> getMyAccount();
    QCoro::Task<paymentgateway::ListPaymentMethodsResponse> listPaymentMethods();
    // Deadline only: no token, no client metadata, no refresh, no gate; `success` not checked.
    QCoro::Task<paymentgateway::PaymentGatewayStatusResponse> getPaymentGatewayStatus();
    QCoro::Task<paymentgateway::ListMyAccountTransactionsResponse> listMyAccountTransactions(quint32 limit);
    QCoro::Task<paymentgateway::ApplyPromoCodeResponse> applyPromoCode(QString code, QString subscriptionId);
    QCoro::Task<paymentgateway::ListMyDepositsResponse> listMyDeposits();
    QCoro::Task<paymentgateway::InitDepositResponse> initFiatDeposit(QString amountRub);
    QCoro::Task<paymentgateway::InitDepositResponse> initCryptoDeposit(QString amountRub, QString network);
    QCoro::Task<paymentgateway::InitDepositResponse> initDeposit(QString amountRub, QString network, QString purpose,
                                                                 std::optional<QString> subscriptionId,
                                                                 bool telegramStars);
    // Adds the six x-traffic-package-* headers to the authorised call.
    QCoro::Task<paymentgateway::InitDepositResponse> initTrafficPackageDeposit(QString network, TrafficPackage package,
                                                                               bool telegramStars);
    QCoro::Task<paymentgateway::PaymentGetCardBindingStatusResponse> getCardBindingStatus();

private:
    template <typename Response, typename Request>
    QCoro::Task<Response> callAuthorized(const char *method, std::chrono::milliseconds deadline, Request request,
                                         CallMetadata extraMetadata = {});

    BackendApi &m_session;
};

} // namespace tavin
