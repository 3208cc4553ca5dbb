/*
 * Holds rows of sign-in texts, turns seconds into a countdown text, and gives SignInTexts the
 * values that do not come from a sign_in_texts row. The countdown functions take the localization
 * from their caller, while the SignInTexts getters ask for the current one at every call, so no
 * string is cached here. The constructor ties the locale change of AppearanceSettings to
 * languageChanged, which is what makes QML read the getters again.
 */
#include "accounts/sign_in/sign_in_texts.h"

#include "settings/appearance_settings.h"
#include "settings/backend_error_texts.h"

#include <algorithm>

namespace tavin {

namespace sign_in_texts {

const Tr4 restoreFailed{
    "Could not read the saved sign-in. Check that the system keyring is unlocked, then try again.",
    "Не удалось прочитать сохранённый вход. Убедитесь, что системное хранилище ключей разблокировано, и "
    "повторите попытку.",
    "无法读取已保存的登录信息。请确认系统密钥环已解锁，然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ. تأكّد من أن حلقة مفاتيح النظام غير مقفلة، ثم أعد المحاولة.",
};
// The English text is broken inside "GNOME Keyring", so the space before the closing quote belongs
// to the message. The names GNOME Keyring and KWallet stay in Latin letters in all four languages,
// as the user has to find them on the desktop.
const Tr4 noKeyringService{
    "Could not read the saved sign-in: no system keyring service is running. Start the desktop's keyring (GNOME "
    "Keyring or KWallet), then try again.",
    "Не удалось прочитать сохранённый вход: служба системного хранилища ключей не запущена. Запустите хранилище "
    "ключей рабочего стола (GNOME Keyring или KWallet) и повторите попытку.",
    "无法读取已保存的登录信息：系统密钥环服务未运行。请启动桌面的密钥环（GNOME Keyring 或 KWallet），然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ: لا تعمل أي خدمة لحلقة مفاتيح النظام. شغّل حلقة مفاتيح سطح المكتب (GNOME "
    "Keyring أو KWallet)، ثم أعد المحاولة.",
};
const Tr4 retry{"Retry", "Повторить", "重试", "إعادة المحاولة"};
const Tr4 getCode{"Get code", "Получить код", "获取验证码", "احصل على الرمز"};
const Tr4 sendCodeAgain{"Send code again", "Отправить код ещё раз", "重新发送验证码", "أرسل الرمز مرة أخرى"};
const Tr4 codeSentToEmail{"Code sent to email", "Код отправлен на почту", "验证码已发送到邮箱",
                          "تم إرسال الرمز إلى البريد الإلكتروني"};
const Tr4 couldNotSendCode{"Could not send the code. Try again.", "Не удалось отправить код. Попробуйте ещё раз.",
                           "无法发送验证码，请重试。", "تعذّر إرسال الرمز. حاول مرة أخرى."};

const Tr4 tagline{"Sign in your way and connect in a minute.", "Войдите удобным способом и подключитесь за минуту.",
                  "选择适合你的方式登录，一分钟即可连接。", "سجّل الدخول بالطريقة التي تناسبك واتصل خلال دقيقة."};
const Tr4 privateAccess{"Private access", "Приватный доступ", "私密访问", "وصول خاص"};
const Tr4 oneMinuteSetup{"One-minute setup", "Настройка за минуту", "一分钟完成设置", "إعداد في دقيقة"};
const Tr4 signIn{"Sign in", "Войти", "登录", "تسجيل الدخول"};
const Tr4 createAccount{"Create account", "Создать аккаунт", "创建账户", "إنشاء حساب"};
const Tr4 orDivider{"or", "или", "或", "أو"};
const Tr4 chipEmail{"Email", "Почта", "邮箱", "البريد"};
const Tr4 chipPassword{"Password", "Пароль", "密码", "كلمة المرور"};
const Tr4 chipKey{"Key", "Ключ", "密钥", "المفتاح"};
const Tr4 emailCardTitle{"Sign in by code", "Вход по коду", "验证码登录", "الدخول برمز"};
const Tr4 emailCardText{"Get a one-time code by email and sign in without a password.",
                        "Получите одноразовый код на почту и войдите без пароля.",
                        "通过邮箱获取一次性验证码，无需密码即可登录。",
                        "احصل على رمز لمرة واحدة عبر البريد الإلكتروني وسجّل الدخول دون كلمة مرور."};
const Tr4 passwordLoginCardTitle{"Username and password", "Логин и пароль", "用户名和密码", "اسم المستخدم وكلمة المرور"};
const Tr4 passwordLoginCardText{"Use this if you already created a login or linked email.",
                                "Подходит, если вы уже создали логин или привязали почту.",
                                "如果你已创建用户名或绑定了邮箱，请使用此方式。",
                                "استخدم هذه الطريقة إذا كنت قد أنشأت اسم مستخدم أو ربطت بريدًا إلكترونيًا."};
const Tr4 passwordRegisterCardTitle{"Login, password and optional email", "Логин, пароль и почта",
                                    "用户名、密码和可选邮箱", "اسم المستخدم وكلمة المرور وبريد اختياري"};
const Tr4 passwordRegisterCardText{
    "Create a login and password. You can add email now to restore access later.",
    "Придумайте логин и пароль. Можно сразу добавить почту, чтобы потом восстановить доступ.",
    "创建用户名和密码。现在添加邮箱，以后可用于恢复访问。",
    "أنشئ اسم مستخدم وكلمة مرور. يمكنك إضافة بريد إلكتروني الآن لاستعادة الوصول لاحقًا."};
const Tr4 seedLoginCardTitle{"Sign in with backup key", "Вход по резервному ключу", "使用备份密钥登录",
                             "الدخول بمفتاح النسخ الاحتياطي"};
const Tr4 seedLoginCardText{"Paste 12 words or import an encrypted file.",
                            "Вставьте 12 слов или импортируйте зашифрованный файл.", "粘贴 12 个单词，或导入加密文件。",
                            "الصق الكلمات الـ 12 أو استورد ملفًا مشفّرًا."};
const Tr4 seedRegisterCardTitle{"Backup key", "Резервный ключ", "备份密钥", "مفتاح النسخ الاحتياطي"};
const Tr4 seedRegisterCardText{"Save these 12 words. They help restore access if you lose the device.",
                               "Сохраните эти 12 слов. Они помогут восстановить доступ, если вы потеряете устройство.",
                               "请保存这 12 个单词。设备丢失时，可用它们恢复访问。",
                               "احفظ هذه الكلمات الـ 12، فهي تساعدك على استعادة الوصول إذا فقدت جهازك."};
const Tr4 emailField{"Email", "Почта", "邮箱", "البريد الإلكتروني"};
const Tr4 emailCodeField{"Email code", "Код из письма", "邮箱验证码", "رمز البريد الإلكتروني"};
const Tr4 usernameOrEmailField{"Username or email", "Логин или почта", "用户名或邮箱", "اسم المستخدم أو البريد الإلكتروني"};
const Tr4 passwordField{"Password", "Пароль", "密码", "كلمة المرور"};
const Tr4 usernameField{"Username", "Логин", "用户名", "اسم المستخدم"};
const Tr4 confirmPasswordField{"Confirm password", "Повторите пароль", "确认密码", "تأكيد كلمة المرور"};
const Tr4 optionalEmailField{"Email (optional)", "Почта (необязательно)", "邮箱（可选）", "البريد الإلكتروني (اختياري)"};
const Tr4 optionalEmailHelp{"Email helps restore access and receive important notices.",
                            "Почта поможет восстановить доступ и получать важные уведомления.",
                            "邮箱可帮助你恢复访问并接收重要通知。",
                            "يساعدك البريد الإلكتروني على استعادة الوصول وتلقي الإشعارات المهمة."};
const Tr4 optionalEmailNote{
    "Email is optional, but if you enter it we will verify it with a code before creating the account.",
    "Почта необязательна, но если вы её укажете, мы подтвердим её кодом перед созданием аккаунта.",
    "邮箱为选填项；如果填写，我们会在创建账户前通过验证码进行验证。",
    "البريد الإلكتروني اختياري، لكن إذا أدخلته فسنتحقق منه برمز قبل إنشاء الحساب."};
const Tr4 emailConfirmationCodeField{"Email confirmation code", "Код подтверждения из письма", "邮箱确认码",
                                     "رمز تأكيد البريد الإلكتروني"};

const Tr4 passwordsDoNotMatch{"Passwords do not match", "Пароли не совпадают", "两次输入的密码不一致",
                              "كلمتا المرور غير متطابقتين"};
const Tr4 confirmPhraseSaved{"Confirm that you saved the recovery phrase",
                             "Подтвердите, что сохранили фразу восстановления", "请确认你已保存恢复短语",
                             "أكّد أنك حفظت عبارة الاسترداد"};
const Tr4 actionFailed{"Could not complete the action. Try again.", "Не удалось выполнить действие. Попробуйте ещё раз.",
                       "无法完成操作，请重试。", "تعذّر إتمام الإجراء. حاول مرة أخرى."};

const Tr4 telegramSignIn{"Sign in with Telegram", "Войти через Telegram", "使用 Telegram 登录",
                         "تسجيل الدخول عبر Telegram"};
const Tr4 telegramRegister{"Create account with Telegram", "Создать аккаунт через Telegram", "使用 Telegram 创建账户",
                           "إنشاء حساب عبر Telegram"};
const Tr4 telegramSubtitle{"Fastest start, no password to remember", "Самый быстрый старт, без пароля",
                           "最快上手，无需记住密码", "أسرع بداية، دون كلمة مرور تحفظها"};
const Tr4 appleSignIn{"Sign in with Apple", "Войти через Apple", "通过 Apple 登录", "تسجيل الدخول عبر Apple"};
const Tr4 appleRegister{"Create account with Apple", "Создать аккаунт через Apple", "通过 Apple 创建账户",
                        "إنشاء حساب عبر Apple"};
const Tr4 appleSubtitle{"Secure Apple ID sign-in", "Безопасный вход с Apple ID", "安全的 Apple ID 登录",
                        "تسجيل دخول آمن باستخدام Apple ID"};
const Tr4 googleSignIn{"Sign in with Google", "Войти через Google", "使用 Google 登录", "تسجيل الدخول عبر Google"};
const Tr4 googleRegister{"Create account with Google", "Создать аккаунт через Google", "使用 Google 创建账户",
                         "إنشاء حساب عبر Google"};
const Tr4 googleSubtitle{"Secure Google account sign-in", "Безопасный вход с аккаунтом Google",
                         "安全的 Google 账户登录", "تسجيل دخول آمن بحساب Google"};
const Tr4 telegramFailed{"Could not sign in with Telegram. Try again.",
                         "Не удалось войти через Telegram. Попробуйте ещё раз.", "无法通过 Telegram 登录，请重试。",
                         "تعذّر تسجيل الدخول عبر Telegram. حاول مرة أخرى."};
const Tr4 appleFailed{"Could not sign in with Apple. Try again.", "Не удалось войти через Apple. Попробуйте ещё раз.",
                      "无法通过 Apple 登录，请重试。", "تعذّر تسجيل الدخول عبر Apple. حاول مرة أخرى."};
const Tr4 googleFailed{"Could not sign in with Google. Try again.", "Не удалось войти через Google. Попробуйте ещё раз.",
                       "无法通过 Google 登录，请重试。", "تعذّر تسجيل الدخول عبر Google. حاول مرة أخرى."};

const Tr4 preparingConnection{"Preparing protected connection...", "Готовим защищённое подключение...",
                              "正在准备受保护的连接…", "جارٍ تجهيز الاتصال المحمي..."};

} // namespace sign_in_texts

// Minutes are the largest unit and are not padded, so an hour is not split off: 3600 gives
// "60:00".
QString formatMinutesSeconds(int seconds)
{
    // A countdown that has run past its end shows "0:00". Without the clamp, -5 would give "0:-5",
    // because the remainder of a negative number is negative in C++.
    seconds = std::max(seconds, 0);
    // Each arg call fills the lowest marker still left, so the minutes must come first. The
    // seconds are written in base 10, at least two characters wide and filled with zeros: 125
    // gives 2 and 5, shown as "2:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// %1: the time left, "1:59".
constexpr Tr4 retryIn{"Retry in %1", "Повторно через %1", "%1 后重试", "إعادة المحاولة بعد %1"};
// %1 takes the formatted time and must stay in all four texts, or that language would lose the
// time. Its place is free, and the Chinese text begins with it. The row is local to this file, so
// other code reaches it through resendAvailableInText.
constexpr Tr4 resendAvailableIn{"Resend will be available in %1", "Повторная отправка будет доступна через %1",
                                "%1 后可重新发送", "ستتاح إعادة الإرسال بعد %1"};
} // namespace

// The caller's localization picks the row, not the current application language. With Chinese and
// 119 seconds the result is "1:59 后重试".
QString retryInText(const AppLocalizations &l, int seconds)
{
    // Zero or less still gives a countdown, "Retry in 0:00" in English. Going back to the normal
    // label when the time is up is left to the caller.
    return retryIn.in(l).arg(formatMinutesSeconds(seconds));
}

// Works like retryInText but with a full sentence: 65 seconds in English gives "Resend will be
// available in 1:05". Both use formatMinutesSeconds, so the two texts show the same remaining time
// in the same form.
QString resendAvailableInText(const AppLocalizations &l, int seconds)
{
    return resendAvailableIn.in(l).arg(formatMinutesSeconds(seconds));
}

// The name depends on the localization, so it is worked out at each read and the property needs
// languageChanged like the other texts.
QString SignInTexts::title() const { return applicationTitle(currentAppLocalizations()); }

// Comes from a row outside sign_in_texts, so a change of its wording is made there and not among
// the rows above.
QString SignInTexts::versionNotSupported() const { return versionNoLongerSupportedText.current(); }

// Follows the language in use and not the chosen one, so it is also right when the user has made
// no choice.
bool SignInTexts::rightToLeft() const { return currentAppLocalizations().isRightToLeft(); }

// Reads the localization in use, so there is a code to show even when chosenLanguage is empty.
QString SignInTexts::languageCode() const { return currentAppLocalizations().localeName(); }

// Asks the settings instead of the localization, since only the settings can tell a language the
// user picked from one taken over from the system.
QString SignInTexts::chosenLanguage() const { return AppearanceSettings::instance().localeCode(); }

// The connection is made here, so a new object follows language changes from the start and needs
// no further setup call.
SignInTexts::SignInTexts(QObject *parent) : QObject(parent)
{
    // Signal is joined to signal, so no slot is needed in between. Qt drops the connection when
    // this object is destroyed, so the settings never signal to a dead receiver.
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this,
            &SignInTexts::languageChanged);
}

} // namespace tavin
