/*
 * Runs every payment call on a connection of its own and returns a response or throws. Most public
 * methods only fill a request and pass it with a deadline to callAuthorized, which opens the
 * channel, sends through the session's authorised runner and turns an unsuccessful response into
 * PaymentApiException. The gateway status goes straight to the channel instead, without
 * authorisation or that check.
 */
#include "backend/payment_gateway_service.h"

#include "backend/backend_error_localization.h"
#include "backend/request_builders.h"

namespace tavin {

using namespace std::chrono_literals;
using namespace paymentgateway;

namespace {

QString paymentMethodPath(const char *method)
{
    // Gives for example "/paymentgateway.PaymentGateway/InitDeposit", the form gRPC routes by. The
    // method is plain text, so a misspelt name compiles and fails only when called.
    return QStringLiteral("/paymentgateway.PaymentGateway/") + QLatin1String(method);
}

// Fits any response that has success, error_code and message. It goes in and out by value so that
// callers can move it through.
template <typename Response>
Response requireSuccess(Response response)
{
    if (!response.success()) {
        const QString code = QString::fromStdString(response.error_code());
        // The text is localised for the user, while the raw code travels beside it for callers
        // that branch on it.
        throw PaymentApiException(localizePaymentErrorCode(code, QString::fromStdString(response.message())), code);
    }
    return response;
}

} // namespace

// The base is initialised before the member, so it copies the code and only then is the code moved
// into m_errorCode. An empty code reaches the base as absent, but errorCode() still returns the
// empty string.
PaymentApiException::PaymentApiException(QString message, QString code)
    : TypedException(QStringLiteral("PaymentApiException"), std::move(message),
                     code.isEmpty() ? std::nullopt : std::optional<QString>(code)),
      m_errorCode(std::move(code))
{
}

bool isInsufficientFundsError(const QString &code, const QString &message)
{
    // " insufficient_funds " matches by code. "INSUFFICIENT_FUNDS" does not, and then depends on
    // the message, where the two words must be separated by a space.
    return code.trimmed() == QLatin1String("insufficient_funds")
        || message.toLower().contains(QLatin1String("insufficient funds"));
}

InitDepositResponse requireInitDepositSuccess(InitDepositResponse response)
{
    return requireSuccess(std::move(response));
}

PaymentGatewayService &PaymentGatewayService::instance()
{
    static PaymentGatewayService service(BackendApi::instance());
    return service;
}

QCoro::Task<std::shared_ptr<BackendChannel>> PaymentGatewayService::openConnection()
{
    co_await m_session.ensureTokensLoaded();
    co_return co_await m_session.openChannel();
}

// The path, request and extra metadata live in this coroutine's frame until the call is over,
// which is what lets the lambdas capture them by reference. The request is passed on without being
// moved from, so the inner body can run again with the same content.
template <typename Response, typename Request>
QCoro::Task<Response> PaymentGatewayService::callAuthorized(const char *method, std::chrono::milliseconds deadline,
                                                            Request request, CallMetadata extraMetadata)
{
    const QString path = paymentMethodPath(method);
    co_return co_await runOnConnection(
        openConnection(), [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<Response> {
            auto response = co_await runAuthorized<Response>(deadline, [&](CallOptions options) {
                return channel->unary<Response>(path, request, options.withMetadata(extraMetadata));
            });
            // Raised before the channel is shut down; runOnConnection rethrows it afterwards.
            co_return requireSuccess(std::move(response));
        });
}

QCoro::Task<GetMyAccountResponse> PaymentGatewayService::getMyAccount()
{
    // Returns the task without being a coroutine itself. That works because the request is passed
    // by value into callAuthorized and no local is needed after the return.
    return callAuthorized<GetMyAccountResponse>("GetMyAccount", 10s, GetMyAccountRequest());
}

QCoro::Task<ListPaymentMethodsResponse> PaymentGatewayService::listPaymentMethods()
{
    ListPaymentMethodsRequest request;
    request.set_channel("");
    return callAuthorized<ListPaymentMethodsResponse>("ListPaymentMethods", 10s, std::move(request));
}

QCoro::Task<PaymentGatewayStatusResponse> PaymentGatewayService::getPaymentGatewayStatus()
{
    // The channel still comes from openConnection, so the stored tokens are loaded even though
    // this call sends none.
    co_return co_await runOnConnection(
        openConnection(), [](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<PaymentGatewayStatusResponse> {
            co_return co_await channel->unary<PaymentGatewayStatusResponse>(
                paymentMethodPath("GetStatus"), PaymentGatewayStatusRequest(), CallOptions::plain(10s));
        });
}

QCoro::Task<ListMyAccountTransactionsResponse> PaymentGatewayService::listMyAccountTransactions(quint32 limit)
{
    ListMyAccountTransactionsRequest request;
    request.set_limit(limit);
    return callAuthorized<ListMyAccountTransactionsResponse>("ListMyAccountTransactions", 10s, std::move(request));
}

QCoro::Task<ApplyPromoCodeResponse> PaymentGatewayService::applyPromoCode(QString code, QString subscriptionId)
{
    ApplyPromoCodeRequest request;
    request.set_code(code.toStdString());
    request.set_subscription_id(subscriptionId.toStdString());
    return callAuthorized<ApplyPromoCodeResponse>("ApplyPromoCode", 10s, std::move(request));
}

QCoro::Task<ListMyDepositsResponse> PaymentGatewayService::listMyDeposits()
{
    ListMyDepositsRequest request;
    // Asks for a single page of 20; further pages are not followed.
    request.set_page_size(20);
    return callAuthorized<ListMyDepositsResponse>("ListMyDeposits", 10s, std::move(request));
}

QCoro::Task<InitDepositResponse> PaymentGatewayService::initFiatDeposit(QString amountRub)
{
    InitFiatDepositRequest request;
    // The amount stays text from caller to request, so no floating-point rounding can change it.
    // Its format is not checked here.
    request.set_amount_rub(amountRub.toStdString());
    // Calls that start a deposit get 15 seconds, the others 10.
    return callAuthorized<InitDepositResponse>("InitFiatDeposit", 15s, std::move(request));
}

QCoro::Task<InitDepositResponse> PaymentGatewayService::initCryptoDeposit(QString amountRub, QString network)
{
    InitCryptoDepositRequest request;
    request.set_amount_rub(amountRub.toStdString());
    request.set_network(network.toStdString());
    return callAuthorized<InitDepositResponse>("InitCryptoDeposit", 15s, std::move(request));
}

QCoro::Task<InitDepositResponse> PaymentGatewayService::initDeposit(QString amountRub, QString network, QString purpose,
                                                                    std::optional<QString> subscriptionId,
                                                                    bool telegramStars)
{
    // The request is built before the task exists, so an exception from the builder would reach
    // the caller directly and not through the awaited task.
    return callAuthorized<InitDepositResponse>(
        "InitDeposit", 15s, buildInitDepositRequest(amountRub, network, purpose, subscriptionId, telegramStars));
}

QCoro::Task<InitDepositResponse>
PaymentGatewayService::initTrafficPackageDeposit(QString network, TrafficPackage package, bool telegramStars)
{
    // Uses the same backend method as initDeposit. The package goes into both the request and the
    // headers, so a change to its fields may concern both builders.
    return callAuthorized<InitDepositResponse>("InitDeposit", 15s,
                                               buildTrafficPackageDepositRequest(network, package, telegramStars),
                                               trafficPackageDepositMetadata(package));
}

QCoro::Task<PaymentGetCardBindingStatusResponse> PaymentGatewayService::getCardBindingStatus()
{
    return callAuthorized<PaymentGetCardBindingStatusResponse>("GetCardBindingStatus", 10s,
                                                               PaymentGetCardBindingStatusRequest());
}

} // namespace tavin
