/*
 * Checks the sentences a user sees for a failure. An error or a response is first reduced to a
 * backend code, the feature's table turns that code into text, and the feature's fallback stands
 * in when no row fits. The table-driven tests pass the feature and the language explicitly, while
 * the last test calls the per-feature functions, which take the language from the shared
 * AppearanceSettings instance. Technical texts, channel reward errors and plan names are checked
 * on their own.
 */
#include "backend/backend_error_localization.h"

#include "core/app_exception.h"
#include "common/grpc_status_error.h"
#include "settings/appearance_settings.h"
#include "common/run_sync.h"

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::grpcStatusError;

namespace {

// Fixed references to four languages let a test choose one per call, without touching the current
// locale.
const AppLocalizations &en = lookupAppLocalizations(AppLanguage::en);
const AppLocalizations &ru = lookupAppLocalizations(AppLanguage::ru);
const AppLocalizations &zh = lookupAppLocalizations(AppLanguage::zh);
const AppLocalizations &ar = lookupAppLocalizations(AppLanguage::ar);

// Pairs a feature's code table with its fallback, so that one row can name a feature and the same
// checks serve them all. The fallback is a function because its text depends on the language.
struct Feature {
    const char *name;
    ErrorCodeTable table;
    QString (*fallback)(const AppLocalizations &);
};
const Feature kSignIn{"sign-in", localizeSignInErrorCodeTable, signInFallbackText};
const Feature kAccount{"account", localizeAccountSecurityErrorCode, accountActionFallbackText};
const Feature kTelegram{"telegram", localizeTelegramChallengeErrorCode, telegramSignInFallbackText};
const Feature kConnection{"connection", localizeConnectionPrepErrorCode, connectionPrepFallbackText};
const Feature kPayment{"payment", localizePaymentErrorCodeTable, paymentFallbackText};

QString ofError(const Feature &f, std::exception_ptr error, const AppLocalizations &l10n = en)
{
    return localizeBackendError(error, f.fallback(l10n), f.table, l10n);
}
QString ofCode(const Feature &f, std::optional<QString> code, std::optional<QString> message,
               const AppLocalizations &l10n = en)
{
    return localizeErrorCodeOrMessage(code, f.fallback(l10n), f.table, l10n, message);
}

// Runs setLocale to its end, so that the next lookup already uses the new language.
void runSyncSetLocale(const char *code) { test::runSync(AppearanceSettings::instance().setLocale(QString(code))); }

} // namespace

// With no code, a readable application message is shown as it stands: "Choose a shorter name."
// comes back unchanged. A technical or blank one gives way to the fallback. Where a code is found,
// the table's sentence wins: status 2 with "promo code already redeemed" shows "This promo code
// does not work."
TEST(BackendErrorTexts, ThrownFailures)
{
    struct Case {
        const Feature &feature;
        std::exception_ptr error;
        const char *text;
    } cases[] = {
        {kSignIn, grpcStatusError(16), "Sign in again."},
        {kPayment, grpcStatusError(16), "Sign in again."},
        {kConnection, grpcStatusError(7), "Sign in again."},
        {kSignIn, grpcStatusError(14, QString("Connection refused")), "Could not complete sign-in. Try again."},
        {kTelegram, grpcStatusError(14, QString("Connection refused")), "Could not finish Telegram sign-in."},
        {kAccount, std::make_exception_ptr(AppException("Choose a shorter name.")), "Choose a shorter name."},
        {kAccount, std::make_exception_ptr(AppException("SocketException: reset")),
         "Could not complete the account action. Try again."},
        {kAccount, std::make_exception_ptr(AppException("   ")), "Could not complete the account action. Try again."},
        {kSignIn, grpcStatusError(2, QString("service is not initialized")),
         "Payment service is temporarily unavailable."},
        {kAccount, grpcStatusError(2, QString("invalid confirmation code")), "Confirmation code is incorrect."},
        {kPayment, grpcStatusError(2, QString("promo code already redeemed")), "This promo code does not work."},
        {kSignIn, grpcStatusError(3), "Check the entered data."},
        // A code that the feature's tables do not name gives the fallback.
        {kConnection, grpcStatusError(2, QString("insufficient funds")), "Could not prepare the connection."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ofError(c.feature, c.error), QString::fromUtf8(c.text)) << c.feature.name << " " << c.text;
}

// A non-empty code settles the matter and the message is not consulted: "no_such_code" with
// "server not found" gives the fallback, while an empty code lets the same message find its row.
// Codes keep their case, messages do not. Unlike the text of a thrown application error, an
// unknown message is not shown.
TEST(BackendErrorTexts, ResponseCodesAndMessages)
{
    struct Case {
        const Feature &feature;
        std::optional<QString> code;
        std::optional<QString> message;
        const char *text;
    } cases[] = {
        {kConnection, QString("subscription_required"), std::nullopt, "Choose a subscription plan."},
        {kConnection, QString(""), QString("server not found"), "Selected server is unavailable."},
        {kConnection, QString("no_such_code"), QString("server not found"), "Could not prepare the connection."},
        {kConnection, QString(" xray_internal "), std::nullopt, "Could not prepare the connection."},
        {kConnection, QString("XRAY_SERVER_NOT_FOUND"), std::nullopt, "Could not prepare the connection."},
        {kConnection, std::nullopt, QString("a message nobody knows"), "Could not prepare the connection."},
        {kPayment, QString("apple_iap_unavailable"), std::nullopt, "No payment methods are available right now."},
        {kPayment, QString("user_not_found"), std::nullopt, "User was not found."},
        {kPayment, QString(""), QString("  INSUFFICIENT funds "), "Not enough balance on the account."},
        {kPayment, std::nullopt, std::nullopt, "Could not process the payment. Try again."},
        {kTelegram, QString("telegram_challenge_pending"), std::nullopt,
         "Confirm sign-in in Telegram, then return to the app."},
        // Telegram rows come before the sign-in table's own.
        {kSignIn, QString("email_code_invalid"), std::nullopt, "Confirmation code is incorrect."},
        {kAccount, QString("fresh_session_required"), std::nullopt,
         "Confirm your sign-in again before changing account security."},
        {kAccount, QString("device_limit_exceeded"), std::nullopt, "Could not complete the account action. Try again."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ofCode(c.feature, c.code, c.message), QString::fromUtf8(c.text)) << c.feature.name << " " << c.text;
}

// Each row covers three routes to a text: the code from status 16, the fallback for status 14,
// which has no code here, and a response code looked up in the payment table.
TEST(BackendErrorTexts, EveryLanguagePicksItsOwnText)
{
    struct Case {
        const AppLocalizations &l10n;
        const char *unauthorized;
        const char *signInFallback;
        const char *insufficientFunds;
    } cases[] = {
        {en, "Sign in again.", "Could not complete sign-in. Try again.", "Not enough balance on the account."},
        {ru, "Войдите в аккаунт ещё раз.", "Не удалось выполнить вход. Попробуйте ещё раз.",
         "Недостаточно средств на счёте."},
        {zh, "请重新登录账号。", "无法完成登录。请重试。", "账户余额不足。"},
        {ar, "سجل الدخول إلى الحساب مرة أخرى.", "تعذر إكمال تسجيل الدخول. حاول مرة أخرى.", "الرصيد في الحساب غير كاف."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ofError(kSignIn, grpcStatusError(16), c.l10n), QString::fromUtf8(c.unauthorized));
        EXPECT_EQ(ofError(kSignIn, grpcStatusError(14), c.l10n), QString::fromUtf8(c.signInFallback));
        EXPECT_EQ(ofCode(kPayment, QString("insufficient_funds"), std::nullopt, c.l10n),
                  QString::fromUtf8(c.insufficientFunds));
    }
}

TEST(BackendErrorTexts, TechnicalTexts)
{
    for (const char *text : {"gRPC Error (code: 14)", "HttpException: x", "StatusCode 500", "Request failed",
                             "404 Not Found", "connection closed before full header"})
        EXPECT_TRUE(isTechnicalErrorText(text)) << text;
    // Near misses of the list above: "404 Not Found" is technical but "Not found" is not, so a
    // plain sentence with a common word can still reach the user.
    for (const char *text : {"Choose a server.", "Not found", "status: ok"})
        EXPECT_FALSE(isTechnicalErrorText(text)) << text;
}

TEST(PaymentTexts, ChannelRewardAndPlanNames)
{
    EXPECT_EQ(localizeChannelRewardError(en, "  telegram_account_required "), "Link or sign in with Telegram first.");
    EXPECT_EQ(localizeChannelRewardError(ru, "telegram_channel_subscription_required"),
              QString::fromUtf8("Подпишитесь на Tavin News, затем вернитесь и попробуйте снова."));
    // An empty or unlisted code gives the reward's own fallback. Even "unauthorized", which
    // sign-in turns into "Sign in again.", has no text of its own here.
    EXPECT_EQ(localizeChannelRewardError(en, ""), "Could not grant the 3-day bonus. Try again in a moment.");
    EXPECT_EQ(localizeChannelRewardError(en, "unauthorized"),
              "Could not grant the 3-day bonus. Try again in a moment.");

    // A known id decides the name and the title is ignored: " sub-trial-week " is trimmed and wins
    // over "Backend title". For an id such as sub-custom the trimmed title is used, and a blank
    // title leaves the generic word for a plan.
    struct Case {
        const AppLocalizations &l10n;
        const char *id;
        const char *title;
        const char *name;
    } cases[] = {
        {ar, "sub-5g-quarter", "", "3 أشهر"},    {zh, " sub-trial-week ", "Backend title", "试用套餐"},
        {en, "sub-infinity", "", "1000 months"}, {en, "sub-custom", "  Family pack ", "Family pack"},
        {ru, "sub-custom", "  ", "Тариф"},       {ar, "sub-custom", "", "باقة اشتراك"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planDisplayName(c.l10n, c.id, c.title), QString::fromUtf8(c.name)) << c.id;

    // planDisplayNameOf accepts this local type, so id and name members are all it needs. Two
    // years become 24 months, and the name "x" is not used.
    struct Plan {
        QString id;
        QString name;
    };
    EXPECT_EQ(planDisplayNameOf(en, Plan{"sub-5g-2-years", "x"}), "24 months");
}

// These functions take no language argument, so each result depends on the locale set just before.
// EXPECT carries on after a failed comparison, so the final switch to "en" is still reached and
// later tests do not inherit "zh".
TEST(BackendErrorTexts, FeatureOperationsFollowTheCurrentLanguage)
{
    runSyncSetLocale("ru");
    EXPECT_EQ(localizeSignInError(grpcStatusError(16)), QString::fromUtf8("Войдите в аккаунт ещё раз."));
    EXPECT_EQ(localizePaymentErrorCode(QString("insufficient_funds"), std::nullopt),
              QString::fromUtf8("Недостаточно средств на счёте."));
    runSyncSetLocale("zh");
    EXPECT_EQ(localizeConnectionPrepError(std::nullopt, QString("server not found")),
              QString::fromUtf8("未找到所选服务器。"));
    EXPECT_EQ(localizePaymentError(grpcStatusError(14)), QString::fromUtf8("无法处理支付。请重试。"));
    runSyncSetLocale("en");
    EXPECT_EQ(localizeTelegramSignInErrorCode(QString("telegram_challenge_used"), std::nullopt),
              "This Telegram sign-in code has already been used.");
    EXPECT_EQ(localizeAccountActionError(std::make_exception_ptr(AppException("Exception: x"))), "Exception: x");
    // Status 5 without a message has no code, which leaves the fallback.
    EXPECT_EQ(localizeTelegramSignInError(grpcStatusError(5)), "Could not finish Telegram sign-in.");
}
