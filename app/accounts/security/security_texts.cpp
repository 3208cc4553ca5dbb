#include "accounts/security/security_texts.h"

#include "settings/appearance_settings.h"

namespace tavin {

namespace security_texts {

const Tr4 sectionTitle{"Account security", "Безопасность аккаунта", "账户安全", "أمان الحساب"};
const Tr4 statusFresh{"Sign-in confirmed. You can change account details for 10 minutes.",
                      "Вход подтверждён. В течение 10 минут можно менять данные аккаунта.",
                      "登录已确认。10 分钟内可以更改 Telegram、邮箱、用户名和密码。",
                      "تم تأكيد تسجيل الدخول. يمكنك خلال 10 دقائق تغيير Telegram والبريد الإلكتروني واسم المستخدم "
                      "وكلمة المرور."};
const Tr4 statusStale{"For important changes, we ask you to confirm sign-in again. This protects your account.",
                      "Для важных изменений мы попросим подтвердить вход ещё раз. Это защищает ваш аккаунт.",
                      "进行重要更改前，我们会请你再次确认登录。这能保护你的账户。",
                      "للتغييرات المهمة نطلب منك تأكيد تسجيل الدخول مرة أخرى. هذا يحمي حسابك."};
const Tr4 telegramTitle{"Telegram", "Telegram", "Telegram", "Telegram"};
const Tr4 telegramLinkedSubtitle{"Telegram is linked to this account.", "Telegram привязан к этому аккаунту.",
                                 "Telegram 已关联到此账户。", "Telegram مرتبط بهذا الحساب."};
const Tr4 telegramUnlinkedSubtitle{"Used for Telegram sign-in and Telegram Stars payments.",
                                   "Нужен для входа через Telegram и оплаты Telegram Stars.",
                                   "用于 Telegram 登录和 Telegram Stars 付款。",
                                   "يُستخدم لتسجيل الدخول عبر Telegram والدفع بـ Telegram Stars."};
const Tr4 linkedButton{"Linked", "Привязан", "已关联", "مرتبط"};
const Tr4 linkButton{"Link", "Привязать", "关联", "ربط"};
const Tr4 emailAddSubtitle{"Add a recovery email for notifications and account recovery.",
                           "Добавьте почту для уведомлений и восстановления аккаунта.",
                           "添加一个邮箱，用于接收通知和恢复账户。",
                           "أضف بريدًا إلكترونيًا للإشعارات واستعادة الحساب."};
const Tr4 confirmEmail{"Confirm email", "Подтвердить почту", "确认邮箱", "تأكيد البريد الإلكتروني"};
const Tr4 loginSetSubtitle{"Login and password sign-in is already set up.", "Вход по логину и паролю уже настроен.",
                           "用户名和密码登录已设置。", "تسجيل الدخول باسم المستخدم وكلمة المرور مُعدّ بالفعل."};
const Tr4 loginAddSubtitle{"Add a login and password as a backup sign-in method.",
                           "Добавьте логин и пароль как запасной способ входа.", "添加用户名和密码作为备用登录方式。",
                           "أضف اسم مستخدم وكلمة مرور كطريقة احتياطية لتسجيل الدخول."};
const Tr4 updateLoginPassword{"Update login and password", "Обновить логин и пароль", "更新用户名和密码",
                              "تحديث اسم المستخدم وكلمة المرور"};
const Tr4 saveLoginPassword{"Save login and password", "Сохранить логин и пароль", "保存用户名和密码",
                            "حفظ اسم المستخدم وكلمة المرور"};

const Tr4 confirmedForTenMinutes{"Sign-in confirmed. Account changes are available for 10 minutes.",
                                 "Вход подтверждён. Изменения аккаунта доступны 10 минут.",
                                 "登录已确认。10 分钟内可以更改账户。",
                                 "تم تأكيد تسجيل الدخول. تغييرات الحساب متاحة لمدة 10 دقائق."};
const Tr4 couldNotConfirmTryAgain{"Could not confirm sign-in. Authorize again and try once more.",
                                  "Не удалось подтвердить вход. Авторизуйтесь снова и повторите попытку.",
                                  "无法确认登录。请重新授权后再试一次。",
                                  "تعذّر تأكيد تسجيل الدخول. سجّل الدخول مجددًا وحاول مرة أخرى."};
const Tr4 actionFailed{"Could not complete the action.", "Не удалось выполнить действие.", "无法完成操作。",
                       "تعذّر إكمال الإجراء."};
const Tr4 codeSentToEmail{"Confirmation code was sent to email.", "Код подтверждения отправлен на почту.",
                          "验证码已发送到邮箱。", "تم إرسال رمز التأكيد إلى البريد الإلكتروني."};
const Tr4 emailConfirmed{"Email was added and confirmed.", "Почта добавлена и подтверждена.", "邮箱已添加并确认。",
                         "تمت إضافة البريد الإلكتروني وتأكيده."};
const Tr4 loginSaved{"Username and password saved.", "Логин и пароль сохранены.", "用户名和密码已保存。",
                     "تم حفظ اسم المستخدم وكلمة المرور."};
const Tr4 telegramLinked{"Telegram is linked to the account.", "Telegram привязан к аккаунту.", "Telegram 已关联到账户。",
                         "تم ربط Telegram بالحساب."};
const Tr4 couldNotLinkTelegram{"Could not link Telegram.", "Не удалось привязать Telegram.", "无法关联 Telegram。",
                               "تعذّر ربط Telegram."};

const Tr4 reauthTitle{"Confirm sign-in", "Подтвердите вход", "确认登录", "تأكيد تسجيل الدخول"};
const Tr4 reauthSubtitle{"Confirm sign-in again to change account details.",
                         "Подтвердите вход ещё раз, чтобы изменить данные аккаунта.", "请再次确认登录以更改账户信息。",
                         "أكّد تسجيل الدخول مرة أخرى لتغيير بيانات الحساب."};
const Tr4 passwordNote{"Enter the username and password for this account.", "Введите логин и пароль этого аккаунта.",
                       "请输入此账户的用户名和密码。", "أدخل اسم المستخدم وكلمة المرور لهذا الحساب."};
const Tr4 telegramNote{"Confirm sign-in with Telegram to continue changing account details.",
                       "Подтвердите вход через Telegram, чтобы продолжить изменение данных аккаунта.",
                       "请通过 Telegram 确认登录，以继续更改账户信息。",
                       "أكّد تسجيل الدخول عبر Telegram لمتابعة تغيير بيانات الحساب."};
const Tr4 seedNote{"Enter the recovery phrase for this account.", "Введите фразу восстановления этого аккаунта.",
                   "请输入此账户的恢复短语。", "أدخل عبارة الاسترداد لهذا الحساب."};
const Tr4 seedField{"Recovery phrase", "Фраза восстановления", "恢复短语", "عبارة الاسترداد"};
const Tr4 unavailableNote{"Add Telegram, email, or login and password to confirm important changes.",
                          "Добавьте Telegram, почту или логин и пароль, чтобы подтверждать важные изменения.",
                          "此账户没有可用于重新验证的方式。请通过其他方式登录，并添加邮箱、Telegram 或用户名和密码。",
                          "لا توجد في هذا الحساب طريقة لإعادة التحقق. سجّل الدخول بطريقة أخرى وأضف بريدًا إلكترونيًا أو "
                          "Telegram أو اسم مستخدم وكلمة مرور."};
const Tr4 sendAgain{"Send again", "Отправить снова", "重新发送", "إرسال مرة أخرى"};
const Tr4 sending{"Sending", "Отправляем", "正在发送", "جارٍ الإرسال"};
const Tr4 checking{"Checking", "Проверяем", "正在验证", "جارٍ التحقق"};
const Tr4 openTelegram{"Open Telegram", "Открыть Telegram", "打开 Telegram", "فتح Telegram"};
const Tr4 continueButton{"Continue", "Продолжить", "继续", "متابعة"};
const Tr4 couldNotConfirm{"Could not confirm sign-in.", "Не удалось подтвердить вход.", "无法确认登录。",
                          "تعذّر تأكيد تسجيل الدخول."};

} // namespace security_texts

QString verifiedEmailText(const AppLocalizations &l, const QString &email)
{
    // %1: the address (in Arabic isolated, so it keeps its own direction).
    static constexpr Tr4 row{"Verified email: %1", "Подтверждённая почта: %1", "已验证邮箱：%1",
                             "البريد الإلكتروني المؤكَّد: \u2066%1\u2069"};
    return row.in(l).arg(email);
}

QString sendingCodeToText(const AppLocalizations &l, const QString &email)
{
    static constexpr Tr4 row{"Sending a code to %1. Enter it to continue.",
                             "Отправляем код на %1. Введите его, чтобы продолжить.", "正在向 %1 发送验证码。请输入验证码以继续。",
                             "جارٍ إرسال رمز إلى \u2066%1\u2069. أدخله للمتابعة."};
    return row.in(l).arg(email);
}

QString codeSentToText(const AppLocalizations &l, const QString &email)
{
    static constexpr Tr4 row{"Code sent to %1.", "Код отправлен на %1.", "验证码已发送至 %1。",
                             "تم إرسال الرمز إلى \u2066%1\u2069."};
    return row.in(l).arg(email);
}

SecurityTexts::SecurityTexts(QObject *parent) : QObject(parent)
{
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this,
            &SecurityTexts::languageChanged);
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
