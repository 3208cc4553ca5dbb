// What a screen reader hears of the payment sheet on the session's
// accessibility bus (common/screen_reader.h), over the payment controller and
// the TLS test server, in en, ru, zh and ar: the sheet's name as it opens, a
// refused deposit's message once as its step shows, the sheet's name
// following the step, the focus on a named control and the header's close
// button named apart from the step's Close.
#include "billing/payment_sheet/payment_sheet_window.h"
#include "common/focus_checks.h"
#include "common/screen_reader.h"

#include "billing/payment_sheet/payment_sheet_texts.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin {
namespace {

using namespace tavin::test;

class PaymentReader : public PaymentSheetWindow {
protected:
    void SetUp() override
    {
        PaymentSheetWindow::SetUp();
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(reader.start());
    }

    ScreenReader reader;
};

TEST_P(PaymentReader, TheSheetsNameAndARefusedDepositAreHeard)
{
    PaymentSheetState *sheet = open({});
    ASSERT_NE(sheet, nullptr);
    // The route's name as it opens: the header's title. (The listener asks the
    // window about each of the many events of the sheet's making first.)
    EXPECT_TRUE(reader.expectSpoken(payment_sheet_texts::topUpAccount.current() + " dialog", 20000));
    ASSERT_TRUE(paneShown("method"));
    click("payment_method_card");
    ASSERT_TRUE(paneShown("form"));
    keyFocus(find("paymentAmountField"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(reader.type(view.get(), QStringLiteral("700")));
    // (Ctrl's own release may be the one the typing waited for.)
    ASSERT_TRUE(waitUntil([&] { return sheet->amountField() == "700" && sheet->view().submitEnabled; }));

    peer.server.enqueue(kFiat, refused("Card payments are paused"));
    keyFocus(find("paymentSubmit"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    ASSERT_TRUE(paneShown("payment-error-step"));
    const QString refusal = textOf("paymentErrorText");
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_TRUE(reader.expectSpoken("notification " + refusal, 10000));

    // Once, and the keys rest on a named control; the sheet is named by its new step.
    ASSERT_TRUE(reader.sync());
    const QStringList said = reader.spoken();
    EXPECT_EQ(said.count("notification " + refusal), 1) << reader.spokenLines();
    QStringList focused;
    bool namedByStep = false;
    for (const BusNode &node : reader.tree()) {
        if (node.has("focused"))
            focused << QStringLiteral("%1 '%2'").arg(node.role, node.name);
        namedByStep |= node.role == QLatin1String("dialog") && node.name == payment_sheet_texts::errorHeader.current();
    }
    ASSERT_EQ(focused.size(), 1) << focused.join('\n').toStdString();
    EXPECT_FALSE(focused.first().endsWith("''")) << focused.first().toStdString();
    EXPECT_TRUE(namedByStep);

    // Two ways out: the header's names the payment, the step's reads as shown.
    keyFocus(find("paymentSheetClose"));
    EXPECT_TRUE(reader.expectSpoken(payment_sheet_texts::closePayment.current() + " push button", 10000));
    QStringList buttons;
    for (const BusNode &node : reader.tree())
        if (node.role == QLatin1String("push button") && node.has("showing"))
            buttons << node.name;
    EXPECT_EQ(buttons.count(payment_sheet_texts::closePayment.current()), 1) << buttons.join('|').toStdString();
    EXPECT_EQ(buttons.count(payment_sheet_texts::close.current()), 1) << buttons.join('|').toStdString();
    closeWith("paymentErrorClose");
}

INSTANTIATE_TEST_SUITE_P(Languages, PaymentReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
