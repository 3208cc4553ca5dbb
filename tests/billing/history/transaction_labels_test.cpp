// Titles, subtitles, dates and amounts of the transaction history.
#include "billing/history/transaction_labels.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace tavin;

namespace {

// The label functions take the language as an argument, so one test can compare several languages
// without switching the application's own.
const AppLocalizations &en = lookupAppLocalizations(AppLanguage::en);
const AppLocalizations &ru = lookupAppLocalizations(AppLanguage::ru);
const AppLocalizations &zh = lookupAppLocalizations(AppLanguage::zh);
const AppLocalizations &ar = lookupAppLocalizations(AppLanguage::ar);

// Provider and reason stay empty and the time is 0, as the debit and amount checks vary only the
// kind and the two amounts.
AccountTransaction tx(const char *kind, const char *rub, const char *usd = "")
{
    return AccountTransaction(QString::fromUtf8(kind), QString::fromUtf8(rub), QString::fromUtf8(usd), QString(),
                              QString(), 0);
}

TEST(TransactionLabels, KindTitles)
{
    // Case, outer spaces and the choice between "-" and "_" make no difference: "Top-Up" and
    // "TOP_UP" give one title. A code without a title of its own is made readable, "bonus_credit"
    // to "Bonus credit", and a blank one becomes "Transaction".
    const std::pair<const char *, const char *> cases[] = {
        {"Top-Up", "Top-up"},
        {"TOP_UP", "Top-up"},
        {" deposit ", "Top-up"},
        {"write-off", "Debit"},
        {"subscription_purchase", "Subscription"},
        {"purchase-traffic-package", "Traffic package"},
        {"PromoCode", "Promo code"},
        {"admin_adjustment", "Adjustment"},
        {"refund", "Refund"},
        {"", "Transaction"},
        {"  ", "Transaction"},
        {"device-seat", "Device seat"},
        {"bonus_credit", "Bonus credit"},
    };
    for (const auto &[kind, title] : cases)
        EXPECT_EQ(transactionKindLabel(en, kind), QString::fromUtf8(title)) << kind;

    EXPECT_EQ(transactionKindLabel(ru, "traffic_package"), "Пакет трафика");
    // Chinese shows the English title for this kind, though it has its own word for a refund
    // below.
    EXPECT_EQ(transactionKindLabel(zh, "traffic_package"), "Traffic package");
    EXPECT_EQ(transactionKindLabel(ru, "topup"), "Пополнение");
    EXPECT_EQ(transactionKindLabel(zh, "refund"), "退款");
    EXPECT_EQ(transactionKindLabel(ar, ""), "معاملة");
}

TEST(TransactionLabels, ReasonsAndProviders)
{
    EXPECT_EQ(transactionReasonLabel(en, "Traffic_Package-purchase"), "Traffic package");
    // The phrase is found inside a longer reason, after case and repeated spaces are evened out.
    EXPECT_EQ(transactionReasonLabel(en, "buy  TRAFFIC   package"), "Traffic package");
    EXPECT_EQ(transactionReasonLabel(ru, "traffic-package"), "Пакет трафика");
    EXPECT_EQ(transactionReasonLabel(en, "xray"), "Account transaction");
    EXPECT_EQ(transactionReasonLabel(ru, "XRAY"), "Операция по счёту");
    EXPECT_EQ(transactionReasonLabel(en, "manual-bonus"), "Manual bonus");
    // A leading "xray" is dropped as a whole word and the rest keeps its small letter. In "xrayish
    // fee" it is only part of a word, so the text stays whole and gets a capital.
    EXPECT_EQ(transactionReasonLabel(en, "xray_route_fee"), "route fee");
    EXPECT_EQ(transactionReasonLabel(en, "xrayish fee"), "Xrayish fee");

    EXPECT_EQ(transactionProviderLabel("", "Tavin"), "Tavin");
    EXPECT_EQ(transactionProviderLabel(" YooKassa ", "Tavin"), "Bank card");
    EXPECT_EQ(transactionProviderLabel("TELEGRAM_STARS", "Tavin"), "Telegram Stars");
    EXPECT_EQ(transactionProviderLabel("heleket", "Tavin"), "Crypto");
    EXPECT_EQ(transactionProviderLabel("manual", "Tavin"), "Admin");
    EXPECT_EQ(transactionProviderLabel("some_gateway", "Tavin"), "Some gateway");

    // The outer spaces are trimmed first, then each run of "-" and "_" becomes one space. The
    // leading "__" therefore leaves a space behind, and "--" alone gives " ".
    EXPECT_EQ(humanizeCode("  __a--b_-c  "), " a b c");
    EXPECT_EQ(humanizeCode("--"), " ");
    EXPECT_EQ(humanizeCode("   "), "");
}

TEST(TransactionLabels, DebitAndAmountText)
{
    struct Row {
        AccountTransaction transaction;
        bool debit;
        const char *text;
    };
    // The kind can make a debit of a positive amount, as in device-seat 500; for an unknown kind a
    // negative amount does. Rubles win over dollars unless blank, so "abc" shows as 0,00 ₽
    // although the dollar amount is -1. A decimal comma is read in rubles but not in dollars:
    // "1000,5" gives 1 000,50, "2,5" gives $0.00.
    const Row rows[] = {
        {tx("device-seat", "500"), true, "-500,00 ₽"},
        {tx("bonus_credit", "150"), false, "+150,00 ₽"},
        {tx("debit", "-1200.5"), true, "-1 200,50 ₽"},
        {tx("debit", "0"), true, "0,00 ₽"},
        {tx("credit", "-40"), false, "40,00 ₽"},
        {tx("credit", "", "2.5"), false, "+$2.50"},
        {tx("credit", "", ""), false, "—"},
        {tx("credit", " ", " "), false, "—"},
        {tx("credit", "", "2,5"), false, "$0.00"},
        {tx("debit", "", "1.005"), true, "-$1.01"},
        {tx("unknown", "-3,5"), false, "3,50 ₽"}, // "," does not read for the debit test
        {tx("unknown", "", "-1"), true, "-$1.00"},
        {tx("unknown", "abc", "-1"), true, "0,00 ₽"},
        {tx("topup", "1000,5"), false, "+1 000,50 ₽"},
        {tx("debit", "0.004"), true, "0,00 ₽"}, // shows as zero: no sign
    };
    for (const auto &row : rows) {
        const bool debit = isDebitTransaction(row.transaction);
        EXPECT_EQ(debit, row.debit) << row.transaction.kind().toStdString()
                                    << row.transaction.amountRub().toStdString();
        // Gets the computed flag and not the expected one, so the two functions are tested as a
        // pair.
        EXPECT_EQ(transactionAmountText(row.transaction, debit), QString::fromUtf8(row.text))
            << row.transaction.kind().toStdString() << " " << row.transaction.amountRub().toStdString();
    }
}

// Sets a time zone for one block and puts the former one back at its end, also when the block is
// left early.
class TimeZoneScope {
public:
    // Both members are read before the body overwrites the variable. m_had tells an unset variable
    // from one set to an empty value, which have to be restored differently.
    explicit TimeZoneScope(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(TransactionLabels, DatesInLocalTime)
{
    constexpr qint64 moment = 1741165620; // 2025-03-05 09:07 UTC
    {
        TimeZoneScope zone("UTC");
        EXPECT_EQ(formatTransactionDate(moment), "05.03.2025 09:07");
        // One second after the epoch is the earliest moment that gives a date; 0 and below give an
        // empty text.
        EXPECT_EQ(formatTransactionDate(1), "01.01.1970 00:00");
    }
    {
        TimeZoneScope zone("Asia/Tokyo");
        // Tokyo is nine hours ahead of UTC, so 09:07 becomes 18:07.
        EXPECT_EQ(formatTransactionDate(moment), "05.03.2025 18:07");
    }
    EXPECT_EQ(formatTransactionDate(0), "");
    EXPECT_EQ(formatTransactionDate(-5), "");
    // A moment too large for a calendar date also gives an empty text.
    EXPECT_EQ(formatTransactionDate(std::numeric_limits<qint64>::max()), "");
}

} // namespace
