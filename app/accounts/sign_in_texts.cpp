#include "accounts/sign_in_texts.h"

#include "settings/appearance_settings.h"

namespace tavin {

namespace sign_in_texts {

const Tr4 restoreFailed{
    "Could not read the saved sign-in. Check that the system keyring is unlocked, then try again.",
    "Не удалось прочитать сохранённый вход. Убедитесь, что системное хранилище ключей разблокировано, и "
    "повторите попытку.",
    "无法读取已保存的登录信息。请确认系统密钥环已解锁，然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ. تأكّد من أن حلقة مفاتيح النظام غير مقفلة، ثم أعد المحاولة.",
};
const Tr4 retry{"Retry", "Повторить", "重试", "إعادة المحاولة"};

} // namespace sign_in_texts

SignInTexts::SignInTexts(QObject *parent) : QObject(parent)
{
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this,
            &SignInTexts::languageChanged);
}

} // namespace tavin
