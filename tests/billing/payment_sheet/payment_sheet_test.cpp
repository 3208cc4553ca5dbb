// The payment sheet's state over the real payment controller against the
// local TLS test server: opening values, the method list, the form, the
// routing of a submit, the flow reactions, the payment link, the balance
// path, and the sheet's route on a scripted host. Links go to a recorder.
#include "common/log_capture.h"
#include "common/qt_printers.h"
#include "common/sample_traffic_package.h"
#include "common/scripted_ui_host.h"
#include "billing/payment_sheet/payment_sheet_peer.h"

#include "billing/payments/billing_failures.h"
#include "billing/billing_routes.h"
#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payment_sheet/payment_sheet_state.h"
#include "billing/payment_sheet/payment_sheet_texts.h"

#include "backend/payment_gateway_service.h"
#include "settings/appearance_settings.h"

#include <QVariantMap>

using namespace tavin;
using namespace tavin::test;
using namespace paymentgateway;
namespace {

// A state with links going to `opened` (true unless the scheme is refused).
struct Env : PaymentPeer {
    // The opener captures this Env, and the state works on its controller, so the Env has to
    // outlive each state it makes. The tests declare the Env first, so the sheet is destroyed
    // before it.
    std::unique_ptr<PaymentSheetState> sheet(PaymentSheet config = {})
    {
        auto state = std::make_unique<PaymentSheetState>(std::move(config), controller);
        state->setLinkOpener([this](QUrl link) -> QCoro::Task<bool> {
            // Recorded before the scheme is checked, so a refused attempt is listed too. With tg
            // refused, one Stars link leaves two entries: the tg form, then the web link.
            opened << link.toString(QUrl::FullyEncoded);
            co_return !refusedSchemes.contains(link.scheme());
        });
        // The next frame at once: a link opens inside the flow change that asks for it.
        state->setNextFrame([]() -> QCoro::Task<> { co_return; });
        return state;
    }

    QStringList opened;
    QStringList refusedSchemes;
};

// Flattens the method list, in order, into strings that compare in one go. A note is told apart by
// its title, as "note:Telegram Stars are unavailable right now"; other entries by their id.
QStringList entryIds(const PaymentSheetView &view)
{
    QStringList ids;
    for (const QVariant &entry : view.methods) {
        const QVariantMap map = entry.toMap();
        ids << (map.value("entry") == "note" ? "note:" + map.value("title").toString() : map.value("id").toString());
    }
    return ids;
}

// An id that isn't listed gives an empty map, so a check on its title or subtitle fails as a plain
// mismatch.
QVariantMap entry(const PaymentSheetView &view, const QString &id)
{
    for (const QVariant &e : view.methods) {
        if (e.toMap().value("id") == id)
            return e.toMap();
    }
    return {};
}

// Collects the amounts of the presets marked as selected, so a check against a one-item list also
// catches a second preset left selected, and an empty list means none is.
QStringList selectedPresets(const PaymentSheetView &view)
{
    QStringList selected;
    for (const QVariant &p : view.presets) {
        if (p.toMap().value("selected").toBool())
            selected << p.toMap().value("amount").toString();
    }
    return selected;
}

TEST(PaymentSheetRules, TelegramStarsMethodsAndOpenableLinks)
{
    // Varies only the three things the rule may look at: the kind, the name and the currencies.
    // The other arguments stay the same in each call.
    const auto stars = [](const char *kind, const char *name, QStringList currencies) {
        return isTelegramStarsMethod(PaymentMethod("p", kind, name, currencies, {}, true));
    };
    EXPECT_TRUE(stars("card", "Telegram Stars", {}));
    EXPECT_TRUE(stars("stars", "", {}));
    // One matching currency in the list is enough, and its case doesn't matter: "xTr" counts as
    // XTR.
    EXPECT_TRUE(stars("card", "", {"RUB", "xTr"}));
    EXPECT_TRUE(stars("telegram_stars", "", {}));
    // "Extra" holds the letters x, t, r in a row, so a plain substring search of the name would
    // wrongly take this card for Stars.
    EXPECT_FALSE(stars("card", "Extra card", {}));
    // A currency has to match as a whole: XTRA merely begins with XTR.
    EXPECT_FALSE(stars("card", "", {"XTRA"}));
    EXPECT_FALSE(stars("crypto", "Bitcoin", {"BTC"}));

    EXPECT_TRUE(isOpenablePaymentLink(QUrl("https://pay.example/i/1?k=v")));
    // Of the tg links only the actions a payment can need pass: invoice and resolve are accepted
    // here, while proxy, which would change the user's connection settings, is refused.
    EXPECT_TRUE(isOpenablePaymentLink(QUrl("tg://invoice?slug=abc")));
    EXPECT_TRUE(isOpenablePaymentLink(QUrl("tg://resolve?domain=bot")));
    EXPECT_FALSE(isOpenablePaymentLink(QUrl("tg://proxy?server=x&port=1&secret=s")));
    EXPECT_FALSE(isOpenablePaymentLink(QUrl("http://pay.example/i/1")));
    EXPECT_FALSE(isOpenablePaymentLink(QUrl("javascript:alert(1)")));
    // The right scheme is not enough: with three slashes the URL has an empty host, and the link
    // is refused.
    EXPECT_FALSE(isOpenablePaymentLink(QUrl("https:///nohost")));
}

TEST(PaymentSheetRules, PackageNamesFollowTheLanguage)
{
    TrafficPackage package = sampleTrafficPackage();
    const AppLocalizations &en = lookupAppLocalizations(AppLanguage::en);
    const AppLocalizations &ru = lookupAppLocalizations(AppLanguage::ru);
    package.displayName = " Пакет 10 ГБ ";
    package.displayNameEn = " 10 GB pack ";
    // Each language takes its own name, with the surrounding spaces trimmed.
    EXPECT_EQ(localizedName(package, en), "10 GB pack");
    EXPECT_EQ(localizedName(package, ru), "Пакет 10 ГБ");
    package.displayNameEn = " ";
    // A name of spaces alone counts as no name, so English falls back to the other one. The next
    // check goes the opposite way, from Russian to the English name.
    EXPECT_EQ(localizedName(package, en), "Пакет 10 ГБ");
    package.displayName = "";
    package.displayNameEn = "10 GB pack";
    EXPECT_EQ(localizedName(package, ru), "10 GB pack");
    package.displayNameEn = "";
    // With both names empty there is still something to show: pkg-10 from the sample package.
    EXPECT_EQ(localizedName(package, ru), "pkg-10");
}

TEST(PaymentSheet, OpeningValuesAndTitlesFollowTheKind)
{
    Env e;
    // One row per kind of sheet: the configuration, then what the sheet must show before the user
    // touches anything. `what` names the row in a failure message.
    struct Case {
        const char *what;
        PaymentSheet config;
        QString amountField;
        bool fixed;
        QString title;
        QString formLabel;
    };
    // A plan priced 0 has no amount to suggest, so the field opens with 500 like a top-up, while
    // the title and the label remain those of a plan.
    PaymentSheet plan0;
    plan0.plan = planOf(0);
    PaymentSheet plan;
    plan.plan = planOf(349);
    PaymentSheet package;
    package.trafficPackage = sampleTrafficPackage();
    package.trafficPackage->displayNameEn = "10 GB pack";
    package.presetAmount = "999";
    PaymentSheet seat;
    // The spaces around the purpose are deliberate: the sheet must still recognise a device seat,
    // which the row's seat label and fixed amount show.
    seat.purpose = " extra_device_seat ";
    seat.presetAmount = "150";
    seat.cardEnabled = false;
    // Amounts are opened with two decimals, so 349 becomes 349.00. The package's own price wins
    // over the preset 999 and gives 199.00. Package and seat amounts are fixed; those of a top-up
    // and a plan are not.
    const std::vector<Case> cases{
        {"top-up", {}, "500", false, "Top up account", "Top-up amount (₽)"},
        {"plan priced 0", plan0, "500", false, "Pay for Monthly", "Subscription price (₽)"},
        {"plan", plan, "349.00", false, "Pay for Monthly", "Subscription price (₽)"},
        {"package over a preset", package, "199.00", true, "10 GB pack", "Traffic package price (₽)"},
        {"seat", seat, "150.00", true, "Top up account", "Device seat price (₽)"},
    };
    for (const Case &c : cases) {
        auto state = e.sheet(c.config);
        EXPECT_EQ(state->amountField(), c.amountField) << c.what;
        EXPECT_EQ(state->hasFixedAmount(), c.fixed) << c.what;
        EXPECT_EQ(state->view().title, c.title) << c.what;
        EXPECT_EQ(state->view().formLabel, c.formLabel) << c.what;
        EXPECT_EQ(state->step(), PaymentSheetState::Step::method) << c.what;
        // No methods have been offered in this test, so BTC is the choice the sheet starts with by
        // itself.
        EXPECT_EQ(state->cryptoCurrency(), "BTC") << c.what;
    }
}

TEST(PaymentSheet, TheMethodListFollowsTheSheetAndTheOfferedMethods)
{
    Env e;
    // The second method has the kind "card" but the name Telegram Stars, so it must give a Stars
    // tile and not stand for bank cards.
    e.offer({methodInfo("crypto", {"BTC", "XMR"}), methodInfo("card", {"RUB"}, true, "Telegram Stars")});

    PaymentSheet seat;
    seat.purpose = "extra_device_seat";
    seat.presetAmount = "150";
    seat.cardEnabled = false;
    seat.telegramAvailable = true;
    // Setting this callback is what brings the balance tile into the list; the plain top-up below
    // has none and shows no such tile.
    seat.onPayFromBalance = []() -> QCoro::Task<bool> { co_return true; };
    auto seatSheet = e.sheet(seat);
    EXPECT_EQ(entryIds(seatSheet->view()),
              QStringList({"subscription_pay_balance", "payment_method_crypto", "payment_method_telegram_stars"}));
    EXPECT_EQ(entry(seatSheet->view(), "subscription_pay_balance").value("title"), "Pay from balance");
    EXPECT_EQ(entry(seatSheet->view(), "subscription_pay_balance").value("subtitle"), "Use your Tavin balance now");
    EXPECT_EQ(entry(seatSheet->view(), "payment_method_crypto").value("subtitle"), "BTC, XMR");
    // The card is not offered on this sheet: its tile does nothing.
    seatSheet->chooseMethod("card");
    EXPECT_EQ(seatSheet->step(), PaymentSheetState::Step::method);

    // A top-up from the account screen: no balance tile; without Telegram the locked tile.
    auto topUp = e.sheet();
    EXPECT_EQ(entryIds(topUp->view()),
              QStringList({"payment_method_card", "payment_method_crypto", "payment_method_telegram_stars_locked"}));
    // The locked tile is visible but choosing its method must not lead to the form, since this
    // sheet was opened without Telegram.
    topUp->chooseMethod("telegram_stars");
    EXPECT_EQ(topUp->step(), PaymentSheetState::Step::method);

    PaymentSheet plan;
    plan.plan = planOf(349);
    plan.onPayPlanFromBalance = [](SubscriptionPlan) -> QCoro::Task<bool> { co_return true; };
    auto planSheet = e.sheet(plan);
    // The plan sheet has its own callback, onPayPlanFromBalance, and words the same tile
    // differently from the seat's "Pay from balance".
    EXPECT_EQ(entry(planSheet->view(), "subscription_pay_balance").value("title"), "From balance");

    // New methods change the open sheet's tiles: Stars inactive, no crypto.
    int changes = 0;
    // Connected before the new offer, so the signal it causes is counted. The check asks for at
    // least one change, since how many signals one offer emits is not fixed here.
    QObject::connect(topUp.get(), &PaymentSheetState::viewChanged, [&] { ++changes; });
    // The only method offered is a Stars one, by its XTR currency, and the last argument makes it
    // inactive. The list then explains the missing choices with notes; the bank card tile stays,
    // as it did when no bank card method was offered.
    e.offer({methodInfo("card", {"XTR"}, false)});
    EXPECT_GE(changes, 1);
    EXPECT_EQ(entryIds(topUp->view()),
              QStringList({"payment_method_card", "note:Crypto top-up is temporarily unavailable",
                           "note:Telegram Stars are unavailable right now"}));
    // Crypto and its currencies come back from the controller's fallback list.
    e.server.enqueue(kMethods, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    // The failed load is awaited before the lists are read, because the fallback currencies are
    // put in place while the failure is handled.
    runSync(e.controller.loadPaymentMethods());
    EXPECT_EQ(topUp->cryptoCurrencies(), PaymentController::defaultCryptoCurrencies());
    EXPECT_TRUE(entryIds(topUp->view()).contains("payment_method_crypto"));
}

// Follows one amount from the text field to the request: the comma is read as a decimal point, so
// "1000,50" becomes 1000.50 on the button, in the loading line, in the request and in the field
// after the error.
TEST(PaymentSheet, TheFormReadsACommaAmountAndSendsItOnce)
{
    Env e;
    auto sheet = e.sheet();
    sheet->chooseMethod("card");
    ASSERT_EQ(sheet->step(), PaymentSheetState::Step::form);

    sheet->setAmountField("1000");
    EXPECT_EQ(selectedPresets(sheet->view()), QStringList({"1000"}));
    sheet->setAmountField("1000,50");
    // 1000.50 is no preset, so the one selected by "1000" must be released.
    EXPECT_TRUE(selectedPresets(sheet->view()).isEmpty());
    EXPECT_EQ(sheet->view().submitLabel, "Top up 1000.50 ₽");
    EXPECT_TRUE(sheet->view().submitEnabled);

    // The server keeps its answer back until release(), which gives the test time to look at the
    // loading step and press submit again.
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kFiat, refused("Card payments are paused").heldBy(hold));
    // The task runs at once up to its first wait, so the sheet is already loading when submit()
    // returns. It is kept in `first` and finished only after the release.
    auto first = sheet->submit();
    EXPECT_EQ(sheet->step(), PaymentSheetState::Step::loading);
    EXPECT_EQ(sheet->view().loadingLine, "1000.50 ₽ by bank card");
    // A second press while this deposit runs sends nothing.
    runSync(sheet->submit());
    // Waits for the request to reach the server before letting the answer go, so the held call is
    // the one being observed.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kFiat) == 1; })));
    hold->release();
    runSync(std::move(first));
    const auto fiat = callsOf(e.server, kFiat);
    ASSERT_EQ(fiat.size(), 1u);
    EXPECT_EQ(fiat[0].request<InitFiatDepositRequest>().amount_rub(), "1000.50");

    EXPECT_EQ(sheet->step(), PaymentSheetState::Step::error);
    // The optional must hold a value before the next line reads it, hence ASSERT and not EXPECT.
    ASSERT_TRUE(e.controller.error());
    EXPECT_EQ(sheet->view().errorText, *e.controller.error());
    sheet->tryAgain();
    EXPECT_EQ(sheet->step(), PaymentSheetState::Step::form);
    EXPECT_EQ(sheet->amountField(), "1000.50");

    // An amount that is not a positive number: the button is disabled and names no amount.
    for (const char *text : {"0", "abc", " "}) {
        sheet->setAmountField(text);
        EXPECT_FALSE(sheet->view().submitEnabled) << text;
        EXPECT_EQ(sheet->view().submitLabel, "Top up") << text;
        // Calls submit directly, past the disabled button: the state itself has to refuse the
        // amount. The call count after the loop, still 1 from the first deposit, proves that
        // nothing was sent.
        runSync(sheet->submit());
    }
    EXPECT_EQ(callsOf(e.server, kFiat).size(), 1u);
    PaymentSheet plan;
    plan.plan = planOf(0);
    auto planSheet = e.sheet(plan);
    planSheet->chooseMethod("card");
    planSheet->setAmountField("0");
    // The label without an amount depends on the kind of sheet: "Pay" for a plan, "Top up" for a
    // top-up.
    EXPECT_EQ(planSheet->view().submitLabel, "Pay");
}

TEST(PaymentSheet, ASubmitStartsTheDepositOfItsSheetAndMethod)
{
    // One row per route of a submit: how the sheet is set up, the method chosen, the server call
    // expected and a check of its request.
    struct Case {
        const char *what;
        std::function<void(PaymentSheet &)> configure;
        const char *method;
        std::string path;
        std::function<void(const RecordedCall &)> check;
    };
    // Plain top-ups by card and crypto have calls of their own, kFiat and kCrypto. Stars, and
    // payments for a plan, a seat or a package, go through kInit, whose request also says what is
    // being paid for and by which method.
    const std::vector<Case> cases{
        {"top-up by card", [](PaymentSheet &) {}, "card", kFiat,
         [](const RecordedCall &call) { EXPECT_EQ(call.request<InitFiatDepositRequest>().amount_rub(), "500.00"); }},
        {"top-up by crypto", [](PaymentSheet &) {}, "crypto", kCrypto,
         [](const RecordedCall &call) {
             EXPECT_EQ(call.request<InitCryptoDepositRequest>().amount_rub(), "500.00");
             // The test picks no currency: XMR is the only one offered below, so the sheet has to
             // move to it from its initial BTC.
             EXPECT_EQ(call.request<InitCryptoDepositRequest>().network(), "XMR");
         }},
        {"top-up with Stars", [](PaymentSheet &c) { c.telegramAvailable = true; }, "telegram_stars", kInit,
         [](const RecordedCall &call) {
             const auto request = call.request<InitDepositRequest>();
             EXPECT_TRUE(request.has_telegram_stars());
             // A top-up buys no plan, so the request must leave the subscription unset; the plan
             // row checks the opposite.
             EXPECT_FALSE(request.has_subscription_id());
         }},
        {"plan by crypto", [](PaymentSheet &c) { c.plan = planOf(349); }, "crypto", kInit,
         [](const RecordedCall &call) {
             const auto request = call.request<InitDepositRequest>();
             EXPECT_EQ(request.amount_rub(), "349.00");
             EXPECT_EQ(request.subscription_id(), "plan-m1");
             EXPECT_EQ(request.crypto().network(), "XMR");
         }},
        {"seat by crypto",
         [](PaymentSheet &c) {
             c.purpose = "extra_device_seat";
             c.presetAmount = "150";
         },
         "crypto", kInit,
         [](const RecordedCall &call) {
             const auto request = call.request<InitDepositRequest>();
             EXPECT_EQ(request.purpose(), "extra_device_seat");
             EXPECT_EQ(request.amount_rub(), "150.00");
             EXPECT_EQ(request.crypto().network(), "XMR");
         }},
        {"seat by card",
         [](PaymentSheet &c) {
             c.purpose = "extra_device_seat";
             c.presetAmount = "150";
         },
         "card", kInit,
         [](const RecordedCall &call) {
             const auto request = call.request<InitDepositRequest>();
             EXPECT_EQ(request.purpose(), "extra_device_seat");
             EXPECT_TRUE(request.has_fiat());
         }},
        {"package by Stars",
         [](PaymentSheet &c) {
             c.trafficPackage = sampleTrafficPackage();
             c.telegramAvailable = true;
         },
         "telegram_stars", kInit,
         [](const RecordedCall &call) {
             const auto request = call.request<InitDepositRequest>();
             // The package's price is sent as 199, although the form of such a sheet shows 199.00.
             // The plan and the seat are sent with two decimals.
             EXPECT_EQ(request.amount_rub(), "199");
             EXPECT_TRUE(request.has_telegram_stars());
         }},
    };
    for (const Case &c : cases) {
        // A fresh environment per row keeps the server's recorded calls and the controller's flow
        // apart, so the count of one below belongs to this row alone.
        Env e;
        e.offer({methodInfo("crypto", {"XMR"}), methodInfo("stars", {"XTR"})});
        PaymentSheet config;
        c.configure(config);
        auto sheet = e.sheet(config);
        sheet->chooseMethod(c.method);
        // Stops the whole test if the form isn't reached, since a submit from another step would
        // say nothing about the routing.
        ASSERT_EQ(sheet->step(), PaymentSheetState::Step::form) << c.what;
        e.server.enqueue(c.path, deposit(""));
        runSync(sheet->submit());
        const auto calls = callsOf(e.server, c.path);
        ASSERT_EQ(calls.size(), 1u) << c.what;
        c.check(calls[0]);
        EXPECT_EQ(sheet->step(), PaymentSheetState::Step::success) << c.what;
    }
}

TEST(PaymentSheet, AStarsInvoiceOpensOnceInTelegramAndACardLinkOnlyOnATap)
{
    Env e;
    e.offer({methodInfo("stars", {"XTR"})});
    PaymentSheet config;
    config.telegramAvailable = true;
    auto sheet = e.sheet(config);
    // Starts before the first link is opened, so the failure line expected near the end is
    // captured.
    LogCapture log;
    sheet->chooseMethod("telegram_stars");
    EXPECT_TRUE(sheet->view().starsNoticeShown);
    EXPECT_EQ(sheet->view().submitLabel, "Continue with Telegram Stars");

    e.server.enqueue(kInit, deposit("https://t.me/$inv-slug"));
    runSync(sheet->submit());
    EXPECT_EQ(sheet->view().title, "Payment created");
    // The opening may finish after submit() has returned, so the test waits for the recorder
    // instead of reading it at once.
    EXPECT_TRUE(runSync(eventually([&] { return !e.opened.isEmpty(); })));
    EXPECT_EQ(e.opened, QStringList({"tg://invoice?slug=inv-slug"}));
    // What is remembered is the link as the server sent it, not its tg form, so the next deposit's
    // link can be compared with it directly.
    EXPECT_EQ(sheet->lastOpenedPaymentLink(), QString("https://t.me/$inv-slug"));
    EXPECT_EQ(sheet->view().linkHost, "t.me");

    // Closing forgets the opened link; after that the same link opens once more, then no more.
    sheet->close();
    sheet->chooseMethod("telegram_stars");
    e.server.enqueue(kInit, deposit("https://t.me/$inv-slug"));
    runSync(sheet->submit());
    EXPECT_EQ(e.opened.size(), 2) << e.opened.join(' ').toStdString();
    // The same link again without a close() in between: the remembered link stops a second launch,
    // so the count stays at 2.
    e.server.enqueue(kInit, deposit("https://t.me/$inv-slug"));
    runSync(sheet->submit());
    EXPECT_EQ(e.opened.size(), 2);

    // Without a tg handler the web link itself.
    e.refusedSchemes = {"tg"};
    e.opened.clear();
    e.server.enqueue(kInit, deposit("https://t.me/$other"));
    runSync(sheet->submit());
    // Two entries are one launch: the refused tg attempt and the https link tried after it.
    EXPECT_TRUE(runSync(eventually([&] { return e.opened.size() == 2; })));
    EXPECT_EQ(e.opened, QStringList({"tg://invoice?slug=other", "https://t.me/$other"}));

    // Nothing opens at all: forgotten and logged without its path or query.
    e.refusedSchemes = {"tg", "https"};
    e.server.enqueue(kInit, deposit("https://t.me/$third?start=secret"));
    runSync(sheet->submit());
    // The log line marks the end of the failed attempts, so waiting for it makes the next checks
    // meaningful.
    EXPECT_TRUE(
        runSync(eventually([&] { return !log.linesStartingWith("⚠️ Could not open payment link").isEmpty(); })));
    // A link that didn't open must not be remembered as opened, or the check for repeats would
    // block a later try.
    EXPECT_FALSE(sheet->lastOpenedPaymentLink());
    // Only the scheme and the host may reach the log, because the path and the query can identify
    // the payment; "$third" and "start=secret" are cut off.
    EXPECT_EQ(log.linesStartingWith("⚠️ Could not open payment link"),
              QStringList({"⚠️ Could not open payment link: https://t.me"}));

    // A card payment's link waits for the card's tap.
    Env card;
    auto cardSheet = card.sheet();
    cardSheet->chooseMethod("card");
    card.server.enqueue(kFiat, deposit("https://pay.example/i/7?token=t"));
    runSync(cardSheet->submit());
    EXPECT_TRUE(card.opened.isEmpty());
    // The card's link is shown in full, query included, since the payment page needs it; only the
    // launch is held back until the tap.
    EXPECT_EQ(cardSheet->view().linkUrl, "https://pay.example/i/7?token=t");
    EXPECT_EQ(cardSheet->view().successTitle, "Payment created");
    cardSheet->tapPaymentLink();
    EXPECT_TRUE(runSync(eventually([&] { return !card.opened.isEmpty(); })));
    EXPECT_EQ(card.opened, QStringList({"https://pay.example/i/7?token=t"}));

    // Links a payment could not mean launch nothing.
    card.opened.clear();
    // openPaymentLink is called directly, so the rule on links is checked at the point of launch
    // and not just in the view. The javascript link is refused with either value of the flag, and
    // the recorder stays empty.
    EXPECT_FALSE(runSync(cardSheet->openPaymentLink("http://pay.example/i/7", false)));
    EXPECT_FALSE(runSync(cardSheet->openPaymentLink("javascript:alert(1)", false)));
    EXPECT_FALSE(runSync(cardSheet->openPaymentLink("javascript:alert(1)", true)));
    EXPECT_FALSE(runSync(cardSheet->openPaymentLink("tg://proxy?server=a&port=1&secret=b", true)));
    EXPECT_TRUE(card.opened.isEmpty());
}

TEST(PaymentSheet, SuccessTextsByKindWithoutALink)
{
    // One row per kind of sheet, paid by card, with the title and text the success step must show.
    struct Case {
        const char *what;
        std::function<void(PaymentSheet &)> configure;
        std::string path;
        QString title;
        QString text;
    };
    // The wording follows what was bought, and only the top-up names its amount. The package's
    // text promises the traffic after confirmation, while the plan and the seat are reported as
    // active.
    const std::vector<Case> cases{
        {"top-up", [](PaymentSheet &) {}, kFiat, "Account topped up!", "+500.00 ₽ to balance"},
        {"plan", [](PaymentSheet &c) { c.plan = planOf(349); }, kInit, "Subscription activated!",
         "Subscription payment completed"},
        {"seat",
         [](PaymentSheet &c) {
             c.purpose = "extra_device_seat";
             c.presetAmount = "150";
         },
         kInit, "Device seat added!", "The extra device seat is active for 31 days."},
        {"package",
         [](PaymentSheet &c) {
             c.trafficPackage = sampleTrafficPackage();
             c.trafficPackage->displayNameEn = "10 GB pack";
         },
         kInit, "Traffic package payment created", "10 GB pack will be added after payment confirmation."},
    };
    for (const Case &c : cases) {
        Env e;
        PaymentSheet config;
        c.configure(config);
        auto sheet = e.sheet(config);
        sheet->chooseMethod("card");
        e.server.enqueue(c.path, deposit(""));
        runSync(sheet->submit());
        // With no link to follow, the step says "Done!" and is not pending; a deposit with a link
        // is titled "Payment created" instead.
        EXPECT_EQ(sheet->view().title, "Done!") << c.what;
        EXPECT_FALSE(sheet->view().successPending) << c.what;
        EXPECT_EQ(sheet->view().successTitle, c.title) << c.what;
        EXPECT_EQ(sheet->view().successText, c.text) << c.what;
        EXPECT_TRUE(sheet->view().linkUrl.isEmpty()) << c.what;
    }
}

TEST(PaymentSheet, BalancePaymentsLandOnTheirStep)
{
    Env e;
    // Insufficient funds: the plan callback showed its own message and returns false.
    bool paid = false;
    PaymentSheet plan;
    plan.plan = planOf(349);
    // `paid` is captured by reference, so the same callback first refuses and then, once the test
    // sets it to true, pays.
    plan.onPayPlanFromBalance = [&](SubscriptionPlan p) -> QCoro::Task<bool> {
        EXPECT_EQ(p.id, "plan-m1");
        co_return paid;
    };
    auto planSheet = e.sheet(plan);
    // A typed 10 must not survive: a balance payment is for the plan's price, so the field reads
    // 349.00 afterwards, even though this attempt was refused.
    planSheet->setAmountField("10");
    runSync(planSheet->payFromBalance());
    // A false result is not an error for the sheet, which returns to the methods so that another
    // one can be chosen.
    EXPECT_EQ(planSheet->step(), PaymentSheetState::Step::method);
    EXPECT_EQ(planSheet->amountField(), "349.00");
    paid = true;
    runSync(planSheet->payFromBalance());
    EXPECT_EQ(planSheet->step(), PaymentSheetState::Step::success);
    EXPECT_EQ(planSheet->view().successTitle, "Subscription activated!");

    // The seat's callback fails with a gRPC failure: its localised text, then back to the methods.
    e.server.enqueue(kAccount, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "backend down at 10.0.0.7"));
    PaymentSheet seat;
    seat.purpose = "extra_device_seat";
    seat.presetAmount = "150";
    seat.cardEnabled = false;
    // Makes a real call to the test server, so the exception that reaches the sheet is one the
    // gateway itself throws.
    seat.onPayFromBalance = [&]() -> QCoro::Task<bool> {
        co_await e.gateway.getMyAccount();
        co_return true;
    };
    auto seatSheet = e.sheet(seat);
    bool sawLoading = false;
    // The loading step comes and goes inside the runSync below, so it can be inspected only from
    // the signal. `sawLoading` proves that the checks in here have run.
    QObject::connect(seatSheet.get(), &PaymentSheetState::stepChanged, [&] {
        if (seatSheet->step() == PaymentSheetState::Step::loading) {
            sawLoading = true;
            EXPECT_EQ(seatSheet->view().loadingLine, "150.00 ₽ · From balance");
            // The sheet can't be closed while the balance payment is under way, as its outcome
            // would then have nowhere to show.
            EXPECT_FALSE(seatSheet->view().closable);
        }
    });
    runSync(seatSheet->payFromBalance());
    EXPECT_TRUE(sawLoading);
    ASSERT_EQ(seatSheet->step(), PaymentSheetState::Step::error);
    // The server's raw message is meant for developers and must not reach the user.
    EXPECT_FALSE(seatSheet->errorText().contains("backend down")) << seatSheet->errorText().toStdString();
    // The same gateway call made directly gives an exception to compare with: its
    // billingFailureText must equal the sheet's text. The count of 2 is one call from the sheet
    // and one from here, so neither was repeated.
    std::exception_ptr failure;
    try {
        runSync(e.gateway.getMyAccount());
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_EQ(callsTo(e.server, kAccount), 2u);
    EXPECT_EQ(seatSheet->errorText(), billingFailureText(failure));
    seatSheet->tryAgain();
    // Unlike the refused card deposit, which returns to the form, a balance payment started from
    // the methods and goes back there.
    EXPECT_EQ(seatSheet->step(), PaymentSheetState::Step::method);

    // A refusal that carries its own text.
    PaymentSheet package;
    package.trafficPackage = sampleTrafficPackage();
    package.onPayFromBalance = []() -> QCoro::Task<bool> {
        throw PaymentMessageException(QStringLiteral("Not enough funds for this package."));
        // Not reached, but needed: co_return makes the lambda a coroutine, so the exception is
        // carried by the task and rethrown when awaited, instead of leaving the call itself.
        co_return true;
    };
    auto packageSheet = e.sheet(package);
    runSync(packageSheet->payFromBalance());
    EXPECT_EQ(packageSheet->view().errorText, "Not enough funds for this package.");
}

TEST(PaymentSheet, AnotherSheetsLinkAndADroppedDepositLeaveNoTrace)
{
    Env e;
    // A card deposit with a link, dismissed (not closed): the controller keeps its flow and link.
    {
        // The inner scope ends the first sheet's life before the next one is made, so only the
        // controller can carry the old link over.
        auto first = e.sheet();
        first->chooseMethod("card");
        e.server.enqueue(kFiat, deposit("https://pay.example/old"));
        runSync(first->submit());
        EXPECT_EQ(first->view().linkUrl, "https://pay.example/old");
        first->dispose();
    }
    // Makes sure the old link is really still there; without it the checks on the next sheet would
    // pass for no reason.
    ASSERT_EQ(e.controller.paymentUrl(), QString("https://pay.example/old"));
    PaymentSheet plan;
    plan.plan = planOf(349);
    plan.onPayPlanFromBalance = [](SubscriptionPlan) -> QCoro::Task<bool> { co_return true; };
    auto next = e.sheet(plan);
    // The controller's leftover flow belongs to the earlier sheet, so a new one must open on its
    // methods.
    EXPECT_EQ(next->step(), PaymentSheetState::Step::method);
    runSync(next->payFromBalance());
    EXPECT_EQ(next->step(), PaymentSheetState::Step::success);
    EXPECT_FALSE(next->view().successPending);
    // The balance payment ends in success while the controller still holds the old card link;
    // showing it would send the user to pay for the earlier deposit.
    EXPECT_TRUE(next->view().linkUrl.isEmpty());
    EXPECT_EQ(next->view().successTitle, "Subscription activated!");

    // A held card deposit, then a sign-out (reset) and the answer: the sheet leaves loading.
    auto held = e.sheet();
    held->chooseMethod("card");
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kFiat, deposit("https://pay.example/late").heldBy(hold));
    auto submit = held->submit();
    ASSERT_EQ(held->step(), PaymentSheetState::Step::loading);
    // The request has to be at the server before the reset, so that its answer comes back to a
    // controller that has moved on.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(e.server, kFiat) == 1; })));
    e.controller.reset();
    ++e.session;
    // The reset alone doesn't move the sheet: its own submit is still waiting for the answer.
    EXPECT_EQ(held->step(), PaymentSheetState::Step::loading);
    hold->release();
    runSync(std::move(submit));
    // The late answer is dropped, so there is neither a success nor an error to show, and the
    // sheet returns to the form. Left in loading, it could not be dismissed.
    EXPECT_EQ(held->step(), PaymentSheetState::Step::form);
    EXPECT_TRUE(held->view().linkUrl.isEmpty());
}

// Takes the sheet by value so that the coroutine's frame owns it while the route is open. `ui` and
// `done` are only pointed to and must outlive the task.
QCoro::Task<> showAndNote(UiHost *ui, PaymentSheet sheet, bool *done)
{
    co_await showPaymentSheet(*ui, std::move(sheet));
    *done = true;
}

TEST(PaymentSheet, TheRouteIsHeldWhileLoadingAndClosedByItsOwnHandle)
{
    Env e;
    ScriptedUiHost ui;
    ui.hold(billing_routes::payment);
    ui.hold("other");
    int closed = 0;
    bool done = false;
    PaymentSheet config;
    config.paymentController = &e.controller;
    config.onClose = [&] { ++closed; };
    auto shown = showAndNote(&ui, config, &done);
    // The task has already run up to the open route and waits there, so the route can be examined
    // without an event loop.
    ASSERT_EQ(ui.openCount(), 1);
    const RouteHandle route = ui.opened[0].handle;
    EXPECT_DOUBLE_EQ(ui.opened[0].options.heightFraction, 0.88);
    EXPECT_DOUBLE_EQ(ui.opened[0].options.minHeightFraction, 0.72);
    EXPECT_DOUBLE_EQ(ui.opened[0].options.maxHeightFraction, 0.95);
    // The state reaches the QML as a QObject property. The cast gives null if the property is
    // missing or of another type, which the next check catches.
    auto *sheet = qobject_cast<PaymentSheetState *>(ui.opened[0].properties.value("sheet").value<QObject *>());
    ASSERT_NE(sheet, nullptr);

    sheet->chooseMethod("card");
    auto hold = std::make_shared<Hold>();
    e.server.enqueue(kFiat, deposit("https://pay.example/i/1").heldBy(hold));
    auto submit = sheet->submit();
    // While the deposit is held the route can't be dismissed; it becomes dismissible again when
    // the answer has moved the sheet out of loading.
    EXPECT_FALSE(ui.isDismissible(route));
    hold->release();
    runSync(std::move(submit));
    EXPECT_TRUE(ui.isDismissible(route));
    // The answer's link leaves the controller waiting for the payment, so close() has a real flow
    // to clear, as checked at the end.
    ASSERT_EQ(e.controller.flowState(), PaymentFlowState::awaitingPayment);

    // A route above the sheet stays when the sheet's Done closes the sheet's own route.
    const RouteHandle above = ui.open("other");
    sheet->close();
    // Finishes the task started by showAndNote; `done` is set only after showPaymentSheet has
    // completed.
    runSync(std::move(shown));
    EXPECT_TRUE(done);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui.openCount(), 1);
    // Closing whichever route was on top would have removed this one and left the sheet open. The
    // count of 1 alone could not tell the two apart.
    EXPECT_TRUE(ui.isTopRoute(above));
    // Closing clears the controller's flow and link, whereas the disposed sheet in the test before
    // left both in place.
    EXPECT_EQ(e.controller.flowState(), PaymentFlowState::idle);
    EXPECT_FALSE(e.controller.paymentUrl());
}

TEST(PaymentSheet, ArabicAmountsKeepTheirOwnDirection)
{
    Env e;
    // The locale belongs to a single shared settings object, so the change reaches beyond this
    // test until it is set back.
    runSync(AppearanceSettings::instance().setLocale(QString("ar")));
    auto sheet = e.sheet();
    sheet->chooseMethod("card");
    sheet->setAmountField("1000,50");
    // U+2066 and U+2069 isolate the amount as left-to-right text. Without them the digits and the
    // ruble sign could be reordered inside the right-to-left Arabic label.
    EXPECT_TRUE(sheet->view().submitLabel.contains(QStringLiteral("\u20661000.50 ₽\u2069")))
        << sheet->view().submitLabel.toStdString();
    // The sheet stays open across the change, so its label must be built anew in the current
    // language. The Russian label matches in full, without the isolating characters.
    runSync(AppearanceSettings::instance().setLocale(QString("ru")));
    EXPECT_EQ(sheet->view().submitLabel, "Пополнить на 1000.50 ₽");
    // Puts English back, because the other tests here compare English texts.
    runSync(AppearanceSettings::instance().setLocale(QString("en")));
}

} // namespace
