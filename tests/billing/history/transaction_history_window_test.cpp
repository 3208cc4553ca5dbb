// The transaction history sheet in a real window under Xvfb with the real
// host and the payment controller against the TLS test server: rows with
// their signs, colours and dates under a set time zone, the empty and failed
// states, the refresh; in en, ru, zh and ar, screenshots to build/artifacts/.
#include "common/accessibility_walk.h"
#include "common/session_test_support.h"
#include "common/quick_item_checks.h"
#include "common/language_window.h"

#include "billing/billing_routes.h"
#include "billing/payments/payment_controller.h"
#include "billing/history/transaction_history_state.h"
#include "billing/history/transaction_history_texts.h"

#include "backend/payment_gateway_service.h"
#include "settings/appearance_settings.h"
#include "settings/theme_palette.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <ctime>

// Takes one sheet through three answers queued in advance: a list, an empty list and a failed
// call. Opening the sheet uses up the first, and each click on refresh the next, so the order of
// the queue is the order of the checks. Texts and colours are read from the items by object name,
// and the request is read back from the server's record.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

namespace tavin::test {
namespace {

using namespace paymentgateway;

const std::string kTransactions = "/paymentgateway.PaymentGateway/ListMyAccountTransactions";

// Amounts are strings, as in the message itself, and an empty one means that the currency is not
// given. createdAt is in Unix seconds.
AccountTransactionInfo transaction(const char *kind, const char *rub, const char *usd, const char *provider,
                                   const char *reason, qint64 createdAt)
{
    AccountTransactionInfo info;
    info.set_kind(kind);
    info.set_amount_rub(rub);
    info.set_amount_usd(usd);
    info.set_provider(provider);
    info.set_reason(reason);
    info.set_created_at_unix(createdAt);
    return info;
}

class HistoryWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        // Set before the window exists, so the rows format their dates in this zone: 1741154820 is
        // 06:07 UTC and shows as 09:07.
        qputenv("TZ", "Europe/Moscow");
        tzset();
        registerBillingRoutes();
        openWindow(QStringLiteral(TAVIN_BILLING_TEST_QML "/HistoryWindow.qml"));
    }

    void TearDown() override
    {
        // The window goes first, so nothing is drawn while the zone changes back.
        LanguageWindow::TearDown();
        qunsetenv("TZ");
        tzset();
    }

    // Finds the row first and the label inside it, since the labels have the same names in each
    // row. A missing row or label gives an empty string.
    QString textIn(const QString &row, const char *label) const
    {
        QQuickItem *item = find(row);
        QQuickItem *inner = item ? findItem(item, QString::fromLatin1(label)) : nullptr;
        return inner ? inner->property("text").toString() : QString();
    }
    // A missing item gives an invalid colour, which does not equal a palette colour, so the check
    // fails instead of passing by chance.
    QColor colourIn(const QString &row) const
    {
        QQuickItem *item = find(row);
        QQuickItem *inner = item ? findItem(item, QStringLiteral("transactionAmount")) : nullptr;
        return inner ? inner->property("color").value<QColor>() : QColor();
    }

    // The order matters: each of these members is built on the one before it and is destroyed
    // ahead of it.
    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    PaymentGatewayService gateway{api};
    // The session number is a constant, so the controller sees the same session through the whole
    // test.
    PaymentController payments{std::make_shared<GatewayPaymentRepository>(gateway), [] { return quint64(1); }};
};

TEST_P(HistoryWindow, RowsThenEmptyThenFailed)
{
    ListMyAccountTransactionsResponse list;
    *list.add_transactions() = transaction("TOP_UP", "1234.5", "", "yookassa", "", 1741154820); // 05.03.2025 09:07 MSK
    *list.add_transactions() = transaction("subscription", "-499", "", "", "subscription_purchase", 0);
    *list.add_transactions() = transaction("bonus_credit", "", "2.5", "telegram_stars", "xray", 1741154820);
    list.set_success(true);
    ListMyAccountTransactionsResponse none;
    none.set_success(true);
    // Holds back the first answer; without it the list could arrive before the progress is
    // checked.
    auto hold = std::make_shared<Hold>();
    server.enqueue(kTransactions, ScriptedAnswer::reply(list).heldBy(hold));
    server.enqueue(kTransactions, ScriptedAnswer::reply(none));
    server.enqueue(kTransactions, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));

    auto sheet = showTransactionHistory(*host, payments);
    ASSERT_TRUE(runSync(eventually([&] { return find("profile_transaction_history_sheet") != nullptr; })));
    // The first frame shows the progress until the first load ends.
    EXPECT_TRUE(find("transactionHistoryLoading")->isVisible());
    EXPECT_FALSE(find("transactionHistoryRefresh")->isVisible());
    hold->release();
    ASSERT_TRUE(runSync(eventually([&] { return find("transactionRow_2") != nullptr; })));
    ASSERT_TRUE(runSync(eventually([&] { return find("transactionHistoryRefresh")->isVisible(); })));

    ListMyAccountTransactionsRequest request;
    // Parses the bytes the server received, so the limit is checked as it was sent.
    ASSERT_TRUE(request.ParseFromString(callsOf(server, kTransactions).at(0).requestBytes));
    EXPECT_EQ(request.limit(), 50u);
    const bool ru = language == "ru";
    EXPECT_EQ(textIn("transactionRow_0", "transactionAmount"), QString("+1 234,50 ₽"));
    EXPECT_EQ(colourIn("transactionRow_0"), ThemePalette::success());
    // mid(1) drops the first part, which this check leaves open; provider and date have to follow
    // in this order.
    EXPECT_EQ(textIn("transactionRow_0", "transactionSubtitle").split(QStringLiteral(" · ")).mid(1),
              (QStringList{"Bank card", "05.03.2025 09:07"}));
    EXPECT_EQ(textIn("transactionRow_1", "transactionAmount"), QString("-499,00 ₽"));
    EXPECT_EQ(colourIn("transactionRow_1"), ThemePalette::danger());
    EXPECT_EQ(textIn("transactionRow_1", "transactionSubtitle").split(QStringLiteral(" · ")).size(), 2)
        << "no date part for createdAt 0";
    // The row has no provider, so the app's own name takes its place, in Cyrillic for Russian.
    EXPECT_TRUE(textIn("transactionRow_1", "transactionSubtitle").endsWith(ru ? QString("Тавин") : QString("Tavin")));
    // The same English words are expected in all four languages: the title is made from the code
    // "bonus_credit" itself.
    EXPECT_EQ(textIn("transactionRow_2", "transactionTitle"), QString("Bonus credit"));
    // With no ruble amount the dollar one is shown, with the sign ahead of the currency and a
    // decimal point.
    EXPECT_EQ(textIn("transactionRow_2", "transactionAmount"), QString("+$2.50"));
    EXPECT_EQ(colourIn("transactionRow_2"), ThemePalette::success());
    shot(QStringLiteral("history_rows_") + language);
    // An assistive tool reads the sheet's buttons by name.
    EXPECT_TRUE(accessibleTreeSound(view.get(), "history rows " + language));

    click(QStringLiteral("transactionHistoryRefresh"));
    // Waits for both, since the absence of rows alone would not show that the load has ended.
    ASSERT_TRUE(runSync(eventually(
        [&] { return find("transactionRow_0") == nullptr && !find("transactionHistoryLoading")->isVisible(); })));
    ASSERT_TRUE(runSync(eventually([&] { return find("transactionHistoryMessage")->isVisible(); })));
    EXPECT_EQ(textIn("transactionHistoryMessage", "transactionsMessageText"), history_texts::empty.current());
    shot(QStringLiteral("history_empty_") + language);

    click(QStringLiteral("transactionHistoryRefresh"));
    // The call count is needed: the refresh button is visible before the click too, and would
    // satisfy the wait at once.
    ASSERT_TRUE(runSync(eventually(
        [&] { return callsOf(server, kTransactions).size() == 3 && find("transactionHistoryRefresh")->isVisible(); })));
    ASSERT_TRUE(runSync(eventually([&] {
        return textIn("transactionHistoryMessage", "transactionsMessageText")
            == payments.error().value_or(QString()).trimmed();
    })));
    // An empty error would match an empty message in the wait above, so the text must also be
    // there.
    EXPECT_FALSE(payments.error().value_or(QString()).isEmpty());
    shot(QStringLiteral("history_failed_") + language);

    click(QStringLiteral("transactionHistoryClose"));
    // The result of showTransactionHistory becomes ready when the sheet is closed.
    EXPECT_TRUE(runSync(eventually([&] { return sheet.isReady(); })));
}

INSTANTIATE_TEST_SUITE_P(Languages, HistoryWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin::test
