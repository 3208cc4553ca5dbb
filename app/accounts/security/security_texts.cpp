/*
 * Builds the three sentences that carry an e-mail address and gives QML the same sentences in the
 * current language. The free functions take the language as an argument; the methods of
 * SecurityTexts pass in the current one.
 */
#include "accounts/security/security_texts.h"

#include "settings/appearance_settings.h"

namespace tavin {

QString verifiedEmailText(const AppLocalizations &l, const QString &email)
{
    // %1: the address, isolated (texts.h) in each of these rows.
    static constexpr Tr4 row{"Verified email: %1", "Подтверждённая почта: %1", "已验证邮箱：%1",
                             "البريد الإلكتروني المؤكَّد: %1"};
    // A left-to-right address inside the Arabic sentence could disturb the order of the text
    // around it, so it goes in isolated.
    return row.in(l).arg(isolated(email));
}

QString sendingCodeToText(const AppLocalizations &l, const QString &email)
{
    static constexpr Tr4 row{"Sending a code to %1. Enter it to continue.",
                             "Отправляем код на %1. Введите его, чтобы продолжить.",
                             "正在向 %1 发送验证码。请输入验证码以继续。", "جارٍ إرسال رمز إلى %1. أدخله للمتابعة."};
    // The row is picked before %1 is filled, so each language places the address itself: last in
    // its sentence in English, in the middle in Chinese.
    return row.in(l).arg(isolated(email));
}

QString codeSentToText(const AppLocalizations &l, const QString &email)
{
    static constexpr Tr4 row{"Code sent to %1.", "Код отправлен на %1.", "验证码已发送至 %1。",
                             "تم إرسال الرمز إلى %1."};
    return row.in(l).arg(isolated(email));
}

SecurityTexts::SecurityTexts(QObject *parent) : QObject(parent)
{
    // Passes the settings' signal on as this object's own, which makes QML re-read the properties.
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, &SecurityTexts::languageChanged);
}

bool SecurityTexts::rightToLeft() const { return currentAppLocalizations().isRightToLeft(); }

QString SecurityTexts::verifiedEmail(const QString &email) const
{
    return verifiedEmailText(currentAppLocalizations(), email);
}

QString SecurityTexts::sendingCodeTo(const QString &email) const
{
    return sendingCodeToText(currentAppLocalizations(), email);
}

QString SecurityTexts::codeSentTo(const QString &email) const
{
    return codeSentToText(currentAppLocalizations(), email);
}

} // namespace tavin
