/*
 * Holds the sign-in texts in four languages and builds the countdown texts. Fixed texts are Tr4
 * tables in the order English, Russian, Chinese, Arabic. Texts with a time format the seconds
 * first, then choose the wording by the language of the localizations passed in. SignInTexts
 * relays locale changes, so QML bindings read its properties again.
 */
#include "accounts/sign_in_texts.h"

#include "settings/appearance_settings.h"

#include <algorithm>

namespace tavin {

namespace sign_in_texts {

// A namespace-level const is local to its source file by default; the extern declarations in the
// header are what let other files link to these tables.
const Tr4 restoreFailed{
    "Could not read the saved sign-in. Check that the system keyring is unlocked, then try again.",
    "Не удалось прочитать сохранённый вход. Убедитесь, что системное хранилище ключей разблокировано, и "
    "повторите попытку.",
    "无法读取已保存的登录信息。请确认系统密钥环已解锁，然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ. تأكّد من أن حلقة مفاتيح النظام غير مقفلة، ثم أعد المحاولة.",
};
const Tr4 retry{"Retry", "Повторить", "重试", "إعادة المحاولة"};
const Tr4 getCode{"Get code", "Получить код", "获取验证码", "احصل على الرمز"};
const Tr4 sendCodeAgain{"Send code again", "Отправить код ещё раз", "重新发送验证码", "أرسل الرمز مرة أخرى"};
const Tr4 codeSentToEmail{"Code sent to email", "Код отправлен на почту", "验证码已发送到邮箱",
                          "تم إرسال الرمز إلى البريد الإلكتروني"};
const Tr4 couldNotSendCode{"Could not send the code. Try again.", "Не удалось отправить код. Попробуйте ещё раз.",
                           "无法发送验证码，请重试。", "تعذّر إرسال الرمز. حاول مرة أخرى."};

} // namespace sign_in_texts

QString formatMinutesSeconds(int seconds)
{
    // A negative count is shown as "0:00". Minutes are not folded into hours: 3675 gives "61:15".
    seconds = std::max(seconds, 0);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString retryInText(const AppLocalizations &l, int seconds)
{
    const QString time = formatMinutesSeconds(seconds);
    switch (l.language()) {
    case AppLanguage::ru: return QStringLiteral("Повторно через ") + time;
    case AppLanguage::zh: return time + QStringLiteral(" 后重试");
    case AppLanguage::ar: return QStringLiteral("إعادة المحاولة بعد ") + time;
    // English leaves the switch for the return below it, which also covers a language value
    // without a case.
    case AppLanguage::en: break;
    }
    return QStringLiteral("Retry in ") + time;
}

QString resendAvailableInText(const AppLocalizations &l, int seconds)
{
    const QString time = formatMinutesSeconds(seconds);
    switch (l.language()) {
    case AppLanguage::ru: return QStringLiteral("Повторная отправка будет доступна через ") + time;
    case AppLanguage::zh: return time + QStringLiteral(" 后可重新发送");
    case AppLanguage::ar: return QStringLiteral("ستتاح إعادة الإرسال بعد ") + time;
    case AppLanguage::en: break;
    }
    return QStringLiteral("Resend will be available in ") + time;
}

SignInTexts::SignInTexts(QObject *parent) : QObject(parent)
{
    // Connects signal to signal: languageChanged is the NOTIFY signal of the properties, and the
    // connection ends when this object is destroyed.
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this,
            &SignInTexts::languageChanged);
}

} // namespace tavin
