/*
 * Fetches payment data through the repository in coroutines and publishes it in members that
 * notify on change. Most loads share runLoad(), while payment methods handle their own failure,
 * and the deposit starters all end in runDeposit(). Both helpers note counters before the call and
 * compare them before writing the answer, which is how reset() discards work still in flight
 * without cancelling it. A deposit or promo code that goes through then reloads the account data
 * it may have changed.
 */
#include "billing/payments/payment_controller.h"

#include "billing/payments/billing_failures.h"
#include "billing/payments/money_formats.h"

#include "backend/payment_gateway_service.h"
#include "core/changed_value.h"
#include "core/json_readers.h"
#include "core/logger.h"
#include "settings/link_launcher.h"

#include <QPointer>
#include <QSet>

namespace tavin {

using namespace paymentgateway;

namespace {

// Lets QML tell none from a value: an empty optional gives an invalid variant, while a present but
// empty text stays a text.
template <typename T>
QVariant variantOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

PaymentController &PaymentController::instance()
{
    // Created on first use and never deleted, so no destructor runs on it while the process ends.
    static PaymentController *controller =
        new PaymentController(std::make_shared<GatewayPaymentRepository>(PaymentGatewayService::instance()));
    return *controller;
}

// The crypto list starts with the defaults, so there is something to offer before the first
// loadPaymentMethods() ends. The session function may be left empty.
PaymentController::PaymentController(std::shared_ptr<PaymentRepository> repository, SessionGeneration sessionGeneration,
                                     QObject *parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_sessionGeneration(std::move(sessionGeneration)),
      m_cryptoCurrencies(defaultCryptoCurrencies())
{
}

// A deposit or promo code already out compares the number it took from the former function with
// what the new one returns, so set this before starting any.
void PaymentController::setSessionGeneration(SessionGeneration sessionGeneration)
{
    m_sessionGeneration = std::move(sessionGeneration);
}

const QStringList &PaymentController::defaultCryptoCurrencies()
{
    static const QStringList codes{QStringLiteral("BTC"), QStringLiteral("ETH"), QStringLiteral("USDT"),
                                   QStringLiteral("XMR")};
    return codes;
}

// Without a session function the number is 0 both before and after a call, so the session check
// passes and the other checks decide.
quint64 PaymentController::currentSessionGeneration() const { return m_sessionGeneration ? m_sessionGeneration() : 0; }

QVariant PaymentController::errorValue() const { return variantOf(m_error); }
QVariant PaymentController::accountValue() const { return variantOf(m_account); }
QVariant PaymentController::cardBindingValue() const { return variantOf(m_cardBinding); }
QVariant PaymentController::depositIdValue() const { return variantOf(m_depositId); }
QVariant PaymentController::paymentUrlValue() const { return variantOf(m_paymentUrl); }
QVariant PaymentController::qrCodeValue() const { return variantOf(m_qrCode); }

// ---- Loads ----

template <typename Response>
QCoro::Task<> PaymentController::runLoad(QCoro::Task<Response> call, std::function<void(const Response &)> publish,
                                         std::function<void()> clear, void (PaymentController::*setLoading)(bool))
{
    // The controller may go while a call is out (a test's teardown, the
    // process's end): its answer then reaches nothing.
    const QPointer<PaymentController> self(this);
    // Taken before the wait; a reset during the wait raises m_generation, and the two then differ.
    const quint64 generation = m_generation;
    if (setLoading)
        (this->*setLoading)(true);
    std::exception_ptr failure;
    try {
        const Response response = co_await std::move(call);
        // The pointer is tested first because m_generation is a member and must not be read once
        // the controller is gone.
        if (!self || generation != m_generation)
            co_return;
        publish(response);
        // The error is shared by these loads and the deposit, so whichever ends last decides what
        // it shows.
        setError(std::nullopt);
    } catch (...) {
        // Only stored here, so that the check below applies to failures as well as to answers.
        failure = std::current_exception();
    }
    // A dropped load leaves its loading flag alone: reset() has already cleared it, and a load
    // started since may have set it again.
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        clear();
        setError(billingFailureText(failure));
    }
    if (setLoading)
        (this->*setLoading)(false);
}

// The callbacks capture a bare this; that holds because runLoad() calls them only after finding
// the controller still alive.
QCoro::Task<> PaymentController::loadAccount()
{
    return runLoad<GetMyAccountResponse>(
        m_repository->getMyAccount(),
        [this](const GetMyAccountResponse &response) {
            setAccount(PaymentAccount(fromStd(response.user_id()), fromStd(response.account_id()),
                                      fromStd(response.balance())));
        },
        [this] { setAccount(std::nullopt); }, &PaymentController::setAccountLoading);
}

QCoro::Task<> PaymentController::loadDeposits()
{
    return runLoad<ListMyDepositsResponse>(
        m_repository->listMyDeposits(),
        [this](const ListMyDepositsResponse &response) {
            // The list is built in full and handed over once, so views never see it half filled.
            QList<Deposit> deposits;
            deposits.reserve(response.deposits_size());
            for (const auto &info : response.deposits())
                deposits.append(depositFromProto(info));
            setDeposits(std::move(deposits));
        },
        [this] { setDeposits({}); }, &PaymentController::setDepositsLoading);
}

// Passes no loading setter, so no flag tells the screens that this load is running.
QCoro::Task<> PaymentController::loadTransactions(int limit)
{
    return runLoad<ListMyAccountTransactionsResponse>(
        m_repository->listTransactions(limit),
        [this](const ListMyAccountTransactionsResponse &response) {
            QList<AccountTransaction> transactions;
            transactions.reserve(response.transactions_size());
            for (const auto &info : response.transactions())
                transactions.append(accountTransactionFromProto(info));
            setTransactions(std::move(transactions));
        },
        [this] { setTransactions({}); }, nullptr);
}

QCoro::Task<> PaymentController::loadCardBinding()
{
    return runLoad<PaymentGetCardBindingStatusResponse>(
        m_repository->getCardBindingStatus(),
        [this](const PaymentGetCardBindingStatusResponse &) { setCardBinding(CardBindingStatus()); },
        [this] { setCardBinding(std::nullopt); }, nullptr);
}

// Does not use runLoad() because it makes two calls in a row and keeps its failure out of the
// shared error.
QCoro::Task<> PaymentController::loadPaymentMethods()
{
    const QPointer<PaymentController> self(this);
    const quint64 generation = m_generation;
    bool failed = false;
    try {
        // Only its failure counts: a gateway that is down offers nothing.
        auto status = m_repository->getPaymentGatewayStatus();
        co_await std::move(status);
        // Existence is enough for the next use of m_repository; a reset during this wait is caught
        // by the check after the second answer.
        if (!self)
            co_return;
        auto task = m_repository->listPaymentMethods();
        const ListPaymentMethodsResponse response = co_await std::move(task);
        if (!self || generation != m_generation)
            co_return;
        QList<PaymentMethod> methods;
        for (const auto &info : response.methods()) {
            PaymentMethod method = paymentMethodFromProto(info);
            // Inactive methods are left out before the currencies are derived, so a currency
            // offered only by an inactive method is not listed.
            if (method.active())
                methods.append(std::move(method));
        }
        setPaymentMethods(methods);
        setCryptoCurrencies(offeredCryptoCurrencies(methods));
    } catch (...) {
        failed = true;
    }
    // A failure leaves no methods but the four default currencies, whereas an answer without
    // crypto methods gives an empty currency list.
    if (failed && self && generation == m_generation) {
        setCryptoCurrencies(defaultCryptoCurrencies());
        setPaymentMethods({});
    }
}

QCoro::Task<> PaymentController::refreshAll()
{
    // Tasks start eagerly: all five are in flight before the first await.
    auto account = loadAccount();
    auto deposits = loadDeposits();
    auto transactions = loadTransactions(20);
    auto cardBinding = loadCardBinding();
    auto methods = loadPaymentMethods();
    // Waiting in turn costs no extra time as all are running, and a failed request ends inside its
    // own load, so it does not keep the rest from being awaited.
    co_await std::move(account);
    co_await std::move(deposits);
    co_await std::move(transactions);
    co_await std::move(cardBinding);
    co_await std::move(methods);
}

// ---- Deposits ----

QCoro::Task<> PaymentController::runDeposit(std::function<QCoro::Task<InitDepositResponse>()> call)
{
    const QPointer<PaymentController> self(this);
    const quint64 generation = m_generation;
    const quint64 session = currentSessionGeneration();
    // Starting a deposit makes older ones stale: if the first holds 1 and a second start raises
    // the counter to 2, the first answer no longer matches and is dropped.
    const quint64 sequence = ++m_depositSequence;
    // The pointer comes first in the chain, since the other tests read members. The lambda is
    // called afresh after the wait because each of these values may have moved meanwhile.
    const auto current = [this, self, generation, session, sequence] {
        return self && generation == m_generation && session == currentSessionGeneration()
            && sequence == m_depositSequence;
    };

    // Runs before the first wait, so the flow shows as submitting as soon as a deposit is started,
    // and an earlier error disappears.
    setFlowState(PaymentFlowState::submitting);
    setError(std::nullopt);
    std::exception_ptr failure;
    try {
        // The request is made inside the try, so a throw while building it ends as a failed
        // deposit too.
        auto task = call();
        const InitDepositResponse response = co_await std::move(task);
        if (!current()) {
            logLine(QStringLiteral("⚠️ Deposit answer dropped: the account or the payment changed meanwhile"));
            co_return;
        }
        const QString url = fromStd(response.payment_url());
        const QString qr = fromStd(response.qr_code());
        // The id, link and QR text are set before the flow state, so a listener on
        // flowStateChanged already reads those of this deposit.
        setDepositId(fromStd(response.deposit_id()));
        setPaymentUrl(url);
        setQrCode(qr);
        // A link or a QR text means the user still has to pay; with neither, nothing is left to do
        // and the deposit counts as a success.
        const bool awaiting = !url.isEmpty() || !qr.isEmpty();
        setFlowState(awaiting ? PaymentFlowState::awaitingPayment : PaymentFlowState::success);
        logLine(QStringLiteral("✅ Deposit created (%1), payment link: %2")
                    .arg(paymentFlowStateName(m_flowState), url.isEmpty() ? QStringLiteral("none") : linkForLog(url)));
        // Brings in the new deposit and the balance it may have changed. A request that fails in
        // these loads sets the error but does not throw, so the flow keeps the outcome set above.
        co_await loadDeposits();
        if (!self)
            co_return;
        co_await loadAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is held to the same test as an answer: one from an older deposit must not put an
    // error over a newer payment.
    if (failure && current()) {
        logError(QStringLiteral("⚠️ Deposit failed: "), failure);
        // The text is set before the state, so a listener that sees the error state finds its
        // message in place.
        setError(billingFailureText(failure));
        setFlowState(PaymentFlowState::error);
    }
}

// The amount is cut, not rounded: "100,509" is sent as "100.50", and a text that is not a number
// as "0.00". Parameters are taken by value because a coroutine can outlive the caller's strings.
QCoro::Task<> PaymentController::startFiatDeposit(QString amount)
{
    const QString normalized = normalizeMoneyAmount(amount);
    std::function<QCoro::Task<InitDepositResponse>()> call = [this, normalized] {
        return m_repository->initFiatDeposit(normalized);
    };
    co_await runDeposit(std::move(call));
}

QCoro::Task<> PaymentController::startCryptoDeposit(QString amount, QString cryptoCurrency)
{
    const QString normalized = normalizeMoneyAmount(amount);
    // The request is wrapped in a function so that runDeposit() takes its counters and shows the
    // submitting state before it goes out.
    std::function<QCoro::Task<InitDepositResponse>()> call = [this, normalized, cryptoCurrency] {
        return m_repository->initCryptoDeposit(normalized, cryptoCurrency);
    };
    co_await runDeposit(std::move(call));
}

QCoro::Task<> PaymentController::startDeposit(QString amount, QString purpose, QString subscriptionId,
                                              bool telegramStars, std::optional<QString> cryptoCurrency)
{
    const QString normalized = normalizeMoneyAmount(amount);
    std::optional<QString> subscription;
    // Trimming serves only the blank test; an id that is not blank is sent exactly as given.
    if (!subscriptionId.trimmed().isEmpty())
        subscription = subscriptionId;
    std::function<QCoro::Task<InitDepositResponse>()> call = [this, normalized, purpose, subscription, cryptoCurrency,
                                                              telegramStars] {
        return m_repository->initDeposit(normalized, purpose, subscription, cryptoCurrency, telegramStars);
    };
    co_await runDeposit(std::move(call));
}

// Takes no amount, unlike the other starters; the package itself is handed to the repository.
// Stars and a crypto currency are passed on as given, without a check that only one is chosen.
QCoro::Task<> PaymentController::startTrafficPackageDeposit(std::optional<QString> cryptoCurrency,
                                                            TrafficPackage package, bool telegramStars)
{
    std::function<QCoro::Task<InitDepositResponse>()> call = [this, cryptoCurrency, package, telegramStars] {
        return m_repository->initTrafficPackageDeposit(cryptoCurrency, package, telegramStars);
    };
    co_await runDeposit(std::move(call));
}

// ---- Promo codes ----

QCoro::Task<PromoCodeResult> PaymentController::applyPromoCode(QString code)
{
    const QPointer<PaymentController> self(this);
    // Both numbers are read before the request, so a reset or a change of session during the wait
    // can be noticed.
    const quint64 generation = m_generation;
    const quint64 session = currentSessionGeneration();
    auto task = m_repository->applyPromoCode(code.trimmed(), QString());
    // There is no try here: a refused code throws to the caller before any member is written.
    const ApplyPromoCodeResponse response = co_await std::move(task);
    // Converted before the checks because the caller gets the result even when the screen has
    // moved on to another account.
    const PromoCodeResult result = promoCodeResultFromResponse(response);
    // After a reset or another sign-in the balance belongs to an account no longer shown.
    if (!self || generation != m_generation || session != currentSessionGeneration())
        co_return result;

    const QString balanceAfter = fromStd(response.balance_after());
    // Shows the new balance at once, without waiting for the reload. With no account loaded or a
    // blank balance, the reload below is the only source.
    if (m_account && !balanceAfter.trimmed().isEmpty())
        setAccount(PaymentAccount(m_account->userId(), m_account->accountId(), balanceAfter));
    // Both loads are started before either is awaited, so they run side by side.
    auto account = loadAccount();
    auto transactions = loadTransactions(20);
    co_await std::move(account);
    co_await std::move(transactions);
    co_return result;
}

// ---- Reset ----

void PaymentController::reset()
{
    // Raised first, so answers to earlier requests are already stale while the values below are
    // being cleared.
    ++m_generation;
    resetFlow();
    setAccount(std::nullopt);
    setDeposits({});
    setTransactions({});
    setCardBinding(std::nullopt);
    setError(std::nullopt);
    setAccountLoading(false);
    setDepositsLoading(false);
}

// Raises no counter, so a deposit still out can write its answer after this; reset() is the call
// that discards it.
void PaymentController::resetFlow()
{
    setFlowState(PaymentFlowState::idle);
    setError(std::nullopt);
    setDepositId(std::nullopt);
    setPaymentUrl(std::nullopt);
    setQrCode(std::nullopt);
}

// ---- Setters: each notifies only on a change ----

void PaymentController::setFlowState(PaymentFlowState value)
{
    setIfChanged(this, m_flowState, value, &PaymentController::flowStateChanged);
}
void PaymentController::setError(std::optional<QString> value)
{
    setIfChanged(this, m_error, std::move(value), &PaymentController::errorChanged);
}
void PaymentController::setAccountLoading(bool value)
{
    setIfChanged(this, m_accountLoading, value, &PaymentController::accountLoadingChanged);
}
void PaymentController::setDepositsLoading(bool value)
{
    setIfChanged(this, m_depositsLoading, value, &PaymentController::depositsLoadingChanged);
}
void PaymentController::setAccount(std::optional<PaymentAccount> value)
{
    setIfChanged(this, m_account, std::move(value), &PaymentController::accountChanged);
}
void PaymentController::setDeposits(QList<Deposit> value)
{
    setIfChanged(this, m_deposits, std::move(value), &PaymentController::depositsChanged);
}
void PaymentController::setTransactions(QList<AccountTransaction> value)
{
    setIfChanged(this, m_transactions, std::move(value), &PaymentController::transactionsChanged);
}
void PaymentController::setPaymentMethods(QList<PaymentMethod> value)
{
    setIfChanged(this, m_paymentMethods, std::move(value), &PaymentController::paymentMethodsChanged);
}
void PaymentController::setCardBinding(std::optional<CardBindingStatus> value)
{
    setIfChanged(this, m_cardBinding, std::move(value), &PaymentController::cardBindingChanged);
}
void PaymentController::setDepositId(std::optional<QString> value)
{
    setIfChanged(this, m_depositId, std::move(value), &PaymentController::depositIdChanged);
}
void PaymentController::setPaymentUrl(std::optional<QString> value)
{
    setIfChanged(this, m_paymentUrl, std::move(value), &PaymentController::paymentUrlChanged);
}
void PaymentController::setQrCode(std::optional<QString> value)
{
    setIfChanged(this, m_qrCode, std::move(value), &PaymentController::qrCodeChanged);
}
void PaymentController::setCryptoCurrencies(QStringList value)
{
    setIfChanged(this, m_cryptoCurrencies, std::move(value), &PaymentController::cryptoCurrenciesChanged);
}

QStringList offeredCryptoCurrencies(const QList<PaymentMethod> &methods)
{
    // A set folds repeats across methods; trimming and upper-casing make " btc" and "BTC" one
    // entry.
    QSet<QString> offered;
    for (const PaymentMethod &method : methods) {
        if (method.kind().toLower() != QLatin1String("crypto"))
            continue;
        for (const QString &currency : method.currencies())
            offered.insert(currency.trimmed().toUpper());
    }
    QStringList result;
    // Walking the default list fixes the order and leaves out codes not in it: an offer of "usdt",
    // "LTC" and "BTC" gives BTC, USDT.
    for (const QString &code : PaymentController::defaultCryptoCurrencies()) {
        if (offered.contains(code))
            result.append(code);
    }
    return result;
}

} // namespace tavin
