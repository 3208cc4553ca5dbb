/*
 * Turns error codes of failed backend calls into localised texts and supplies fallback sentences.
 * The lookups form a chain: sign-in and account security ask the Telegram table, which first asks
 * the general one, while connection preparation asks the general one directly. The first table
 * that knows the code answers, and a code no table knows gives none, which leaves the choice of a
 * fallback to the caller. The rows hold their texts by value, in the order English, Russian,
 * Chinese, Arabic. isTechnicalErrorText stands apart from the chain and judges free text, not
 * codes.
 */
#include "settings/backend_error_texts.h"

#include "settings/error_code_table.h"
#include "settings/shared_texts.h"

#include <array>

namespace tavin {

namespace {

// These rows answer before the rows of any feature here, so a code listed here cannot be given a
// different text in a feature table. Codes within one pair of inner braces share the text beside
// them: service_unavailable and service_uninitialized both give the payment service text.
const ErrorCodeRows kGeneralRows{
    {{"user_not_found"},
     {"User was not found.", "Пользователь не найден.", "未找到用户。", "لم يتم العثور على المستخدم."}},
    {{"unauthorized"},
     {"Sign in again.", "Войдите в аккаунт ещё раз.", "请重新登录账号。", "سجل الدخول إلى الحساب مرة أخرى."}},
    {{"account_device_revoked"},
     {"This device was removed from the account. Sign in again.", "Это устройство удалено из аккаунта. Войдите снова.",
      "此设备已从账户中移除。请重新登录。", "تم حذف هذا الجهاز من الحساب. سجل الدخول مرة أخرى."}},
    {{"client_update_required", "client_capability_disabled"}, versionNoLongerSupportedText},
    {{"client_version_blocked"}, versionBlockedText},
    {{"service_unavailable", "service_uninitialized"}, shared_texts::paymentServiceUnavailable},
};

// Sign-in and account security both reach these rows, so they also hold codes the two share beyond
// Telegram, such as email_code_invalid and fresh_session_required. Connection preparation never
// looks here.
const ErrorCodeRows kTelegramChallengeRows{
    {{"telegram_challenge_not_found"},
     {"Telegram sign-in code was not found. Request a new code.", "Код Telegram входа не найден. Запросите новый код.",
      "未找到 Telegram 登录代码。请请求新的代码。",
      "لم يتم العثور على رمز تسجيل الدخول عبر Telegram. اطلب رمزا جديدا."}},
    {{"telegram_challenge_expired"},
     {"Telegram sign-in code has expired. Request a new code.", "Код Telegram входа истёк. Запросите новый код.",
      "Telegram 登录代码已过期。请请求新的代码。", "انتهت صلاحية رمز تسجيل الدخول عبر Telegram. اطلب رمزا جديدا."}},
    {{"telegram_challenge_used"},
     {"This Telegram sign-in code has already been used.", "Этот код Telegram входа уже был использован.",
      "此 Telegram 登录代码已被使用。", "تم استخدام رمز تسجيل الدخول عبر Telegram هذا من قبل."}},
    {{"telegram_challenge_pending"},
     {"Confirm sign-in in Telegram, then return to the app.", "Подтвердите вход в Telegram и вернитесь в приложение.",
      "请先在 Telegram 中确认登录，然后返回应用。", "أكد تسجيل الدخول في Telegram ثم ارجع إلى التطبيق."}},
    {{"telegram_challenge_incomplete"},
     {"Telegram sign-in confirmation is incomplete.", "Подтверждение Telegram входа не завершено.",
      "Telegram 登录确认未完成。", "تأكيد تسجيل الدخول عبر Telegram غير مكتمل."}},
    {{"telegram_linked_elsewhere"},
     {"This Telegram account is already linked to another profile.",
      "Этот Telegram аккаунт уже привязан к другому профилю.", "此 Telegram 账号已绑定到另一个资料。",
      "حساب Telegram هذا مرتبط بملف آخر بالفعل."}},
    {{"telegram_challenge_invalid", "email_code_invalid"},
     {"Confirmation code is incorrect.", "Неверный код подтверждения.", "确认验证码不正确。", "رمز التأكيد غير صحيح."}},
    {{"fresh_session_required"},
     {"Confirm your sign-in again before changing account security.",
      "Для изменения настроек подтвердите вход ещё раз.", "更改账户安全设置前，请重新确认登录。",
      "أكد تسجيل الدخول مرة أخرى قبل تغيير أمان الحساب."}},
};

// The sign-in and account security rows both copy this text, so it has to be defined above them,
// and a new wording reaches both.
const Tr4 kInvalidEmail{"Enter a valid email address.", "Введите корректный email.", "请输入有效的邮箱。",
                        "أدخل بريدا إلكترونيا صالحا."};
const Tr4 kEmailSendFailed{"Could not send the email code.", "Не удалось отправить код на email.",
                           "无法发送邮箱验证码。", "تعذر إرسال رمز البريد الإلكتروني."};

// Consulted last for a sign-in code. The general rows answer unauthorized, the Telegram rows
// answer telegram_challenge_used, and only a code such as rate_limited, missing from both, gets
// this far. A code repeated here from either of those tables would have no effect.
const ErrorCodeRows kSignInRows{
    {{"invalid_email"}, kInvalidEmail},
    {{"rate_limited"},
     {"Too many attempts. Try again in a couple of minutes.", "Слишком много попыток. Попробуйте через пару минут.",
      "尝试次数过多。请几分钟后重试。", "محاولات كثيرة جدا. حاول بعد بضع دقائق."}},
    {{"email_send_failed"}, kEmailSendFailed},
    {{"invalid_credentials"},
     {"Login, password, or code is incorrect.", "Неверный логин, пароль или код.", "用户名、密码或验证码不正确。",
      "اسم المستخدم أو كلمة المرور أو الرمز غير صحيح."}},
    {{"invalid_sso_token"},
     {"Could not verify Apple or Google sign-in. Try again.",
      "Не удалось проверить вход через Apple или Google. Попробуйте ещё раз.",
      "无法验证 Apple 或 Google 登录。请重试。", "تعذر التحقق من تسجيل الدخول عبر Apple أو Google. حاول مرة أخرى."}},
    {{"validation_failed", "request_required"}, shared_texts::checkEnteredData},
    {{"device_limit_exceeded"},
     {"Choose an old device to remove and continue sign-in.",
      "Выберите старое устройство, которое нужно удалить, и продолжите вход.", "请选择要移除的旧设备，然后继续登录。",
      "اختر جهازا قديما لحذفه ثم تابع تسجيل الدخول."}},
    {{"device_limit_ticket_invalid", "account_device_required", "account_device_not_found"},
     shared_texts::couldNotUpdateDevices},
};

// Codes of sign-in alone, such as invalid_credentials, are not known here: account security skips
// the sign-in rows and gives none for them. invalid_email stands in both tables because neither
// feature reads the other's rows.
const ErrorCodeRows kAccountSecurityRows{
    {{"invalid_email"}, kInvalidEmail},
    {{"email_already_linked"},
     {"This email is already linked to another profile.", "Этот email уже привязан к другому профилю.",
      "此邮箱已绑定到另一个资料。", "هذا البريد الإلكتروني مرتبط بملف آخر بالفعل."}},
    {{"email_send_failed"}, kEmailSendFailed},
    {{"email_code_not_found"},
     {"Code was not found or has expired.", "Код не найден или истёк.", "验证码不存在或已过期。",
      "لم يتم العثور على الرمز أو انتهت صلاحيته."}},
    {{"login_already_taken"},
     {"This username is already taken.", "Этот логин уже занят.", "此用户名已被占用。",
      "اسم المستخدم هذا مستخدم بالفعل."}},
    {{"invalid_login"},
     {"Enter a valid username.", "Введите корректный логин.", "请输入有效的用户名。", "أدخل اسم مستخدم صالحا."}},
    {{"invalid_password"},
     {"Enter a valid password.", "Введите корректный пароль.", "请输入有效的密码。", "أدخل كلمة مرور صالحة."}},
};

// Serves both as a row text and as the fallback, so xray_config_unavailable, xray_internal and a
// code no table knows can read the same to the person.
const Tr4 kConnectionPrepFallback{"Could not prepare the connection.", "Не получилось подготовить подключение.",
                                  "无法准备连接。", "تعذر تجهيز الاتصال."};

const ErrorCodeRows kConnectionPrepRows{
    {{"xray_server_id_required"},
     {"Choose a server.", "Выберите сервер.", "请选择要连接的服务器。", "اختر خادما للاتصال."}},
    {{"xray_server_not_found"},
     {"Selected server is unavailable.", "Выбранный сервер недоступен.", "未找到所选服务器。",
      "لم يتم العثور على الخادم المحدد."}},
    {{"xray_config_unavailable", "xray_internal"}, kConnectionPrepFallback},
    {{"subscription_required"}, shared_texts::chooseSubscriptionPlan},
};

// Phrases that mark a transport or library failure.
constexpr std::array<const char *, 12> kTechnicalPhrases{
    "grpc",           "http exception",   "httpexception",     "socketexception", "statuscode", "status code",
    "request failed", "connection error", "connection closed", "failed with 404", "status 404", "404 not found"};

} // namespace

std::optional<QString> localizeGeneralBackendErrorCode(const AppLocalizations &l10n, const QString &code)
{
    return lookupErrorCode(kGeneralRows, l10n, code);
}

std::optional<QString> localizeTelegramChallengeErrorCode(const AppLocalizations &l10n, const QString &code)
{
    return lookupErrorCodeAfter(localizeGeneralBackendErrorCode, kTelegramChallengeRows, l10n, code);
}

std::optional<QString> localizeSignInErrorCodeTable(const AppLocalizations &l10n, const QString &code)
{
    // Passing the Telegram lookup brings in the general rows too, so three tables are searched in
    // turn: general, Telegram, sign-in.
    return lookupErrorCodeAfter(localizeTelegramChallengeErrorCode, kSignInRows, l10n, code);
}

std::optional<QString> localizeAccountSecurityErrorCode(const AppLocalizations &l10n, const QString &code)
{
    return lookupErrorCodeAfter(localizeTelegramChallengeErrorCode, kAccountSecurityRows, l10n, code);
}

std::optional<QString> localizeConnectionPrepErrorCode(const AppLocalizations &l10n, const QString &code)
{
    // Telegram codes stay unknown here: telegram_challenge_used gives none, and the caller is left
    // with the fallback.
    return lookupErrorCodeAfter(localizeGeneralBackendErrorCode, kConnectionPrepRows, l10n, code);
}

QString signInFallbackText(const AppLocalizations &l10n)
{
    return Tr4{"Could not complete sign-in. Try again.", "Не удалось выполнить вход. Попробуйте ещё раз.",
               "无法完成登录。请重试。", "تعذر إكمال تسجيل الدخول. حاول مرة أخرى."}(l10n);
}

QString accountActionFallbackText(const AppLocalizations &l10n)
{
    return Tr4{"Could not complete the account action. Try again.",
               "Не получилось выполнить действие с аккаунтом. Попробуйте ещё раз.", "无法完成账户操作。请重试。",
               "تعذر إكمال إجراء الحساب. حاول مرة أخرى."}(l10n);
}

QString telegramSignInFallbackText(const AppLocalizations &l10n)
{
    return Tr4{"Could not finish Telegram sign-in.", "Не удалось завершить вход через Telegram.",
               "无法完成 Telegram 登录。", "تعذر إكمال تسجيل الدخول عبر Telegram."}(l10n);
}

QString connectionPrepFallbackText(const AppLocalizations &l10n) { return kConnectionPrepFallback(l10n); }

bool isTechnicalErrorText(const QString &text)
{
    // The phrases are all lower case, so lowering the text makes the search ignore case; a phrase
    // added with a capital letter would never match.
    const QString lower = text.toLower();
    for (const char *phrase : kTechnicalPhrases) {
        // A phrase may stand anywhere, even within a word. "HTTP Exception: 502" becomes "http
        // exception: 502" and matches, while "Error 404" holds no listed phrase and does not count
        // as technical. An empty text matches nothing.
        if (lower.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

} // namespace tavin
