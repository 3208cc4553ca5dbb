// The payment sheet in a real window under Xvfb with the window's host and
// the TLS test server, in English, Russian, Chinese and Arabic: every step,
// the locked Telegram Stars tile, the crypto notes; shots go to
// build/artifacts/. Links reach a recording launcher here; the desktop's
// own handlers are in payment_link_launch_test.cpp.
#include "billing/payment_sheet/payment_sheet_window.h"
#include "common/accessibility_walk.h"
#include "common/keyboard_walk.h"
#include "common/qt_printers.h"
#include "common/quick_window.h"
#include "common/sample_traffic_package.h"
#include "common/shown_texts.h"

#include "billing/billing_routes.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/payment_sheet/payment_sheet_texts.h"
#include "billing/payment_sheet/payment_sheet_state.h"

#include "settings/link_launcher.h"
#include "ui/quick_ui_host.h"

#include <QtQml/qqmlextensionplugin.h>

// A QML module linked in statically is registered only when something in the program refers to its
// plugin. These macros make that reference, so imports of the three modules resolve at run time.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

using namespace tavin::test;

// Adds a recording launcher to the shared window fixture, so a test can read which links the sheet
// handed over and decide whether an application takes them. The test parameter is the interface
// language.
class PaymentWindow : public PaymentSheetWindow {
protected:
    void SetUp() override
    {
        // The launcher is in place before the base builds its part, and it captures this, so
        // TearDown has to replace it before the fixture is gone.
        setExternalLauncher([this](const QString &link) {
            launched << link;
            return launcherTakes;
        });
        PaymentSheetWindow::SetUp();
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the base finishes first while the launcher is still valid, then
        // the empty launcher drops the captured pointer to this fixture.
        PaymentSheetWindow::TearDown();
        setExternalLauncher({});
    }

    // Links in the order they came. A refused link is recorded as well, since the append runs
    // before launcherTakes is returned.
    QStringList launched;
    // False: no application takes the link.
    bool launcherTakes = true;
};

TEST_P(PaymentWindow, EveryStepOfACardTopUp)
{
    // With a default configuration the Telegram Stars tile is the locked one. The plan test sets
    // telegramAvailable and gets the tile without the "_locked" suffix.
    PaymentSheetState *sheet = open({});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(paneShown("method"));
    ASSERT_TRUE(visible("payment_method_telegram_stars_locked"));
    EXPECT_NE(find("telegram_stars_link_prompt_button"), nullptr);
    shotOf("methods");

    // The locked tile's button stands beside its texts only while each of
    // them stays on one line there (on the reading direction's trailing
    // side); else below them across the width, the texts at full width.
    {
        QQuickItem *tile = find("payment_method_telegram_stars_locked");
        QQuickItem *button = find("telegram_stars_link_prompt_button");
        // Finds a label by its displayed text and returns how many lines it takes. If no item
        // shows the text the result is -1, which cannot pass for the single line expected beside
        // the button.
        const auto lines = [&](const char *text) {
            QQuickItem *label = nullptr;
            for (QQuickItem *item : tile->findChildren<QQuickItem *>())
                if (item->property("text").toString() == QString::fromUtf8(text))
                    label = item;
            return label ? label->property("lineCount").toInt() : -1;
        };
        // The texts are read in the language of this run and kept as byte arrays, because the
        // lambda takes a UTF-8 pointer that must stay valid during the call.
        const QByteArray title = payment_sheet_texts::telegramStars.current().toUtf8();
        const QByteArray note = payment_sheet_texts::telegramMustBeLinked.current().toUtf8();
        const qreal shownWidth = tile->width();
        bool besideAtShownWidth = false;
        // Resizing the tile by hand tries several layouts in one window. Its own width is in the
        // list, so the loop also learns which layout a user gets at that size.
        for (const qreal width : {600.0, shownWidth, 500.0, 430.0, 360.0}) {
            SCOPED_TRACE(width);
            tile->setWidth(width);
            // Lets the bindings and the layout catch up with the new width before any position is
            // read.
            QCoreApplication::processEvents();
            const bool beside = tile->property("buttonBeside").toBool();
            // Comparing the reals exactly is fine here, since the list holds a plain copy of
            // shownWidth.
            if (width == shownWidth)
                besideAtShownWidth = beside;
            // The flag and the geometry must agree: a button beside the texts starts within the
            // top 48 pixels, one below them starts lower.
            EXPECT_EQ(button->y() < 48, beside);
            if (beside) {
                EXPECT_EQ(lines(title), 1);
                EXPECT_EQ(lines(note), 1);
                // At the trailing edge, clear of the icon.
                const qreal left = button->x(), right = tile->width() - (button->x() + button->width());
                // The Arabic layout is mirrored, so its trailing edge is the left one. In a 600
                // wide tile, a button at x 468 with width 120 leaves 12 on the right and 468 on
                // the left, which passes for a left-to-right language.
                EXPECT_LT(language == "ar" ? left : right, 13.0);
                EXPECT_GT(language == "ar" ? right : left, 60.0);
            } else {
                // Below the texts the button spans the tile less 24 pixels of margins in total,
                // for example 336 at a width of 360. Half a pixel is allowed for rounding.
                EXPECT_NEAR(button->width(), width - 24, 0.5);
                // Together at most three lines: with the full width to themselves, one of the two
                // texts may wrap once.
                EXPECT_LE(lines(title) + lines(note), 3);
            }
        }
        // At the sheet's width the English texts fit beside the button; the
        // Russian note would wrap beside its longer button, so it goes below.
        if (language == "en")
            EXPECT_TRUE(besideAtShownWidth);
        // Chinese and Arabic have no expected layout at this width; they are held to the rules
        // inside the loop.
        if (language == "ru")
            EXPECT_FALSE(besideAtShownWidth);
        // The loop ended at 360, so the tile goes back to its own width before the first picture.
        tile->setWidth(shownWidth);
        QCoreApplication::processEvents();
        shot(QStringLiteral("payment_stars_locked_%1").arg(language));
        tile->setWidth(430);
        QCoreApplication::processEvents();
        shot(QStringLiteral("payment_stars_locked_430_%1").arg(language));
        tile->setWidth(shownWidth);
    }

    click("payment_method_card");
    ASSERT_TRUE(paneShown("form"));
    // "Back" opens the form at the start of the reading direction.
    {
        QQuickItem *form = find("form");
        QQuickItem *back = find("paymentBack");
        // The button's own x is relative to its parent, so the position is mapped into the form
        // before the distances to both edges are taken.
        const qreal start = back->mapToItem(form, QPointF(0, 0)).x();
        const qreal end = form->width() - (start + back->width());
        if (language == "ar")
            EXPECT_LT(end, 1.0);
        else
            EXPECT_LT(start, 1.0);
    }
    click("paymentAmountField");
    // The form opens with an amount already filled in, so everything is selected first and the
    // typing replaces it.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    type("1000,50");
    // The state keeps the text as typed, comma included; the controller turns it into "1000.50"
    // when the deposit is sent.
    EXPECT_EQ(sheet->amountField(), "1000,50");
    EXPECT_EQ(textOf("paymentSubmit"), sheet->view().submitLabel);
    // 1000,50 equals no preset, so even the 1000 chip must not look chosen.
    for (int preset : {100, 300, 500, 1000, 2000})
        EXPECT_FALSE(find(QStringLiteral("amountPreset%1").arg(preset))->property("chosen").toBool()) << preset;
    shotOf("form");

    // The server keeps its answer back until release(), which holds the sheet on the loading step
    // while the checks below run.
    auto hold = std::make_shared<Hold>();
    peer.server.enqueue(kFiat, deposit("https://pay.example/i/42?token=secret").heldBy(hold));
    click("paymentSubmit");
    ASSERT_TRUE(paneShown("loading"));
    EXPECT_FALSE(visible("paymentSheetClose"));
    shotOf("loading");
    // Processing: Escape and a tap outside leave the sheet open.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    click(QPointF(265, 20));
    // The sheet is still the one route in the host, and the close callback has not fired.
    EXPECT_EQ(host->routeCount(), 1);
    EXPECT_FALSE(closed);

    hold->release();
    ASSERT_TRUE(paneShown("success"));
    EXPECT_TRUE(visible("paymentLinkCard"));
    // The card shows the host alone, without the path or the token. Reaching this step opens
    // nothing by itself; the link waits for a click.
    EXPECT_EQ(textOf("paymentLinkHost"), "pay.example");
    EXPECT_TRUE(launched.isEmpty());
    shotOf("pending");
    click("paymentLinkCard");
    ASSERT_TRUE(waitUntil([&] { return !launched.isEmpty(); }, 2000));
    // The launcher gets the complete link with its token, although the card shows less.
    EXPECT_EQ(launched, QStringList({"https://pay.example/i/42?token=secret"}));
    EXPECT_FALSE(visible("paymentLinkError"));
    // No application takes the link: the card says so, as the other links do.
    launcherTakes = false;
    click("paymentLinkCard");
    ASSERT_TRUE(waitUntil([&] { return visible("paymentLinkError"); }, 2000));
    EXPECT_EQ(textOf("paymentLinkError"), payment_sheet_texts::linkNotOpened.current());
    shotOf("link_not_opened");
    launcherTakes = true;
    // A successful second attempt must also clear the message left by the failed one.
    click("paymentLinkCard");
    ASSERT_TRUE(waitUntil([&] { return !visible("paymentLinkError"); }, 2000));
    closeWith("paymentDone");
    // The deposit had left the flow waiting for payment. Closing the sheet has to bring it back to
    // idle, or the next sheet would start from an old deposit.
    EXPECT_EQ(peer.controller.flowState(), PaymentFlowState::idle);
}

// Walks backwards through the sheet: a refused payment leads to the error step, "try again" to the
// form, "back" to the methods, and from there another method can be chosen.
TEST_P(PaymentWindow, StarsFormErrorAndTryAgainOnAPlan)
{
    SubscriptionPlan plan;
    plan.id = "plan-m1";
    plan.name = "Monthly";
    plan.price = 349;
    PaymentSheet config;
    config.plan = plan;
    config.telegramAvailable = true;
    // Gives the sheet a way to pay the plan from the balance. No step of this test presses that
    // button.
    config.onPayPlanFromBalance = [](SubscriptionPlan) -> QCoro::Task<bool> { co_return false; };
    PaymentSheetState *sheet = open(config);
    ASSERT_NE(sheet, nullptr);
    shotOf("plan_methods");
    click("payment_method_telegram_stars");
    ASSERT_TRUE(paneShown("form"));
    EXPECT_TRUE(visible("starsNotice"));
    shotOf("stars_form");

    // Stars go out through the general deposit call, not the fiat one, so the refusal is queued on
    // kInit, and before the click that sends the request.
    peer.server.enqueue(kInit, refused("Telegram payments are paused"));
    click("paymentSubmit");
    ASSERT_TRUE(paneShown("payment-error-step"));
    shotOf("error");
    click("paymentTryAgain");
    ASSERT_TRUE(paneShown("form"));
    click("paymentBack");
    ASSERT_TRUE(paneShown("method"));
    click("payment_method_crypto");
    ASSERT_TRUE(paneShown("form"));
    click("cryptoCurrencyXMR");
    EXPECT_EQ(sheet->cryptoCurrency(), "XMR");
    shotOf("crypto_form");
    click("paymentSheetClose");
    // Closing is not finished when the click returns, so the test waits for the callback.
    ASSERT_TRUE(waitUntil([&] { return closed; }, 5000));
}

TEST_P(PaymentWindow, NotesInsteadOfCryptoAndStarsAndASeatPaidFromTheBalance)
{
    // The server offers a card and nothing else, and the sheet below switches the card off. That
    // leaves the notes and the payment from the balance.
    peer.offer({methodInfo("card", {"RUB"})});
    PaymentSheet seat;
    seat.purpose = "extra_device_seat";
    seat.presetAmount = "150";
    seat.cardEnabled = false;
    seat.onPayFromBalance = []() -> QCoro::Task<bool> { co_return true; };
    PaymentSheetState *sheet = open(seat);
    ASSERT_NE(sheet, nullptr);
    // The tile is not created at all, rather than hidden, even though the server offers the
    // method.
    EXPECT_EQ(find("payment_method_card"), nullptr);
    shotOf("notes");
    click("subscription_pay_balance");
    ASSERT_TRUE(paneShown("success"));
    EXPECT_EQ(textOf("paymentSuccessTitle"), sheet->view().successTitle);
    // The callback returned true without any deposit, so there is no link to show on the success
    // step.
    EXPECT_FALSE(visible("paymentLinkCard"));
    shotOf("seat_done");
    closeWith("paymentDone");
}

TEST_P(PaymentWindow, ALiveLanguageSwitchShowsWhatAFreshStartShows)
{
    // Both openings take the same path to the crypto form, so a difference in the texts can come
    // only from the way the language was set.
    const auto textsOfForm = [&]() {
        PaymentSheetState *sheet = open({});
        click("payment_method_crypto");
        EXPECT_TRUE(paneShown("form"));
        return sheet;
    };
    // The first opening uses a different language than the one under test, Russian for English and
    // English for the others, so the switch below changes something in each run.
    runSync(AppearanceSettings::instance().setLocale(QString(language == "en" ? "ru" : "en")));
    textsOfForm();
    runSync(AppearanceSettings::instance().setLocale(language));
    const QStringList switched = settledShownTexts(find("paymentSheet"));
    closeWith("paymentSheetClose");

    // This second opening starts with the language already set and gives the texts to compare
    // with.
    textsOfForm();
    EXPECT_EQ(switched, shownTexts(find("paymentSheet")));
    closeWith("paymentSheetClose");
}

// Every step's controls have names (the amount field its label); "Top up"
// with an amount that is no number reads as disabled.
TEST_P(PaymentWindow, AnAssistiveToolReadsEachStep)
{
    PaymentSheetState *sheet = open({});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(paneShown("method"));
    // The step and the language go into the label, so a failure tells which of the repeated checks
    // it came from.
    EXPECT_TRUE(accessibleTreeSound(view.get(), "payment methods " + language));
    EXPECT_TRUE(keyboardReachable(view.get(), *host, "payment methods " + language));

    click("payment_method_card");
    ASSERT_TRUE(paneShown("form"));
    click("paymentAmountField");
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    type("abc");
    // One snapshot taken after the typing serves the checks below. It does not follow later
    // changes, which is why new nodes are read once "500" is typed.
    const auto nodes = accessibleNodes(view.get());
    EXPECT_TRUE(accessibleTreeSound(nodes, "payment form " + language));
    const AccessibleNode *amount = nodeOf(nodes, "paymentAmountField");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->role, QAccessible::EditableText);
    EXPECT_FALSE(amount->name.isEmpty());
    EXPECT_TRUE(reportsDisabled(nodes, "paymentSubmit"));
    EXPECT_TRUE(keyboardReachable(view.get(), *host, "payment form " + language));
    // Puts the focus back into the amount field after the keyboard check, because key events go to
    // the item that has the focus.
    click("paymentAmountField");

    auto hold = std::make_shared<Hold>();
    peer.server.enqueue(kFiat, deposit("https://pay.example/i/42").heldBy(hold));
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    type("500");
    // The last argument turns the expectation round: with a real number the button must not be
    // reported as disabled.
    EXPECT_TRUE(reportsDisabled(accessibleNodes(view.get()), "paymentSubmit", false));
    click("paymentSubmit");
    ASSERT_TRUE(paneShown("loading"));
    hold->release();
    ASSERT_TRUE(paneShown("success"));
    EXPECT_TRUE(accessibleTreeSound(view.get(), "payment link " + language));
    closeWith("paymentDone");
}

// The amount and currency chips read checked exactly while chosen, from the
// start; Space on another chooses it and the focus stays on it.
TEST_P(PaymentWindow, TheChipsReportTheChoiceFromTheStart)
{
    PaymentSheetState *sheet = open({});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(paneShown("method"));
    click("payment_method_crypto");
    ASSERT_TRUE(paneShown("form"));
    // Reads the checked state from the accessibility tree, as a screen reader would, not from the
    // QML properties. The tree is read afresh on each call, so the lambda can be polled.
    const auto checkedChips = [&](const QString &prefix) {
        QStringList checked;
        for (const AccessibleNode &node : accessibleNodes(view.get())) {
            // A node may have no object behind it, so the pointer is tested before its name is
            // read.
            if (node.object && node.object->objectName().startsWith(prefix) && node.state.checked)
                checked << node.object->objectName();
        }
        return checked;
    };
    // Comparing whole lists proves that the expected chip is checked and that no other chip of the
    // group is.
    EXPECT_EQ(checkedChips("amountPreset"), QStringList{"amountPreset500"});
    EXPECT_EQ(checkedChips("cryptoCurrency"), QStringList{"cryptoCurrencyBTC"});

    QQuickItem *chip300 = find("amountPreset300");
    ASSERT_TRUE(keyActsAsClick(view.get(), chip300, Qt::Key_Space, [&] { return sheet->amountField() == "300"; }));
    // The state already has the new amount here, but the reported chips may follow a little later.
    ASSERT_TRUE(waitUntil([&] { return checkedChips("amountPreset") == QStringList{"amountPreset300"}; }, 2000));
    EXPECT_EQ(view->activeFocusItem(), chip300);
    QQuickItem *eth = find("cryptoCurrencyETH");
    ASSERT_TRUE(keyActsAsClick(view.get(), eth, Qt::Key_Space, [&] { return sheet->cryptoCurrency() == "ETH"; }));
    ASSERT_TRUE(waitUntil([&] { return checkedChips("cryptoCurrency") == QStringList{"cryptoCurrencyETH"}; }, 2000));
    EXPECT_EQ(view->activeFocusItem(), eth);
    closeWith("paymentSheetClose");
}

// Six tests in four languages make 24 runs. Arabic is the one that exercises the mirrored layout.
INSTANTIATE_TEST_SUITE_P(Languages, PaymentWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
