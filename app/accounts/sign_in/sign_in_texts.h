/*
 * Joins compile-time rows of four translations to a QObject that hands QML the string for the
 * language in use. A QML read runs a getter, the getter calls current() on its row, and
 * languageChanged makes the bindings read again. C++ code can take a row directly, and does not
 * need a SignInTexts object for it; rows such as getCode or telegramFailed have no property at
 * all. The countdown functions stand apart: they get the localization as an argument and need a
 * number of seconds, so they cannot be plain properties.
 */
#pragma once

// The texts of the authentication gate and the sign-in screens, in the four
// languages, and their QML face: `import Tavin.Accounts` gives the singleton
// SignInTexts, whose values follow the application language.

#include "accounts/sign_in/sign_in_flow_texts.h"
#include "settings/shared_texts.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace sign_in_texts {
// The texts of a row stand in a fixed order: English, Russian, Chinese, Arabic. Only the position
// tells the languages apart, so a swapped pair would compile and show the wrong language. Literals
// with no comma between them form one text, as in the Russian one here; a stray comma would start
// the next language too early. This message asks the user to unlock the keyring, while
// noKeyringService asks to start one.
inline constexpr Tr4 restoreFailed{
    "Could not read the saved sign-in. Check that the system keyring is unlocked, then try again.",
    "Не удалось прочитать сохранённый вход. Убедитесь, что системное хранилище ключей разблокировано, и "
    "повторите попытку.",
    "无法读取已保存的登录信息。请确认系统密钥环已解锁，然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ. تأكّد من أن حلقة مفاتيح النظام غير مقفلة، ثم أعد المحاولة.",
};
// The restore failed because no keyring service runs at all.
inline constexpr Tr4 noKeyringService{
    "Could not read the saved sign-in: no system keyring service is running. Start the desktop's keyring (GNOME "
    "Keyring or KWallet), then try again.",
    "Не удалось прочитать сохранённый вход: служба системного хранилища ключей не запущена. Запустите хранилище "
    "ключей рабочего стола (GNOME Keyring или KWallet) и повторите попытку.",
    "无法读取已保存的登录信息：系统密钥环服务未运行。请启动桌面的密钥环（GNOME Keyring 或 KWallet），然后重试。",
    "تعذّرت قراءة تسجيل الدخول المحفوظ: لا تعمل أي خدمة لحلقة مفاتيح النظام. شغّل حلقة مفاتيح سطح المكتب (GNOME "
    "Keyring أو KWallet)، ثم أعد المحاولة.",
};
// A sign-in that kept its session though the settings could not be written; %1 is the settings file (isolated).
inline constexpr Tr4 signedInSettingsNotSaved{
    "Signed in, but the settings cannot be saved: %1 is not a file that can be written.",
    "Вход выполнен, но настройки не сохраняются: %1 — не файл, доступный для записи.",
    "已登录，但无法保存设置：%1 不是可写入的文件。",
    "تم تسجيل الدخول، لكن تعذّر حفظ الإعدادات: %1 ليس ملفًا قابلًا للكتابة.",
};
// The plain label, with no time in it. While a countdown runs, the text comes from retryInText,
// which has a row of its own.
inline constexpr Tr4 retry{"Retry", "Повторить", "重试", "إعادة المحاولة"};
// SignInTexts has no property for this row, so QML cannot read it by name from the singleton; C++
// code has to take the row and pass the text on. The same holds for the next three rows.
inline constexpr Tr4 getCode{"Get code", "Получить код", "获取验证码", "احصل على الرمز"};
// Takes no time. During the cool-down the wording comes from retryInText or resendAvailableInText
// instead.
inline constexpr Tr4 sendCodeAgain{"Send code again", "Отправить код ещё раз", "重新发送验证码", "أرسل الرمز مرة أخرى"};
// Does not name the address, so there is no marker to fill and the text can be shown as it is.
inline constexpr Tr4 codeSentToEmail{"Code sent to email", "Код отправлен на почту", "验证码已发送到邮箱",
                                     "تم إرسال الرمز إلى البريد الإلكتروني"};
// Covers a sending that failed, and so invites another try at once. A request refused because of
// the cool-down needs resendAvailableInText, which tells how long to wait.
inline constexpr Tr4 couldNotSendCode{"Could not send the code. Try again.",
                                      "Не удалось отправить код. Попробуйте ещё раз.", "无法发送验证码，请重试。",
                                      "تعذّر إرسال الرمز. حاول مرة أخرى."};

// The sign-in screen.
inline constexpr Tr4 tagline{
    "Sign in your way and connect in a minute.", "Войдите удобным способом и подключитесь за минуту.",
    "选择适合你的方式登录，一分钟即可连接。", "سجّل الدخول بالطريقة التي تناسبك واتصل خلال دقيقة."};
// A short claim without a full stop, like oneMinuteSetup; tagline is a whole sentence and has one.
inline constexpr Tr4 privateAccess{"Private access", "Приватный доступ", "私密访问", "وصول خاص"};
// The minute is promised in tagline too, in all four languages, so the two rows have to change
// together.
inline constexpr Tr4 oneMinuteSetup{"One-minute setup", "Настройка за минуту", "一分钟完成设置", "إعداد في دقيقة"};
// An action, which Russian words as a verb, "Войти". The card titles use the noun "Вход" there, so
// this row cannot stand in for a heading.
inline constexpr Tr4 signIn{"Sign in", "Войти", "登录", "تسجيل الدخول"};
// The counterpart of signIn for a new user. Several rows below come in such pairs, one for signing
// in and one for registering, and the names tell them apart by Login and Register or by SignIn and
// Register.
inline constexpr Tr4 createAccount{"Create account", "Создать аккаунт", "创建账户", "إنشاء حساب"};
// A word that stands alone between two groups of choices, so it is lower case where the script has
// case and is not built into a sentence.
inline constexpr Tr4 orDivider{"or", "или", "或", "أو"};
// The method chips' short labels; the fields below have their own rows (Arabic "Email" reads longer there).
inline constexpr Tr4 chipEmail{"Email", "Почта", "邮箱", "البريد"};
// Has the same four texts as passwordField but is a row of its own, so the chip can be shortened
// without changing the label of the input field.
inline constexpr Tr4 chipPassword{"Password", "Пароль", "密码", "كلمة المرور"};
// Short for the backup key that seedLoginCardTitle and seedRegisterCardTitle name in full.
inline constexpr Tr4 chipKey{"Key", "Ключ", "密钥", "المفتاح"};
// This method has one title and one text, with no Login and Register pair as the password and
// backup key cards have.
inline constexpr Tr4 emailCardTitle{"Sign in by code", "Вход по коду", "验证码登录", "الدخول برمز"};
// Says that no password is needed. This agrees with emailCodeRequest, which sends an address and a
// code and leaves the password unset.
inline constexpr Tr4 emailCardText{"Get a one-time code by email and sign in without a password.",
                                   "Получите одноразовый код на почту и войдите без пароля.",
                                   "通过邮箱获取一次性验证码，无需密码即可登录。",
                                   "احصل على رمز لمرة واحدة عبر البريد الإلكتروني وسجّل الدخول دون كلمة مرور."};
// Names only what is needed to sign in. The register title adds the optional email, so the two are
// not interchangeable.
inline constexpr Tr4 passwordLoginCardTitle{"Username and password", "Логин и пароль", "用户名和密码",
                                            "اسم المستخدم وكلمة المرور"};
// Mentions a linked email because the address can be typed in place of the username, as
// usernameOrEmailField says.
inline constexpr Tr4 passwordLoginCardText{"Use this if you already created a login or linked email.",
                                           "Подходит, если вы уже создали логин или привязали почту.",
                                           "如果你已创建用户名或绑定了邮箱，请使用此方式。",
                                           "استخدم هذه الطريقة إذا كنت قد أنشأت اسم مستخدم أو ربطت بريدًا إلكترونيًا."};
// English says "Login" here and "Username" in the sign-in title, while Chinese and Arabic use one
// word for both. A change of the English term therefore does not call for a change in those two.
inline constexpr Tr4 passwordRegisterCardTitle{"Login, password and optional email", "Логин, пароль и почта",
                                               "用户名、密码和可选邮箱", "اسم المستخدم وكلمة المرور وبريد اختياري"};
// Gives the reason for adding an email, to restore access later. optionalEmailHelp repeats that
// promise next to the field, so keep the two in agreement.
inline constexpr Tr4 passwordRegisterCardText{
    "Create a login and password. You can add email now to restore access later.",
    "Придумайте логин и пароль. Можно сразу добавить почту, чтобы потом восстановить доступ.",
    "创建用户名和密码。现在添加邮箱，以后可用于恢复访问。",
    "أنشئ اسم مستخدم وكلمة مرور. يمكنك إضافة بريد إلكتروني الآن لاستعادة الوصول لاحقًا."};
// The user meets the same secret under two names: "backup key" in the card titles and "recovery
// phrase" in confirmPhraseSaved.
inline constexpr Tr4 seedLoginCardTitle{"Sign in with backup key", "Вход по резервному ключу", "使用备份密钥登录",
                                        "الدخول بمفتاح النسخ الاحتياطي"};
// Offers two ways in, pasted words or a file. The number 12 is written into each translation and
// again in seedRegisterCardText, so another phrase length means editing eight texts. The file
// import has its own texts, reached through bkImportTitle and bkImportText.
inline constexpr Tr4 seedLoginCardText{"Paste 12 words or import an encrypted file.",
                                       "Вставьте 12 слов или импортируйте зашифрованный файл.",
                                       "粘贴 12 个单词，或导入加密文件。", "الصق الكلمات الـ 12 أو استورد ملفًا مشفّرًا."};
// Without a verb, because at registration the key is something to keep and not yet something to
// sign in with.
inline constexpr Tr4 seedRegisterCardTitle{"Backup key", "Резервный ключ", "备份密钥", "مفتاح النسخ الاحتياطي"};
// Tells the user to save the words before going on; confirmPhraseSaved is the message that asks
// for the confirmation of it.
inline constexpr Tr4 seedRegisterCardText{
    "Save these 12 words. They help restore access if you lose the device.",
    "Сохраните эти 12 слов. Они помогут восстановить доступ, если вы потеряете устройство.",
    "请保存这 12 个单词。设备丢失时，可用它们恢复访问。",
    "احفظ هذه الكلمات الـ 12، فهي تساعدك على استعادة الوصول إذا فقدت جهازك."};
// The label for an address that is required. Where the address may be left out, optionalEmailField
// says so in the label itself.
inline constexpr Tr4 emailField{"Email", "Почта", "邮箱", "البريد الإلكتروني"};
// Labels the one-time code of the sign-in by code. The code that proves an address given at
// registration has the label emailConfirmationCodeField.
inline constexpr Tr4 emailCodeField{"Email code", "Код из письма", "邮箱验证码", "رمز البريد الإلكتروني"};
// One field takes either kind of name, so the label has to mention both. loginPasswordRequest
// matches this: it has a single login part and sets no email.
inline constexpr Tr4 usernameOrEmailField{"Username or email", "Логин или почта", "用户名或邮箱",
                                          "اسم المستخدم أو البريد الإلكتروني"};
// The label of the first password entry; confirmPasswordField labels the second one.
inline constexpr Tr4 passwordField{"Password", "Пароль", "密码", "كلمة المرور"};
// Only the username, without the email of usernameOrEmailField, since at registration the address
// has a field of its own.
inline constexpr Tr4 usernameField{"Username", "Логин", "用户名", "اسم المستخدم"};
// Asks for the same password a second time. When the two entries differ, the message is
// passwordsDoNotMatch.
inline constexpr Tr4 confirmPasswordField{"Confirm password", "Повторите пароль", "确认密码", "تأكيد كلمة المرور"};
// The remark in brackets is part of each translation and not added in code, so Chinese can use its
// own full-width brackets.
inline constexpr Tr4 optionalEmailField{"Email (optional)", "Почта (необязательно)", "邮箱（可选）",
                                        "البريد الإلكتروني (اختياري)"};
// Tells why an address is useful. What happens to an address once it is entered is said in
// optionalEmailNote.
inline constexpr Tr4 optionalEmailHelp{"Email helps restore access and receive important notices.",
                                       "Почта поможет восстановить доступ и получать важные уведомления.",
                                       "邮箱可帮助你恢复访问并接收重要通知。",
                                       "يساعدك البريد الإلكتروني على استعادة الوصول وتلقي الإشعارات المهمة."};
// Promises an order to the user: the address is checked with a code first, and the account is
// created after that. A registration flow that changes this order has to change all four texts as
// well.
inline constexpr Tr4 optionalEmailNote{
    "Email is optional, but if you enter it we will verify it with a code before creating the account.",
    "Почта необязательна, но если вы её укажете, мы подтвердим её кодом перед созданием аккаунта.",
    "邮箱为选填项；如果填写，我们会在创建账户前通过验证码进行验证。",
    "البريد الإلكتروني اختياري، لكن إذا أدخلته فسنتحقق منه برمز قبل إنشاء الحساب."};
// Goes with the check that optionalEmailNote announces, so it speaks of confirming an address and
// not of signing in.
inline constexpr Tr4 emailConfirmationCodeField{"Email confirmation code", "Код подтверждения из письма", "邮箱确认码",
                                                "رمز تأكيد البريد الإلكتروني"};
// A reference to the shared row and not a copy, so a new wording in shared_texts shows here too.
// It lets the getters of SignInTexts use the sign_in_texts name like the rest.
inline constexpr const Tr4 &language = shared_texts::language;
// Bound to the shared row in the same way, so a change made for this screen alone would need a
// separate row here.
inline constexpr const Tr4 &systemLanguage = shared_texts::systemLanguage;
// Messages of the form.
inline constexpr Tr4 passwordsDoNotMatch{"Passwords do not match", "Пароли не совпадают", "两次输入的密码不一致",
                                         "كلمتا المرور غير متطابقتين"};
// Asks for a confirmation and does not report a failure. Like passwordsDoNotMatch and actionFailed
// it has no property in SignInTexts, so it reaches the screen through C++.
inline constexpr Tr4 confirmPhraseSaved{"Confirm that you saved the recovery phrase",
                                        "Подтвердите, что сохранили фразу восстановления", "请确认你已保存恢复短语",
                                        "أكّد أنك حفظت عبارة الاسترداد"};
// Names no cause and no method, so it fits any step. Where the provider is known, telegramFailed,
// appleFailed or googleFailed tells the user more.
inline constexpr Tr4 actionFailed{"Could not complete the action. Try again.",
                                  "Не удалось выполнить действие. Попробуйте ещё раз.", "无法完成操作，请重试。",
                                  "تعذّر إتمام الإجراء. حاول مرة أخرى."};
// Sign-in with buttons.
inline constexpr Tr4 telegramSignIn{"Sign in with Telegram", "Войти через Telegram", "使用 Telegram 登录",
                                    "تسجيل الدخول عبر Telegram"};
// The button; the Telegram sheet's heading of the same English is an instruction (telegram_texts::tgHeadingRegister).
inline constexpr Tr4 telegramRegister{"Create account with Telegram", "Создать аккаунт через Telegram",
                                      "使用 Telegram 创建账户", "إنشاء حساب عبر Telegram"};
// A second line for the Telegram button. It speaks of a start and not of signing in or
// registering, so one row serves both.
inline constexpr Tr4 telegramSubtitle{"Fastest start, no password to remember", "Самый быстрый старт, без пароля",
                                      "最快上手，无需记住密码", "أسرع بداية، دون كلمة مرور تحفظها"};
// The provider's name is kept in Latin letters in all four languages; only the words around it are
// translated.
inline constexpr Tr4 appleSignIn{"Sign in with Apple", "Войти через Apple", "通过 Apple 登录",
                                 "تسجيل الدخول عبر Apple"};
// The register counterpart of appleSignIn. Both are stored as whole sentences and not put together
// from a verb and a name, as the word order differs between the languages.
inline constexpr Tr4 appleRegister{"Create account with Apple", "Создать аккаунт через Apple", "通过 Apple 创建账户",
                                   "إنشاء حساب عبر Apple"};
// Shared by both Apple buttons, so only the main label changes between signing in and registering.
// "Apple ID" is left untranslated.
inline constexpr Tr4 appleSubtitle{"Secure Apple ID sign-in", "Безопасный вход с Apple ID", "安全的 Apple ID 登录",
                                   "تسجيل دخول آمن باستخدام Apple ID"};
// Google has the same set of rows as Apple: two button labels, a subtitle and a failure message.
// Keep the sets alike when a provider is added.
inline constexpr Tr4 googleSignIn{"Sign in with Google", "Войти через Google", "使用 Google 登录",
                                  "تسجيل الدخول عبر Google"};
// Differs from googleSignIn in the action only, so a screen has to choose between the two by its
// mode.
inline constexpr Tr4 googleRegister{"Create account with Google", "Создать аккаунт через Google",
                                    "使用 Google 创建账户", "إنشاء حساب عبر Google"};
// Speaks of a Google account, where the Apple row uses the name "Apple ID"; the two subtitles are
// therefore not one text with the name exchanged.
inline constexpr Tr4 googleSubtitle{"Secure Google account sign-in", "Безопасный вход с аккаунтом Google",
                                    "安全的 Google 账户登录", "تسجيل دخول آمن بحساب Google"};
// The three provider failures have no property in SignInTexts, unlike the button labels above,
// which QML reads directly. C++ code picks the row that fits the provider.
inline constexpr Tr4 telegramFailed{
    "Could not sign in with Telegram. Try again.", "Не удалось войти через Telegram. Попробуйте ещё раз.",
    "无法通过 Telegram 登录，请重试。", "تعذّر تسجيل الدخول عبر Telegram. حاول مرة أخرى."};
// Asks to try again and gives no cause, so any detail known about the failure has to be shown in
// another way.
inline constexpr Tr4 appleFailed{"Could not sign in with Apple. Try again.",
                                 "Не удалось войти через Apple. Попробуйте ещё раз.", "无法通过 Apple 登录，请重试。",
                                 "تعذّر تسجيل الدخول عبر Apple. حاول مرة أخرى."};
// Has the same form as the Telegram and Apple messages, so that a failure reads alike whichever
// button was used.
inline constexpr Tr4 googleFailed{"Could not sign in with Google. Try again.",
                                  "Не удалось войти через Google. Попробуйте ещё раз.",
                                  "无法通过 Google 登录，请重试。", "تعذّر تسجيل الدخول عبر Google. حاول مرة أخرى."};
// The hand-off after a sign-in.
inline constexpr Tr4 preparingConnection{"Preparing protected connection...", "Готовим защищённое подключение...",
                                         "正在准备受保护的连接…", "جارٍ تجهيز الاتصال المحمي..."};
} // namespace sign_in_texts

// 119 -> "1:59", 65 -> "1:05", 5 -> "0:05".
QString formatMinutesSeconds(int seconds);
// The code button during the cool-down: "Retry in 1:59" (Chinese puts the time first).
QString retryInText(const AppLocalizations &l, int seconds);
// The refusal of a code request during the cool-down.
QString resendAvailableInText(const AppLocalizations &l, int seconds);

// Gives QML read-only texts; it stores no string and no language. A property has a READ getter and
// no WRITE, and the shared NOTIFY signal makes its bindings run the getter again after a language
// change. To add a text, add its row, its Q_PROPERTY and its getter. If NOTIFY were left out, a
// binding would keep the old language until something else updated it. As a QML singleton it is
// created by the engine, once per engine, so C++ code should not count on one object for the whole
// process.
class SignInTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString restoreFailed READ restoreFailed NOTIFY languageChanged)
    Q_PROPERTY(QString noKeyringService READ noKeyringService NOTIFY languageChanged)
    Q_PROPERTY(QString retry READ retry NOTIFY languageChanged)
    Q_PROPERTY(QString tagline READ tagline NOTIFY languageChanged)
    Q_PROPERTY(QString privateAccess READ privateAccess NOTIFY languageChanged)
    Q_PROPERTY(QString oneMinuteSetup READ oneMinuteSetup NOTIFY languageChanged)
    Q_PROPERTY(QString signIn READ signIn NOTIFY languageChanged)
    Q_PROPERTY(QString createAccount READ createAccount NOTIFY languageChanged)
    Q_PROPERTY(QString orDivider READ orDivider NOTIFY languageChanged)
    Q_PROPERTY(QString chipEmail READ chipEmail NOTIFY languageChanged)
    Q_PROPERTY(QString chipPassword READ chipPassword NOTIFY languageChanged)
    Q_PROPERTY(QString chipKey READ chipKey NOTIFY languageChanged)
    Q_PROPERTY(QString emailCardTitle READ emailCardTitle NOTIFY languageChanged)
    Q_PROPERTY(QString emailCardText READ emailCardText NOTIFY languageChanged)
    Q_PROPERTY(QString passwordLoginCardTitle READ passwordLoginCardTitle NOTIFY languageChanged)
    Q_PROPERTY(QString passwordLoginCardText READ passwordLoginCardText NOTIFY languageChanged)
    Q_PROPERTY(QString passwordRegisterCardTitle READ passwordRegisterCardTitle NOTIFY languageChanged)
    Q_PROPERTY(QString passwordRegisterCardText READ passwordRegisterCardText NOTIFY languageChanged)
    Q_PROPERTY(QString seedLoginCardTitle READ seedLoginCardTitle NOTIFY languageChanged)
    Q_PROPERTY(QString seedLoginCardText READ seedLoginCardText NOTIFY languageChanged)
    Q_PROPERTY(QString seedRegisterCardTitle READ seedRegisterCardTitle NOTIFY languageChanged)
    Q_PROPERTY(QString seedRegisterCardText READ seedRegisterCardText NOTIFY languageChanged)
    Q_PROPERTY(QString emailField READ emailField NOTIFY languageChanged)
    Q_PROPERTY(QString emailCodeField READ emailCodeField NOTIFY languageChanged)
    Q_PROPERTY(QString usernameOrEmailField READ usernameOrEmailField NOTIFY languageChanged)
    Q_PROPERTY(QString passwordField READ passwordField NOTIFY languageChanged)
    Q_PROPERTY(QString usernameField READ usernameField NOTIFY languageChanged)
    Q_PROPERTY(QString confirmPasswordField READ confirmPasswordField NOTIFY languageChanged)
    Q_PROPERTY(QString optionalEmailField READ optionalEmailField NOTIFY languageChanged)
    Q_PROPERTY(QString optionalEmailHelp READ optionalEmailHelp NOTIFY languageChanged)
    Q_PROPERTY(QString optionalEmailNote READ optionalEmailNote NOTIFY languageChanged)
    Q_PROPERTY(QString emailConfirmationCodeField READ emailConfirmationCodeField NOTIFY languageChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString systemLanguage READ systemLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString telegramSignIn READ telegramSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString telegramRegister READ telegramRegister NOTIFY languageChanged)
    Q_PROPERTY(QString telegramSubtitle READ telegramSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString appleSignIn READ appleSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString appleRegister READ appleRegister NOTIFY languageChanged)
    Q_PROPERTY(QString appleSubtitle READ appleSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString googleSignIn READ googleSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString googleRegister READ googleRegister NOTIFY languageChanged)
    Q_PROPERTY(QString googleSubtitle READ googleSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString preparingConnection READ preparingConnection NOTIFY languageChanged)
    // The header title: "Тавин VPN" in Russian, "Tavin VPN" otherwise.
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    Q_PROPERTY(QString versionNotSupported READ versionNotSupported NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(QString chosenLanguage READ chosenLanguage NOTIFY languageChanged)
    // The sign-in flows' texts (telegram/, device_limit/ and recovery/*_texts.h).
    Q_PROPERTY(QString tgTitleSignIn READ tgTitleSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString tgTitleRegister READ tgTitleRegister NOTIFY languageChanged)
    Q_PROPERTY(QString tgHeadingSignIn READ tgHeadingSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString tgHeadingRegister READ tgHeadingRegister NOTIFY languageChanged)
    Q_PROPERTY(QString tgInstruction READ tgInstruction NOTIFY languageChanged)
    Q_PROPERTY(QString tgBot READ tgBot NOTIFY languageChanged)
    Q_PROPERTY(QString tgExpires READ tgExpires NOTIFY languageChanged)
    Q_PROPERTY(QString tgConfirmedRow READ tgConfirmedRow NOTIFY languageChanged)
    Q_PROPERTY(QString tgOpenSignIn READ tgOpenSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString tgOpenRegister READ tgOpenRegister NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyHeading READ tgProxyHeading NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyExplain READ tgProxyExplain NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyStep1 READ tgProxyStep1 NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyStep2 READ tgProxyStep2 NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyStep3 READ tgProxyStep3 NOTIFY languageChanged)
    Q_PROPERTY(QString tgProxyButton READ tgProxyButton NOTIFY languageChanged)
    Q_PROPERTY(QString tgCheckStatus READ tgCheckStatus NOTIFY languageChanged)
    Q_PROPERTY(QString tgNewRequest READ tgNewRequest NOTIFY languageChanged)
    Q_PROPERTY(QString tgHowItWorks READ tgHowItWorks NOTIFY languageChanged)
    Q_PROPERTY(QString tgStep1 READ tgStep1 NOTIFY languageChanged)
    Q_PROPERTY(QString tgStep2 READ tgStep2 NOTIFY languageChanged)
    Q_PROPERTY(QString tgStep3 READ tgStep3 NOTIFY languageChanged)
    Q_PROPERTY(QString tgStep4 READ tgStep4 NOTIFY languageChanged)
    Q_PROPERTY(QString tgCloseSignIn READ tgCloseSignIn NOTIFY languageChanged)
    Q_PROPERTY(QString tgCloseRegister READ tgCloseRegister NOTIFY languageChanged)
    Q_PROPERTY(QString back READ back NOTIFY languageChanged)
    Q_PROPERTY(QString dlTitle READ dlTitle NOTIFY languageChanged)
    Q_PROPERTY(QString dlCancel READ dlCancel NOTIFY languageChanged)
    Q_PROPERTY(QString dlConfirm READ dlConfirm NOTIFY languageChanged)
    Q_PROPERTY(QString rpSaveHeading READ rpSaveHeading NOTIFY languageChanged)
    Q_PROPERTY(QString rpCopy READ rpCopy NOTIFY languageChanged)
    Q_PROPERTY(QString rpNewPhrase READ rpNewPhrase NOTIFY languageChanged)
    Q_PROPERTY(QString rpExport READ rpExport NOTIFY languageChanged)
    Q_PROPERTY(QString rpSavedPath READ rpSavedPath NOTIFY languageChanged)
    Q_PROPERTY(QString rpSavedCheckbox READ rpSavedCheckbox NOTIFY languageChanged)
    Q_PROPERTY(QString rpEnterHeading READ rpEnterHeading NOTIFY languageChanged)
    Q_PROPERTY(QString rpImport READ rpImport NOTIFY languageChanged)
    Q_PROPERTY(QString rpPaste READ rpPaste NOTIFY languageChanged)
    Q_PROPERTY(QString rpPasteHint READ rpPasteHint NOTIFY languageChanged)
    Q_PROPERTY(QString rpWordPlaceholder READ rpWordPlaceholder NOTIFY languageChanged)
    Q_PROPERTY(QString rpWordCell READ rpWordCell NOTIFY languageChanged)
    Q_PROPERTY(QString bkImportTitle READ bkImportTitle NOTIFY languageChanged)
    Q_PROPERTY(QString bkExportTitle READ bkExportTitle NOTIFY languageChanged)
    Q_PROPERTY(QString bkImportText READ bkImportText NOTIFY languageChanged)
    Q_PROPERTY(QString bkExportText READ bkExportText NOTIFY languageChanged)
    Q_PROPERTY(QString bkPasswordLabel READ bkPasswordLabel NOTIFY languageChanged)
    Q_PROPERTY(QString bkOpenFile READ bkOpenFile NOTIFY languageChanged)
    Q_PROPERTY(QString bkChooseFile READ bkChooseFile NOTIFY languageChanged)
    Q_PROPERTY(QString bkCancel READ bkCancel NOTIFY languageChanged)

public:
    // The default argument is needed: the QML engine creates a singleton type through its default
    // constructor when the type has no create() function. The body makes the connection that keeps
    // the texts up to date.
    explicit SignInTexts(QObject *parent = nullptr);

    // The namespace has to be written out, because inside the class the plain name means the
    // getter itself. current() is called anew at each read, so a read after languageChanged gets
    // the new language. The getters below work in the same way.
    QString restoreFailed() const { return sign_in_texts::restoreFailed.current(); }
    QString noKeyringService() const { return sign_in_texts::noKeyringService.current(); }
    // Returns the plain label only. A label with a countdown has no property, because it depends
    // on the seconds left and has to be built by retryInText.
    QString retry() const { return sign_in_texts::retry.current(); }
    QString tagline() const { return sign_in_texts::tagline.current(); }
    QString privateAccess() const { return sign_in_texts::privateAccess.current(); }
    QString oneMinuteSetup() const { return sign_in_texts::oneMinuteSetup.current(); }
    QString signIn() const { return sign_in_texts::signIn.current(); }
    QString createAccount() const { return sign_in_texts::createAccount.current(); }
    QString orDivider() const { return sign_in_texts::orDivider.current(); }
    QString chipEmail() const { return sign_in_texts::chipEmail.current(); }
    QString chipPassword() const { return sign_in_texts::chipPassword.current(); }
    QString chipKey() const { return sign_in_texts::chipKey.current(); }
    QString emailCardTitle() const { return sign_in_texts::emailCardTitle.current(); }
    QString emailCardText() const { return sign_in_texts::emailCardText.current(); }
    QString passwordLoginCardTitle() const { return sign_in_texts::passwordLoginCardTitle.current(); }
    QString passwordLoginCardText() const { return sign_in_texts::passwordLoginCardText.current(); }
    QString passwordRegisterCardTitle() const { return sign_in_texts::passwordRegisterCardTitle.current(); }
    QString passwordRegisterCardText() const { return sign_in_texts::passwordRegisterCardText.current(); }
    QString seedLoginCardTitle() const { return sign_in_texts::seedLoginCardTitle.current(); }
    QString seedLoginCardText() const { return sign_in_texts::seedLoginCardText.current(); }
    QString seedRegisterCardTitle() const { return sign_in_texts::seedRegisterCardTitle.current(); }
    QString seedRegisterCardText() const { return sign_in_texts::seedRegisterCardText.current(); }
    QString emailField() const { return sign_in_texts::emailField.current(); }
    QString emailCodeField() const { return sign_in_texts::emailCodeField.current(); }
    QString usernameOrEmailField() const { return sign_in_texts::usernameOrEmailField.current(); }
    QString passwordField() const { return sign_in_texts::passwordField.current(); }
    QString usernameField() const { return sign_in_texts::usernameField.current(); }
    QString confirmPasswordField() const { return sign_in_texts::confirmPasswordField.current(); }
    QString optionalEmailField() const { return sign_in_texts::optionalEmailField.current(); }
    QString optionalEmailHelp() const { return sign_in_texts::optionalEmailHelp.current(); }
    QString optionalEmailNote() const { return sign_in_texts::optionalEmailNote.current(); }
    QString emailConfirmationCodeField() const { return sign_in_texts::emailConfirmationCodeField.current(); }
    // The caption of the language choice, taken from the shared row. The code of the language in
    // use is languageCode, and the user's own choice is chosenLanguage.
    QString language() const { return sign_in_texts::language.current(); }
    // The caption for following the system, the case in which chosenLanguage is empty.
    QString systemLanguage() const { return sign_in_texts::systemLanguage.current(); }
    // Both Telegram labels are always available; the object does not know whether the screen is
    // signing in or registering, so QML has to choose.
    QString telegramSignIn() const { return sign_in_texts::telegramSignIn.current(); }
    QString telegramRegister() const { return sign_in_texts::telegramRegister.current(); }
    QString telegramSubtitle() const { return sign_in_texts::telegramSubtitle.current(); }
    QString appleSignIn() const { return sign_in_texts::appleSignIn.current(); }
    QString appleRegister() const { return sign_in_texts::appleRegister.current(); }
    QString appleSubtitle() const { return sign_in_texts::appleSubtitle.current(); }
    QString googleSignIn() const { return sign_in_texts::googleSignIn.current(); }
    QString googleRegister() const { return sign_in_texts::googleRegister.current(); }
    QString googleSubtitle() const { return sign_in_texts::googleSubtitle.current(); }
    // Has no marker to fill and tells no progress, so it can stay on the screen unchanged for as
    // long as the step takes.
    QString preparingConnection() const { return sign_in_texts::preparingConnection.current(); }
    // The next getters are defined in the .cpp file, as they need settings headers that this
    // header does not include.
    QString title() const;
    // Kept outside the sign_in_texts rows, yet it follows the language like them and so shares
    // their signal.
    QString versionNotSupported() const;
    // True for Arabic, the one of the four languages written from right to left. It uses the same
    // signal as the texts, so layout and wording change on the same notification.
    bool rightToLeft() const;
    // The language selector's code: the chosen one, else the supported language in use.
    QString languageCode() const;
    // The chosen language code, empty when following the system.
    QString chosenLanguage() const;

    // From here on the rows come from the texts of the separate flows and not from sign_in_texts.
    // The prefix in the name stays in the property, which keeps names of different flows apart in
    // one object: tgTitleSignIn and rpSaveHeading could not clash with a plain title.
    QString tgTitleSignIn() const { return telegram_texts::tgTitleSignIn.current(); }
    QString tgTitleRegister() const { return telegram_texts::tgTitleRegister.current(); }
    QString tgHeadingSignIn() const { return telegram_texts::tgHeadingSignIn.current(); }
    // Must keep using its own row. telegramRegister has the same English text but is a button
    // label, and the translations need not agree.
    QString tgHeadingRegister() const { return telegram_texts::tgHeadingRegister.current(); }
    QString tgInstruction() const { return telegram_texts::tgInstruction.current(); }
    QString tgBot() const { return telegram_texts::tgBot.current(); }
    // The getter passes the row on as it is. If a row holds a marker such as %1, the caller has to
    // fill it, since no value is given to the getter.
    QString tgExpires() const { return telegram_texts::tgExpires.current(); }
    QString tgConfirmedRow() const { return telegram_texts::tgConfirmedRow.current(); }
    QString tgOpenSignIn() const { return telegram_texts::tgOpenSignIn.current(); }
    QString tgOpenRegister() const { return telegram_texts::tgOpenRegister.current(); }
    QString tgProxyHeading() const { return telegram_texts::tgProxyHeading.current(); }
    QString tgProxyExplain() const { return telegram_texts::tgProxyExplain.current(); }
    // Each step is a property of its own and not an item of a list, so a further step needs a new
    // row, a property and a getter.
    QString tgProxyStep1() const { return telegram_texts::tgProxyStep1.current(); }
    QString tgProxyStep2() const { return telegram_texts::tgProxyStep2.current(); }
    QString tgProxyStep3() const { return telegram_texts::tgProxyStep3.current(); }
    QString tgProxyButton() const { return telegram_texts::tgProxyButton.current(); }
    QString tgCheckStatus() const { return telegram_texts::tgCheckStatus.current(); }
    QString tgNewRequest() const { return telegram_texts::tgNewRequest.current(); }
    QString tgHowItWorks() const { return telegram_texts::tgHowItWorks.current(); }
    // These four steps are separate from the three tgProxyStep texts, so the numbers at the end of
    // the names restart and the prefix decides which set is meant.
    QString tgStep1() const { return telegram_texts::tgStep1.current(); }
    QString tgStep2() const { return telegram_texts::tgStep2.current(); }
    QString tgStep3() const { return telegram_texts::tgStep3.current(); }
    QString tgStep4() const { return telegram_texts::tgStep4.current(); }
    // Closing has one text for signing in and one for registering, as the title, heading and open
    // button do; a screen should take all of them from the same side.
    QString tgCloseSignIn() const { return telegram_texts::tgCloseSignIn.current(); }
    QString tgCloseRegister() const { return telegram_texts::tgCloseRegister.current(); }
    // Has no prefix although its row lies in telegram_texts, so a change made there reaches each
    // screen that binds to back.
    QString back() const { return telegram_texts::back.current(); }
    // The device limit texts have three properties here, and dlCancel is also what bkCancel
    // returns.
    QString dlTitle() const { return device_limit_texts::dlTitle.current(); }
    QString dlCancel() const { return device_limit_texts::dlCancel.current(); }
    QString dlConfirm() const { return device_limit_texts::dlConfirm.current(); }
    // The recovery texts are split by prefix, rp and bk, but both kinds live in recovery_texts.
    QString rpSaveHeading() const { return recovery_texts::rpSaveHeading.current(); }
    QString rpCopy() const { return recovery_texts::rpCopy.current(); }
    QString rpNewPhrase() const { return recovery_texts::rpNewPhrase.current(); }
    QString rpExport() const { return recovery_texts::rpExport.current(); }
    // Holds only the wording; this object knows no path, so the place of the saved file has to
    // come from elsewhere.
    QString rpSavedPath() const { return recovery_texts::rpSavedPath.current(); }
    QString rpSavedCheckbox() const { return recovery_texts::rpSavedCheckbox.current(); }
    QString rpEnterHeading() const { return recovery_texts::rpEnterHeading.current(); }
    QString rpImport() const { return recovery_texts::rpImport.current(); }
    QString rpPaste() const { return recovery_texts::rpPaste.current(); }
    QString rpPasteHint() const { return recovery_texts::rpPasteHint.current(); }
    QString rpWordPlaceholder() const { return recovery_texts::rpWordPlaceholder.current(); }
    QString rpWordCell() const { return recovery_texts::rpWordCell.current(); }
    // Import and export have a title and a text each, while bkPasswordLabel has no such split and
    // serves as one label.
    QString bkImportTitle() const { return recovery_texts::bkImportTitle.current(); }
    QString bkExportTitle() const { return recovery_texts::bkExportTitle.current(); }
    QString bkImportText() const { return recovery_texts::bkImportText.current(); }
    QString bkExportText() const { return recovery_texts::bkExportText.current(); }
    QString bkPasswordLabel() const { return recovery_texts::bkPasswordLabel.current(); }
    QString bkOpenFile() const { return recovery_texts::bkOpenFile.current(); }
    QString bkChooseFile() const { return recovery_texts::bkChooseFile.current(); }
    // Returns the dlCancel row of device_limit_texts, the one bk getter that does not read
    // recovery_texts. A new wording for dlCancel therefore changes this button too; to let them
    // differ, add a separate row and return it here.
    QString bkCancel() const { return device_limit_texts::dlCancel.current(); }

signals:
    // Carries no value: it only says that the getters may now give other results. One signal
    // serves all properties, because a language change touches them together. It is raised through
    // the connection made in the constructor, so there is no emit statement to look for in the
    // .cpp file.
    void languageChanged();
};

} // namespace tavin
