// The payment controller against the local TLS test server: the loads of a
// page refresh, deposits with their flow states, stale answers after a reset
// or a newer deposit, and promo codes.
#include "common/sample_traffic_package.h"
#include "billing/gateway_answers.h"

#include "billing/payments/payment_controller.h"

#include "backend/payment_gateway_service.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using namespace paymentgateway;

namespace {

// Marks a response as successful and scripts it as an answer. The message is taken by value, so
// the caller's object stays as it was. Refusals in the tests skip this helper, because the flag is
// false by default.
template <typename M>
ScriptedAnswer ok(M message)
{
    message.set_success(true);
    return ScriptedAnswer::reply(message);
}

// Only the balance varies between tests; the fixed ids let a test check that they survive a change
// of balance.
GetMyAccountResponse accountWith(const char *balance)
{
    GetMyAccountResponse response;
    response.set_user_id("user-1");
    response.set_account_id("acc-1");
    response.set_balance(balance);
    return response;
}

// The link and the QR text decide where the flow ends: with either of them the controller waits
// for payment, with both empty the deposit counts as done.
InitDepositResponse depositAnswer(const char *id, const char *url, const char *qr = "")
{
    InitDepositResponse response;
    response.set_deposit_id(id);
    response.set_payment_url(url);
    response.set_qr_code(qr);
    return response;
}

PaymentMethodInfo method(const char *kind, std::vector<const char *> currencies, bool active)
{
    PaymentMethodInfo info;
    info.set_provider("p");
    info.set_kind(kind);
    for (const char *c : currencies)
        info.add_currencies(c);
    info.set_active(active);
    return info;
}

// One signed-in client with its own server. The order of the members matters: the api needs the
// server's endpoint, the gateway holds the api and the controller's repository uses the gateway,
// so they are built in this order and destroyed in reverse.
struct Env {
    Env()
    {
        runSync(AppearanceSettings::instance().setLocale(QString("en")));
        // Fallbacks answer the calls for which a test queued nothing. A queued answer goes first
        // and is used once, so a test scripts only what it is about.
        server.setFallback(kAccount, ok(accountWith("100.00")));
        server.setFallback(kDeposits, ok(ListMyDepositsResponse()));
        server.setFallback(kTransactions, ok(ListMyAccountTransactionsResponse()));
        server.setFallback(kCard, ok(PaymentGetCardBindingStatusResponse()));
        server.setFallback(kMethods, ok(ListPaymentMethodsResponse()));
    }

    // The paths of the calls in order of arrival, starting at an index. With 0 it gives the whole
    // history, with an earlier call count just what came since.
    std::vector<std::string> pathsAfter(size_t first) const
    {
        std::vector<std::string> paths;
        const auto all = server.calls();
        for (size_t i = first; i < all.size(); ++i)
            paths.push_back(all[i].path);
        return paths;
    }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    PaymentGatewayService gateway{api};
    // Stands for the current sign-in. The controller reads it through the lambda below, so raising
    // it makes running work belong to an earlier session.
    quint64 session = 1;
    PaymentController controller{std::make_shared<GatewayPaymentRepository>(gateway), [this] { return session; }};
};

TEST(PaymentController, RefreshAllRunsTheFiveLoads)
{
    Env e;
    ListPaymentMethodsResponse methods;
    *methods.add_methods() = method("crypto", {" xmr ", "btc", "doge"}, true);
    *methods.add_methods() = method("card", {"RUB"}, true);
    *methods.add_methods() = method("crypto", {"ETH"}, false);
    e.server.enqueue(kMethods, ok(methods));
    ListMyDepositsResponse deposits;
    deposits.add_deposits()->set_deposit_id("d-1");
    e.server.enqueue(kDeposits, ok(deposits));
    ListMyAccountTransactionsResponse transactions;
    auto *t = transactions.add_transactions();
    t->set_kind("topup");
    t->set_amount_rub("500");
    t->set_created_at_unix(1741165620);
    transactions.add_transactions()->set_kind("debit");
    e.server.enqueue(kTransactions, ok(transactions));

    runSync(e.controller.refreshAll());

    const auto status = callsOf(e.server, kStatus);
    ASSERT_EQ(status.size(), 1u);
    // The status call goes out before the list of methods and without the access token or the
    // client's own headers.
    EXPECT_FALSE(status[0].header("authorization"));
    EXPECT_TRUE(status[0].headerNamesWithPrefix("x-tavin-").empty());
    const auto listed = callsOf(e.server, kMethods);
    ASSERT_EQ(listed.size(), 1u);
    // The methods are asked for after the status, not beside it; a failing status keeps this call
    // from being made at all.
    EXPECT_GE(listed[0].receivedAt, status[0].receivedAt);
    EXPECT_EQ(listed[0].header("authorization"), std::optional<std::string>("Bearer access-1"));
    EXPECT_EQ(listed[0].request<ListPaymentMethodsRequest>().channel(), "");
    EXPECT_EQ(callsOf(e.server, kDeposits).at(0).request<ListMyDepositsRequest>().page_size(), 20u);
    EXPECT_EQ(callsOf(e.server, kTransactions).at(0).request<ListMyAccountTransactionsRequest>().limit(), 20u);
    EXPECT_EQ(callsTo(e.server, kAccount), 1u);
    EXPECT_EQ(callsTo(e.server, kCard), 1u);

    // One connection per call, none left open.
    std::set<int> ports;
    // Each connection has its own client port, so as many different ports as calls means that no
    // connection was used twice.
    for (const auto &call : e.server.calls())
        ports.insert(call.peerPort());
    EXPECT_EQ(ports.size(), e.server.calls().size());
    // The sockets close shortly after the answers, so the count is polled until it is zero.
    EXPECT_TRUE(runSync(eventually([&] { return e.server.establishedClientConnections() == 0; })));

    ASSERT_TRUE(e.controller.account());
    EXPECT_EQ(e.controller.account()->balance(), "100.00");
    EXPECT_EQ(e.controller.account()->accountId(), "acc-1");
    EXPECT_EQ(e.controller.deposits().size(), 1);
    ASSERT_EQ(e.controller.transactions().size(), 2);
    EXPECT_EQ(e.controller.transactions()[0].kind(), "topup");
    EXPECT_EQ(e.controller.transactions()[0].createdAt(), 1741165620);
    // The second transaction came without a time, which reads as 0.
    EXPECT_EQ(e.controller.transactions()[1].createdAt(), 0);
    EXPECT_TRUE(e.controller.cardBinding());
    // Three methods were sent, but the inactive one is left out, and its ETH is missing from the
    // currencies below as well.
    EXPECT_EQ(e.controller.paymentMethods().size(), 2);
    // The codes are trimmed and put in upper case, "doge" is not among the supported ones, and BTC
    // stands before XMR although the server sent them the other way round.
    EXPECT_EQ(e.controller.cryptoCurrencies(), QStringList({"BTC", "XMR"}));
    EXPECT_FALSE(e.controller.error());
    EXPECT_FALSE(e.controller.accountLoading());
    EXPECT_FALSE(e.controller.depositsLoading());
    // QML reads these values through properties, so the property must carry the same account, and
    // an absent error must arrive there as null.
    EXPECT_TRUE(e.controller.property("account").value<PaymentAccount>() == *e.controller.account());
    EXPECT_TRUE(e.controller.property("error").isNull());
}

TEST(PaymentController, CryptoCurrenciesFollowTheOfferedMethods)
{
    {
        Env e;
        ListPaymentMethodsResponse methods;
        *methods.add_methods() = method("card", {"BTC"}, true);
        // BTC is listed under a card here, and only crypto methods add to the currencies. A
        // successful load without them gives an empty list, not the defaults.
        e.server.enqueue(kMethods, ok(methods));
        runSync(e.controller.loadPaymentMethods());
        EXPECT_TRUE(e.controller.cryptoCurrencies().isEmpty());
        EXPECT_EQ(e.controller.paymentMethods().size(), 1);
    }
    // Either of the two calls can fail. The first load succeeds on purpose, so the failure has to
    // replace real values and not just leave the initial ones.
    for (const auto &failing : {kStatus, kMethods}) {
        Env e;
        ListPaymentMethodsResponse methods;
        *methods.add_methods() = method("crypto", {"BTC"}, true);
        e.server.enqueue(kMethods, ok(methods));
        runSync(e.controller.loadPaymentMethods());
        ASSERT_EQ(e.controller.cryptoCurrencies(), QStringList({"BTC"}));

        e.server.enqueue(failing, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
        runSync(e.controller.loadPaymentMethods());
        EXPECT_TRUE(e.controller.paymentMethods().isEmpty()) << failing;
        // After a failure the methods are gone but the default currencies are offered, and no
        // error is raised for the user.
        EXPECT_EQ(e.controller.cryptoCurrencies(), PaymentController::defaultCryptoCurrencies()) << failing;
        EXPECT_FALSE(e.controller.error());
        if (failing == kStatus) {
            // The one call comes from the first load; with the status down the second load stops
            // before asking for the methods.
            EXPECT_EQ(callsTo(e.server, kMethods), 1u);
        }
    }
}

TEST(PaymentController, LoadFailuresBecomeValues)
{
    Env e;
    runSync(e.controller.loadAccount());
    ASSERT_TRUE(e.controller.account());
    // Sent without the success flag, this is a refusal inside a normal answer. Its code selects
    // the text shown, in contrast to the transport failure queued for the transactions.
    GetMyAccountResponse refused;
    refused.set_error_code("service_unavailable");
    e.server.enqueue(kAccount, ScriptedAnswer::reply(refused));
    e.server.enqueue(kTransactions, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    runSync(e.controller.loadAccount());
    // The account from the earlier load is removed, so an old balance is not shown beside the
    // error.
    EXPECT_FALSE(e.controller.account());
    EXPECT_EQ(e.controller.error(), QString("Payment service is temporarily unavailable."));
    runSync(e.controller.loadTransactions());
    EXPECT_TRUE(e.controller.transactions().isEmpty());
    EXPECT_TRUE(e.controller.error());
}

TEST(PaymentController, NotifiesOnlyOnChange)
{
    Env e;
    int accountChanges = 0, loadingChanges = 0, transactionChanges = 0;
    QObject::connect(&e.controller, &PaymentController::accountChanged, [&] { ++accountChanges; });
    QObject::connect(&e.controller, &PaymentController::accountLoadingChanged, [&] { ++loadingChanges; });
    QObject::connect(&e.controller, &PaymentController::transactionsChanged, [&] { ++transactionChanges; });
    runSync(e.controller.refreshAll());
    runSync(e.controller.refreshAll());
    // The second refresh brings an equal account, which is no change and sends no signal.
    EXPECT_EQ(accountChanges, 1);
    // Loading goes on and off once per refresh, so two refreshes give four signals.
    EXPECT_EQ(loadingChanges, 4);
    EXPECT_EQ(transactionChanges, 0); // empty before and after
    e.controller.reset();
    // The first reset takes the account away; the second finds nothing left to change.
    EXPECT_EQ(accountChanges, 2);
    e.controller.reset();
    EXPECT_EQ(accountChanges, 2);
}

TEST(PaymentController, ResetDropsALoadInFlight)
{
    Env e;
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kAccount, ok(accountWith("5")).heldBy(hold));
    auto load = e.controller.loadAccount();
    // Waits until the server has the request, so the reset really meets a load in flight and not
    // one that has yet to start.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kAccount) == 1; })));
    EXPECT_TRUE(e.controller.accountLoading());
    e.controller.reset();
    // The reset ends the loading state at once, without waiting for the answer.
    EXPECT_FALSE(e.controller.accountLoading());
    hold->release();
    // Running the task to its end makes sure the late answer has been handled before the checks
    // below.
    runSync(std::move(load));
    EXPECT_FALSE(e.controller.account());
    EXPECT_FALSE(e.controller.accountLoading());
}

TEST(PaymentController, ResetKeepsMethodsAndCurrencies)
{
    Env e;
    ListPaymentMethodsResponse methods;
    *methods.add_methods() = method("crypto", {"usdt"}, true);
    e.server.enqueue(kMethods, ok(methods));
    runSync(e.controller.refreshAll());
    // Account, card binding and flow state are cleared. The offered methods and their currencies
    // stay, so a new sheet can be built without another load.
    e.controller.reset();
    EXPECT_EQ(e.controller.paymentMethods().size(), 1);
    EXPECT_EQ(e.controller.cryptoCurrencies(), QStringList({"USDT"}));
    EXPECT_FALSE(e.controller.account());
    EXPECT_FALSE(e.controller.cardBinding());
    EXPECT_EQ(e.controller.flowState(), PaymentFlowState::idle);
}

// ---- Deposits ----

struct DepositCase {
    // What the server returns, and the flow state that must follow from it.
    const char *url;
    const char *qr;
    PaymentFlowState end;
};

TEST(PaymentController, FiatDepositFlow)
{
    const DepositCase cases[] = {
        {"https://pay.example/checkout?token=secret-token-1", "", PaymentFlowState::awaitingPayment},
        {"", "bitcoin:bc1qexample", PaymentFlowState::awaitingPayment},
        {"", "", PaymentFlowState::success},
    };
    for (const auto &c : cases) {
        Env e;
        std::vector<QString> lines;
        // Collects the log lines of this deposit. The sink refers to a local vector, so it is
        // removed before that vector goes out of scope.
        const int sink = Logger::instance().addSink([&](const QString &line) { lines.push_back(line); });
        e.server.enqueue(kFiat, ok(depositAnswer("dep-7", c.url, c.qr)));
        e.server.enqueue(kAccount, ok(accountWith("1100.50")));
        std::vector<PaymentFlowState> states;
        QObject::connect(&e.controller, &PaymentController::flowStateChanged,
                         [&] { states.push_back(e.controller.flowState()); });

        runSync(e.controller.startFiatDeposit(" 1000,50 "));
        Logger::instance().removeSink(sink);

        ASSERT_EQ(callsTo(e.server, kFiat), 1u);
        // The amount is trimmed and normalized before it is sent, with a point instead of the
        // comma.
        EXPECT_EQ(callsOf(e.server, kFiat)[0].request<InitFiatDepositRequest>().amount_rub(), "1000.50");
        // After a successful deposit the list of deposits is reloaded and then the account, in
        // this order, even if the payment is still awaited.
        EXPECT_EQ(e.pathsAfter(0), (std::vector<std::string>{kFiat, kDeposits, kAccount}));
        // The whole list is compared, so a repeated signal or a state in between would fail the
        // test.
        EXPECT_EQ(states, (std::vector<PaymentFlowState>{PaymentFlowState::submitting, c.end}));
        EXPECT_EQ(e.controller.depositId(), QString("dep-7"));
        // A deposit without a link has an empty text here, not an unset value; unset is what a
        // refused or dropped deposit leaves.
        EXPECT_EQ(e.controller.paymentUrl(), QString(c.url));
        EXPECT_EQ(e.controller.qrCode(), QString(c.qr));
        EXPECT_EQ(e.controller.account()->balance(), "1100.50");
        EXPECT_FALSE(e.controller.error());
        // The path, the token and the QR payload must stay out of the log. The scheme and host may
        // appear, and must where there is a link.
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains("token")) << line.toStdString();
            EXPECT_FALSE(line.contains("checkout")) << line.toStdString();
            EXPECT_FALSE(line.contains("bc1q")) << line.toStdString();
        }
        if (*c.url) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [](const QString &l) { return l.contains("https://pay.example"); }));
        }
    }
}

TEST(PaymentController, RefusedDepositShowsTheTableTextWithoutReloads)
{
    struct Row {
        ScriptedAnswer answer;
        const char *text;
    };
    InitDepositResponse refused;
    refused.set_error_code("invalid_amount");
    refused.set_message("amount must be positive");
    const Row rows[] = {
        {ScriptedAnswer::reply(refused), "Enter a valid payment amount."},
        {ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "connection refused"),
         "Could not process the payment. Try again."},
    };
    for (const auto &row : rows) {
        Env e;
        e.server.enqueue(kCrypto, row.answer);
        runSync(e.controller.startCryptoDeposit("abc", "BTC"));
        // A text that is no number goes out as 0.00; the refusal is left to the server. The chosen
        // currency travels in the network field.
        EXPECT_EQ(callsOf(e.server, kCrypto).at(0).request<InitCryptoDepositRequest>().amount_rub(), "0.00");
        EXPECT_EQ(callsOf(e.server, kCrypto).at(0).request<InitCryptoDepositRequest>().network(), "BTC");
        EXPECT_EQ(e.controller.flowState(), PaymentFlowState::error);
        EXPECT_EQ(e.controller.error(), QString(row.text));
        // A refusal changes nothing on the account, so neither the deposits nor the account are
        // loaded again.
        EXPECT_EQ(e.pathsAfter(0), (std::vector<std::string>{kCrypto}));
        EXPECT_FALSE(e.controller.depositId());
    }
}

TEST(PaymentController, DepositRequestsOnTheWire)
{
    Env e;
    // One fallback serves all four deposits, since this test looks at the requests and not at the
    // answers.
    e.server.setFallback(kInit, ok(depositAnswer("d", "")));
    // A subscription id made of spaces counts as none and is left out of the request. Without
    // Stars and without a currency the deposit is a fiat one.
    runSync(e.controller.startDeposit("500", "", "   "));
    runSync(e.controller.startDeposit("299", "", "sub-month", false, QString("USDT")));
    // Stars and a currency are both given, and Stars win.
    runSync(e.controller.startDeposit("299", "", "sub-month", true, QString("USDT")));

    const TrafficPackage package = sampleTrafficPackage();
    // No amount is passed, so the package's own price is used, and it goes out as it stands, "199"
    // and not "199.00".
    runSync(e.controller.startTrafficPackageDeposit(std::nullopt, package, false));

    const auto calls = callsOf(e.server, kInit);
    ASSERT_EQ(calls.size(), 4u);
    const auto topUp = calls[0].request<InitDepositRequest>();
    EXPECT_EQ(topUp.amount_rub(), "500.00");
    EXPECT_FALSE(topUp.has_subscription_id());
    EXPECT_EQ(topUp.deposit_data_case(), InitDepositRequest::kFiat);
    const auto crypto = calls[1].request<InitDepositRequest>();
    EXPECT_EQ(crypto.subscription_id(), "sub-month");
    ASSERT_EQ(crypto.deposit_data_case(), InitDepositRequest::kCrypto);
    EXPECT_EQ(crypto.crypto().network(), "USDT");
    EXPECT_EQ(calls[2].request<InitDepositRequest>().deposit_data_case(), InitDepositRequest::kTelegramStars);
    const auto pkg = calls[3].request<InitDepositRequest>();
    EXPECT_EQ(pkg.purpose(), "traffic_package");
    EXPECT_EQ(pkg.amount_rub(), "199");
    EXPECT_FALSE(pkg.has_subscription_id());
    // The package is described in headers beside the message. The credited size is written in
    // bytes, 12 times 1024 to the third power, and an ordinary deposit carries none of these
    // headers.
    EXPECT_EQ(calls[3].headerNamesWithPrefix("x-traffic-package-").size(), 6u);
    EXPECT_EQ(calls[3].header("x-traffic-package-credited-bytes"), std::optional<std::string>("12884901888"));
    EXPECT_FALSE(calls[0].header("x-traffic-package-id"));
}

TEST(PaymentController, StaleDepositAnswersWriteNothing)
{
    // Dropped by a reset, and by another sign-in without one.
    for (const bool viaReset : {true, false}) {
        Env e;
        auto hold = std::make_shared<Hold>();
        e.server.enqueue(kFiat, ok(depositAnswer("old", "https://pay.example/old")).heldBy(hold));
        auto deposit = e.controller.startFiatDeposit("100");
        // The request must have left under the old state; only then does the reset or the new
        // session make its answer stale.
        ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kFiat) == 1; })));
        EXPECT_EQ(e.controller.flowState(), PaymentFlowState::submitting);
        if (viaReset)
            e.controller.reset();
        else
            ++e.session;
        // Counting starts after the reset, whose own signals would otherwise be included, so any
        // change seen here was written by the late answer.
        int changes = 0;
        for (auto signal : {&PaymentController::flowStateChanged, &PaymentController::errorChanged,
                            &PaymentController::depositIdChanged, &PaymentController::paymentUrlChanged,
                            &PaymentController::qrCodeChanged})
            QObject::connect(&e.controller, signal, [&] { ++changes; });
        hold->release();
        runSync(std::move(deposit));
        EXPECT_EQ(changes, 0);
        // The stale answer was a success, yet the reloads that normally follow a deposit must not
        // be sent either.
        EXPECT_EQ(e.pathsAfter(0), (std::vector<std::string>{kFiat}));
        EXPECT_FALSE(e.controller.paymentUrl());
    }
    // A failure that ends late is dropped too.
    Env e;
    // With a reset, the late failure must neither move the flow from idle to error nor leave a
    // text behind.
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kFiat, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down").heldBy(hold));
    auto deposit = e.controller.startFiatDeposit("100");
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kFiat) == 1; })));
    e.controller.reset();
    hold->release();
    runSync(std::move(deposit));
    EXPECT_EQ(e.controller.flowState(), PaymentFlowState::idle);
    EXPECT_FALSE(e.controller.error());
}

TEST(PaymentController, TheLaterDepositWins)
{
    Env e;
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kFiat, ok(depositAnswer("first", "https://pay.example/first")).heldBy(hold));
    e.server.enqueue(kFiat, ok(depositAnswer("second", "https://pay.example/second")));
    auto first = e.controller.startFiatDeposit("100");
    // Queued answers are handed out in order, so the first deposit must have reached the server
    // before the second starts, or they would swap answers.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kFiat) == 1; })));
    runSync(e.controller.startFiatDeposit("200"));
    EXPECT_EQ(e.controller.depositId(), QString("second"));
    hold->release();
    runSync(std::move(first));
    // The first answer arrives last. It is complete and valid, but it belongs to an earlier
    // deposit and must not overwrite the second one's link.
    EXPECT_EQ(e.controller.depositId(), QString("second"));
    EXPECT_EQ(e.controller.paymentUrl(), QString("https://pay.example/second"));
    EXPECT_EQ(e.controller.flowState(), PaymentFlowState::awaitingPayment);
}

// ---- Promo codes ----

TEST(PaymentController, PromoCodeShowsTheNewBalanceThenReloads)
{
    Env e;
    // The first answer is for the load below, the second for the reload after the promo code.
    // Their balances differ from the 250.00 in the promo answer, so each source can be told apart.
    e.server.enqueue(kAccount, ok(accountWith("100.00")));
    e.server.enqueue(kAccount, ok(accountWith("251.00")));
    runSync(e.controller.loadAccount());
    std::vector<QString> balances;
    // Connected after the first load, so the list holds only what the promo code causes.
    QObject::connect(&e.controller, &PaymentController::accountChanged, [&] {
        balances.push_back(e.controller.account() ? e.controller.account()->balance() : QString("none"));
    });
    ApplyPromoCodeResponse answer;
    answer.set_amount_rub("150");
    answer.set_balance_after("250.00");
    answer.set_already_redeemed(false);
    e.server.enqueue(kPromo, ok(answer));

    const PromoCodeResult result = runSync(e.controller.applyPromoCode("  SPRING  "));

    EXPECT_EQ(result, PromoCodeResult(false, "150"));
    const auto request = callsOf(e.server, kPromo).at(0).request<ApplyPromoCodeRequest>();
    EXPECT_EQ(request.code(), "SPRING");
    EXPECT_EQ(request.subscription_id(), "");
    // The balance from the answer is shown at once, then the reloaded account replaces it.
    EXPECT_EQ(balances, (std::vector<QString>{"250.00", "251.00"}));
    EXPECT_EQ(e.controller.account()->userId(), "user-1");
    EXPECT_EQ(callsOf(e.server, kTransactions).at(0).request<ListMyAccountTransactionsRequest>().limit(), 20u);
    EXPECT_EQ(e.controller.flowState(), PaymentFlowState::idle);
}

TEST(PaymentController, PromoCodeRefusalAndReset)
{
    {
        Env e;
        ApplyPromoCodeResponse refused;
        refused.set_error_code("promo_code_invalid");
        e.server.enqueue(kPromo, ScriptedAnswer::reply(refused));
        // Unlike the loads, a refused promo code is thrown to the caller and not stored in the
        // controller, so the error property stays empty.
        try {
            runSync(e.controller.applyPromoCode("NOPE"));
            ADD_FAILURE() << "no failure";
        } catch (const PaymentApiException &error) {
            EXPECT_EQ(error.message(), "This promo code does not work.");
            EXPECT_EQ(error.errorCode(), "promo_code_invalid");
        }
        EXPECT_FALSE(e.controller.error());
        EXPECT_EQ(e.pathsAfter(0), (std::vector<std::string>{kPromo}));
    }
    {
        // No account: nothing to replace, the account is loaded afresh.
        Env e;
        ApplyPromoCodeResponse answer;
        answer.set_balance_after("250.00");
        e.server.enqueue(kPromo, ok(answer));
        runSync(e.controller.applyPromoCode("X"));
        // The balance comes from the reload's fallback answer, not from the 250.00 in the promo
        // answer.
        EXPECT_EQ(e.controller.account()->balance(), "100.00");
    }
    {
        // Reset while the code is being applied: no balance lands afterwards.
        Env e;
        runSync(e.controller.loadAccount());
        auto hold = std::make_shared<Hold>();
        ApplyPromoCodeResponse answer;
        answer.set_balance_after("999.00");
        e.server.enqueue(kPromo, ok(answer).heldBy(hold));
        auto promo = e.controller.applyPromoCode("X");
        ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kPromo) == 1; })));
        e.controller.reset();
        // Counted before the release, so the calls listed afterwards can only come from the late
        // answer.
        const size_t before = e.server.calls().size();
        hold->release();
        runSync(std::move(promo));
        EXPECT_FALSE(e.controller.account());
        EXPECT_TRUE(e.pathsAfter(before).empty());
    }
}

// Pages for one object that, once sealed, stand for freed memory: zeroed and
// unreadable. The first touch afterwards is recorded (and the pages opened, so
// the code reads zeros and goes on): a read of a gone object fails the test
// without a sanitizer and without hoping that stale bytes crash.
class SealablePages {
public:
    // Protection works on whole pages, so the size is rounded up: 5000 bytes with pages of 4096
    // become 8192. An anonymous mapping keeps other objects off these pages.
    explicit SealablePages(size_t size)
        : m_size((size + pageSize() - 1) / pageSize() * pageSize()),
          m_base(::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
        EXPECT_NE(m_base, MAP_FAILED);
        // Set before the handler is installed, as the handler reads it. There is a single slot, so
        // two of these objects must not exist at the same time.
        s_sealed = this;
        struct sigaction action = {};
        action.sa_sigaction = &SealablePages::onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGSEGV, &action, &m_previous);
    }
    ~SealablePages()
    {
        // The previous handler comes back first. With the pointer cleared earlier, a fault in
        // between would reach onFault with no object.
        sigaction(SIGSEGV, &m_previous, nullptr);
        s_sealed = nullptr;
        ::munmap(m_base, m_size);
    }
    // A copy would unmap the same pages a second time and put the handler back twice.
    SealablePages(const SealablePages &) = delete;
    SealablePages &operator=(const SealablePages &) = delete;

    void *data() const { return m_base; }
    // The object's destructor must have run before this. The zeros are written first, because
    // nothing can be written once the protection is on.
    void seal()
    {
        std::memset(m_base, 0, m_size);
        ::mprotect(m_base, m_size, PROT_NONE);
    }
    // The offset of the first byte touched after seal(), -1 while none was.
    std::ptrdiff_t touchedAt() const { return m_touchedAt.load(); }

private:
    static size_t pageSize() { return size_t(::sysconf(_SC_PAGESIZE)); }
    // Runs inside a signal, so it keeps to pointer arithmetic, an atomic exchange and system
    // calls, and neither allocates nor locks.
    static void onFault(int, siginfo_t *info, void *)
    {
        SealablePages *pages = s_sealed;
        auto *address = static_cast<std::byte *>(info->si_addr);
        auto *base = static_cast<std::byte *>(pages->m_base);
        if (address < base || address >= base + pages->m_size) {
            // Not ours: the fault repeats under the handler there was before.
            sigaction(SIGSEGV, &pages->m_previous, nullptr);
            // Returning runs the same instruction again, which now faults under the restored
            // handler, so a real crash elsewhere is reported as usual.
            return;
        }
        std::ptrdiff_t none = -1;
        // The exchange succeeds only while the value is -1, so the first offset is kept: a read 24
        // bytes in stores 24, and a later one changes nothing. Opening the pages then lets the
        // interrupted instruction succeed.
        pages->m_touchedAt.compare_exchange_strong(none, address - base);
        ::mprotect(pages->m_base, pages->m_size, PROT_READ | PROT_WRITE);
    }

    // A signal handler receives no pointer of its own, so the object is found through this static.
    static inline SealablePages *s_sealed = nullptr;
    // Must stay declared before m_base: members are initialized in this order, and the mapping
    // needs the finished size.
    size_t m_size;
    void *m_base;
    struct sigaction m_previous = {};
    // Atomic, since the access may come from another thread than the one that reads the result.
    std::atomic<std::ptrdiff_t> m_touchedAt{-1};
};

// The controller goes while a load, the methods, a deposit and a promo code
// are out (as at a test's teardown or the process's end): their answers reach
// nothing, and no continuation reads the controller's storage or ends in a throw.
TEST(PaymentController, AnswersAfterTheControllerWentReachNothing)
{
    Env e;
    // One hold for all four answers, so a single release lets them go together after the
    // controller has gone.
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kAccount, ok(accountWith("5.00")).heldBy(hold));
    // The status is the first call of the methods load, so holding it stops that load before its
    // second call.
    e.server.enqueue(kStatus, ok(PaymentGatewayStatusResponse()).heldBy(hold));
    e.server.enqueue(kFiat, ok(depositAnswer("d-1", "https://pay.example/1")).heldBy(hold));
    e.server.enqueue(kPromo, ok(ApplyPromoCodeResponse()).heldBy(hold));

    SealablePages storage(sizeof(PaymentController));
    // Built in place, so the destructor can be called by hand while the memory stays mapped. The
    // session lambda captures nothing and the repository refers to the gateway in Env, which
    // outlives the controller.
    auto *controller = new (storage.data())
        PaymentController(std::make_shared<GatewayPaymentRepository>(e.gateway), [] { return quint64(1); });
    std::vector<QCoro::Task<>> running;
    running.push_back(controller->loadAccount());
    running.push_back(controller->loadPaymentMethods());
    running.push_back(controller->startFiatDeposit("100"));
    auto promo = controller->applyPromoCode("X");
    // All four requests must be waiting at the server, or a task might still be at work in the
    // controller's own code when it is destroyed.
    ASSERT_TRUE(runSync(eventually([&] { return e.server.unansweredCalls() == 4; })));

    // The order is the point of the test: destroy, seal, then release. Sealing earlier would count
    // the destructor's own accesses, and releasing earlier would let answers reach a live
    // controller.
    controller->~PaymentController();
    storage.seal();
    hold->release();
    for (size_t i = 0; i < running.size(); ++i)
        EXPECT_NO_THROW(runSync(std::move(running[i]))) << "task " << i;
    // The promo task returns a result and so cannot join the vector, but it has to end without a
    // throw like the others.
    EXPECT_NO_THROW(runSync(std::move(promo)));
    EXPECT_EQ(storage.touchedAt(), -1) << "a continuation read the gone controller (the byte at this offset)";
    settleInFlightCalls(e.server, nullptr);
    // A successful deposit normally reloads the deposits; without its controller the continuation
    // must stop before that.
    EXPECT_EQ(callsTo(e.server, kDeposits), 0u);
}

} // namespace
