/*
 * Keeps the wording in four languages and offers it to C++ and QML. Each row holds its strings in
 * the order English, Russian, Chinese, Arabic; some names are references to rows of the sign-in,
 * recovery or shared tables, so that wording is kept in one place. C++ code uses the rows
 * directly, while QML reads them through the SecurityTexts singleton, whose getters look up the
 * current language on each call. A change of locale raises languageChanged, the notify signal of
 * all its properties, and bindings then read the new strings. Sentences with an address come from
 * the three functions after the namespace.
 */
#pragma once

// Texts of the account security section and the re-authentication sheet.

#include "accounts/recovery/recovery_texts.h"
#include "accounts/sign_in/sign_in_texts.h"

#include "settings/shared_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace security_texts {
// The section.
inline constexpr Tr4 sectionTitle{"Account security", "Безопасность аккаунта", "账户安全", "أمان الحساب"};
// The 10 minutes are plain text here; the limit itself is in AccountSecurityState::isFresh.
// Changing it there means changing all four strings here and in confirmedForTenMinutes.
inline constexpr Tr4 statusFresh{
    "Sign-in confirmed. You can change account details for 10 minutes.",
    "Вход подтверждён. В течение 10 минут можно менять данные аккаунта.",
    "登录已确认。10 分钟内可以更改 Telegram、邮箱、用户名和密码。",
    "تم تأكيد تسجيل الدخول. يمكنك خلال 10 دقائق تغيير Telegram والبريد الإلكتروني واسم المستخدم "
    "وكلمة المرور."};
// The counterpart of statusFresh for when no fresh confirmation exists. It names no time span, so
// it does not depend on the limit.
inline constexpr Tr4 statusStale{
    "For important changes, we ask you to confirm sign-in again. This protects your account.",
    "Для важных изменений мы попросим подтвердить вход ещё раз. Это защищает ваш аккаунт.",
    "进行重要更改前，我们会请你再次确认登录。这能保护你的账户。",
    "للتغييرات المهمة نطلب منك تأكيد تسجيل الدخول مرة أخرى. هذا يحمي حسابك."};
// The name is the same in all four languages, yet it is a row so that its getter works like the
// others.
inline constexpr Tr4 telegramTitle{"Telegram", "Telegram", "Telegram", "Telegram"};
// Describes a lasting state; the message that linking has just succeeded is telegramLinked further
// down.
inline constexpr Tr4 telegramLinkedSubtitle{"Telegram is linked to this account.",
                                            "Telegram привязан к этому аккаунту.", "Telegram 已关联到此账户。",
                                            "Telegram مرتبط بهذا الحساب."};
// The counterpart of telegramLinkedSubtitle: it says what linking would be good for.
inline constexpr Tr4 telegramUnlinkedSubtitle{
    "Used for Telegram sign-in and Telegram Stars payments.", "Нужен для входа через Telegram и оплаты Telegram Stars.",
    "用于 Telegram 登录和 Telegram Stars 付款。", "يُستخدم لتسجيل الدخول عبر Telegram والدفع بـ Telegram Stars."};
// Names a state, while linkButton names an action. The Russian forms show the difference, so the
// two must not be swapped or merged.
inline constexpr Tr4 linkedButton{"Linked", "Привязан", "已关联", "مرتبط"};
inline constexpr Tr4 linkButton{"Link", "Привязать", "关联", "ربط"};
// The accessible names of the buttons that say only "Link" and "Open" on screen.
inline constexpr const Tr4 &linkTelegramName = shared_texts::linkTelegram;
// A full phrase with its own row, whereas linkTelegramName above reuses a shared one.
inline constexpr Tr4 openAccountSecurityName{"Open account security", "Открыть безопасность аккаунта", "打开账户安全",
                                             "فتح أمان الحساب"};
// Tells what the address is for. Once the account has one, chooseReauthMethod also prefers it to
// the other ways of confirming.
inline constexpr Tr4 emailAddSubtitle{"Add a recovery email for notifications and account recovery.",
                                      "Добавьте почту для уведомлений и восстановления аккаунта.",
                                      "添加一个邮箱，用于接收通知和恢复账户。",
                                      "أضف بريدًا إلكترونيًا للإشعارات واستعادة الحساب."};
// The request to confirm; emailConfirmed is the message once that is done.
inline constexpr Tr4 confirmEmail{"Confirm email", "Подтвердить почту", "确认邮箱", "تأكيد البريد الإلكتروني"};
// The same row as emailField below. Rewording it in the sign-in texts changes both names here as
// well.
inline const Tr4 &emailTitle = sign_in_texts::emailField;
// For an account that already has a login and password; loginAddSubtitle is for one that has none.
inline constexpr Tr4 loginSetSubtitle{"Login and password sign-in is already set up.",
                                      "Вход по логину и паролю уже настроен.", "用户名和密码登录已设置。",
                                      "تسجيل الدخول باسم المستخدم وكلمة المرور مُعدّ بالفعل."};
inline constexpr Tr4 loginAddSubtitle{
    "Add a login and password as a backup sign-in method.", "Добавьте логин и пароль как запасной способ входа.",
    "添加用户名和密码作为备用登录方式。", "أضف اسم مستخدم وكلمة مرور كطريقة احتياطية لتسجيل الدخول."};
// Presupposes an existing login and password, while saveLoginPassword also fits setting them for
// the first time.
inline constexpr Tr4 updateLoginPassword{"Update login and password", "Обновить логин и пароль", "更新用户名和密码",
                                         "تحديث اسم المستخدم وكلمة المرور"};
inline constexpr Tr4 saveLoginPassword{"Save login and password", "Сохранить логин и пароль", "保存用户名和密码",
                                       "حفظ اسم المستخدم وكلمة المرور"};
// Its messages.
inline constexpr Tr4 confirmedForTenMinutes{"Sign-in confirmed. Account changes are available for 10 minutes.",
                                            "Вход подтверждён. Изменения аккаунта доступны 10 минут.",
                                            "登录已确认。10 分钟内可以更改账户。",
                                            "تم تأكيد تسجيل الدخول. تغييرات الحساب متاحة لمدة 10 دقائق."};
// Unlike couldNotConfirm, this one also tells the user what to do next. ReauthSheetState uses the
// shorter one.
inline constexpr Tr4 couldNotConfirmTryAgain{"Could not confirm sign-in. Authorize again and try once more.",
                                             "Не удалось подтвердить вход. Авторизуйтесь снова и повторите попытку.",
                                             "无法确认登录。请重新授权后再试一次。",
                                             "تعذّر تأكيد تسجيل الدخول. سجّل الدخول مجددًا وحاول مرة أخرى."};
// Names no action, so it fits a failure for which there is no more exact text.
inline constexpr Tr4 actionFailed{"Could not complete the action.", "Не удалось выполнить действие.", "无法完成操作。",
                                  "تعذّر إكمال الإجراء."};
// Has no place for an address and can be shown as it stands; codeSentToText is the form that names
// the address.
inline constexpr Tr4 codeSentToEmail{"Confirmation code was sent to email.", "Код подтверждения отправлен на почту.",
                                     "验证码已发送到邮箱。", "تم إرسال رمز التأكيد إلى البريد الإلكتروني."};
// Reports two things at once, so it is true only after the address has been confirmed, not when
// the code has just been sent.
inline constexpr Tr4 emailConfirmed{"Email was added and confirmed.", "Почта добавлена и подтверждена.",
                                    "邮箱已添加并确认。", "تمت إضافة البريد الإلكتروني وتأكيده."};
inline constexpr Tr4 loginSaved{"Username and password saved.", "Логин и пароль сохранены.", "用户名和密码已保存。",
                                "تم حفظ اسم المستخدم وكلمة المرور."};
// A text, not the flag of the same name in AccountSecurityState.
inline constexpr Tr4 telegramLinked{"Telegram is linked to the account.", "Telegram привязан к аккаунту.",
                                    "Telegram 已关联到账户。", "تم ربط Telegram بالحساب."};
// For linking that failed. A failed re-authentication through Telegram reports couldNotConfirm
// when the session gives no reason.
inline constexpr Tr4 couldNotLinkTelegram{"Could not link Telegram.", "Не удалось привязать Telegram.",
                                          "无法关联 Telegram。", "تعذّر ربط Telegram."};
// The re-authentication sheet.
inline constexpr Tr4 reauthTitle{"Confirm sign-in", "Подтвердите вход", "确认登录", "تأكيد تسجيل الدخول"};
// Mentions no method, so it holds for whichever one chooseReauthMethod returns; the notes below
// are specific to one.
inline constexpr Tr4 reauthSubtitle{
    "Confirm sign-in again to change account details.", "Подтвердите вход ещё раз, чтобы изменить данные аккаунта.",
    "请再次确认登录以更改账户信息。", "أكّد تسجيل الدخول مرة أخرى لتغيير بيانات الحساب."};
// The note for the password method. It asks for both values because
// reauthenticateWithLoginPassword takes the login as well.
inline constexpr Tr4 passwordNote{"Enter the username and password for this account.",
                                  "Введите логин и пароль этого аккаунта.", "请输入此账户的用户名和密码。",
                                  "أدخل اسم المستخدم وكلمة المرور لهذا الحساب."};
// The note for the Telegram method, which needs no input on this sheet: the confirmation takes
// place on the sheet pushed by openTelegram().
inline constexpr Tr4 telegramNote{"Confirm sign-in with Telegram to continue changing account details.",
                                  "Подтвердите вход через Telegram, чтобы продолжить изменение данных аккаунта.",
                                  "请通过 Telegram 确认登录，以继续更改账户信息。",
                                  "أكّد تسجيل الدخول عبر Telegram لمتابعة تغيير بيانات الحساب."};
// The note for the recovery phrase method. The phrase can be typed, pasted or imported from a
// backup.
inline constexpr Tr4 seedNote{"Enter the recovery phrase for this account.",
                              "Введите фразу восстановления этого аккаунта.", "请输入此账户的恢复短语。",
                              "أدخل عبارة الاسترداد لهذا الحساب."};
// The label of the input; the hint that goes with it is seedHint below, from the recovery texts.
inline constexpr Tr4 seedField{"Recovery phrase", "Фраза восстановления", "恢复短语", "عبارة الاسترداد"};
// For ReauthMethod::unavailable, where confirm() can only end with an error.
inline constexpr Tr4 unavailableNote{
    "Add Telegram, email, or login and password to confirm important changes.",
    "Добавьте Telegram, почту или логин и пароль, чтобы подтверждать важные изменения.",
    "此账户没有可用于重新验证的方式。请通过其他方式登录，并添加邮箱、Telegram 或用户名和密码。",
    "لا توجد في هذا الحساب طريقة لإعادة التحقق. سجّل الدخول بطريقة أخرى وأضف بريدًا إلكترونيًا أو "
    "Telegram أو اسم مستخدم وكلمة مرور."};
// A row of its own beside sendCodeAgain, which comes from the sign-in texts; changing one leaves
// the other as it is.
inline constexpr Tr4 sendAgain{"Send again", "Отправить снова", "重新发送", "إرسال مرة أخرى"};
// A progress text for a code request; ReauthSheetState::sendingCode is true while one runs.
inline constexpr Tr4 sending{"Sending", "Отправляем", "正在发送", "جارٍ الإرسال"};
// A progress text for the confirmation itself, during which ReauthSheetState::busy is true.
inline constexpr Tr4 checking{"Checking", "Проверяем", "正在验证", "جارٍ التحقق"};
inline constexpr Tr4 openTelegram{"Open Telegram", "Открыть Telegram", "打开 Telegram", "فتح Telegram"};
inline constexpr Tr4 continueButton{"Continue", "Продолжить", "继续", "متابعة"};
// The fallback when the session gives no reason. ReauthSheetState::confirm passes the row itself,
// so the shown error follows a language switch; the Telegram handler passes current(), a string
// fixed in the language of that moment.
inline constexpr Tr4 couldNotConfirm{"Could not confirm sign-in.", "Не удалось подтвердить вход.", "无法确认登录。",
                                     "تعذّر تأكيد تسجيل الدخول."};

// From here on the names are references, not copies: the wording is edited in the table that owns
// it, and the edit shows wherever that row is used. The local names let the QML properties stay
// the same if a row is renamed there.
inline const Tr4 &loginTitle = sign_in_texts::passwordLoginCardTitle;
inline const Tr4 &emailField = sign_in_texts::emailField;
inline const Tr4 &emailCodeField = sign_in_texts::emailCodeField;
inline const Tr4 &usernameField = sign_in_texts::usernameField;
inline const Tr4 &passwordField = sign_in_texts::passwordField;
inline const Tr4 &getCode = sign_in_texts::getCode;
inline const Tr4 &sendCodeAgain = sign_in_texts::sendCodeAgain;
// A subtitle of the sign-in page serves as the note of the Apple method here, so its wording has
// to suit both places. The same goes for googleNote.
inline const Tr4 &appleNote = sign_in_texts::appleSubtitle;
inline const Tr4 &googleNote = sign_in_texts::googleSubtitle;
inline const Tr4 &appleButton = sign_in_texts::appleSignIn;
inline const Tr4 &googleButton = sign_in_texts::googleSignIn;
// Three rows of the recovery texts, for the two ways of filling in the phrase without typing and
// for the hint.
inline const Tr4 &importFile = recovery_texts::rpImport;
inline const Tr4 &pastePhrase = recovery_texts::rpPaste;
inline const Tr4 &seedHint = recovery_texts::rpPasteHint;
// Shared with the rest of the application; rewording this row or the next affects more than the
// security pages.
inline constexpr const Tr4 &cancel = shared_texts::cancel;
inline constexpr const Tr4 &close = shared_texts::close;
} // namespace security_texts

// "Verified email: a@b.com".
QString verifiedEmailText(const AppLocalizations &l, const QString &email);
// The e-mail method's body before and after the code was sent.
QString sendingCodeToText(const AppLocalizations &l, const QString &email);
// The language is a parameter, so the sentence can be built for any language without the QML
// singleton.
QString codeSentToText(const AppLocalizations &l, const QString &email);

// Holds no text itself. A new text for QML needs three things: a row above, a property and a
// getter. Without the notify signal a binding would keep the old language after a switch.
class SecurityTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY languageChanged)
    Q_PROPERTY(QString statusFresh READ statusFresh NOTIFY languageChanged)
    Q_PROPERTY(QString statusStale READ statusStale NOTIFY languageChanged)
    Q_PROPERTY(QString telegramTitle READ telegramTitle NOTIFY languageChanged)
    Q_PROPERTY(QString telegramLinkedSubtitle READ telegramLinkedSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString telegramUnlinkedSubtitle READ telegramUnlinkedSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString linkedButton READ linkedButton NOTIFY languageChanged)
    Q_PROPERTY(QString linkButton READ linkButton NOTIFY languageChanged)
    Q_PROPERTY(QString linkTelegramName READ linkTelegramName NOTIFY languageChanged)
    Q_PROPERTY(QString openAccountSecurityName READ openAccountSecurityName NOTIFY languageChanged)
    Q_PROPERTY(QString emailTitle READ emailTitle NOTIFY languageChanged)
    Q_PROPERTY(QString emailAddSubtitle READ emailAddSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString loginTitle READ loginTitle NOTIFY languageChanged)
    Q_PROPERTY(QString loginSetSubtitle READ loginSetSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString loginAddSubtitle READ loginAddSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString updateLoginPassword READ updateLoginPassword NOTIFY languageChanged)
    Q_PROPERTY(QString saveLoginPassword READ saveLoginPassword NOTIFY languageChanged)
    Q_PROPERTY(QString confirmEmail READ confirmEmail NOTIFY languageChanged)
    Q_PROPERTY(QString emailField READ emailField NOTIFY languageChanged)
    Q_PROPERTY(QString emailCodeField READ emailCodeField NOTIFY languageChanged)
    Q_PROPERTY(QString usernameField READ usernameField NOTIFY languageChanged)
    Q_PROPERTY(QString passwordField READ passwordField NOTIFY languageChanged)
    Q_PROPERTY(QString getCode READ getCode NOTIFY languageChanged)
    Q_PROPERTY(QString sendCodeAgain READ sendCodeAgain NOTIFY languageChanged)
    Q_PROPERTY(QString reauthTitle READ reauthTitle NOTIFY languageChanged)
    Q_PROPERTY(QString reauthSubtitle READ reauthSubtitle NOTIFY languageChanged)
    Q_PROPERTY(QString passwordNote READ passwordNote NOTIFY languageChanged)
    Q_PROPERTY(QString telegramNote READ telegramNote NOTIFY languageChanged)
    Q_PROPERTY(QString appleNote READ appleNote NOTIFY languageChanged)
    Q_PROPERTY(QString googleNote READ googleNote NOTIFY languageChanged)
    Q_PROPERTY(QString seedNote READ seedNote NOTIFY languageChanged)
    Q_PROPERTY(QString seedField READ seedField NOTIFY languageChanged)
    Q_PROPERTY(QString seedHint READ seedHint NOTIFY languageChanged)
    Q_PROPERTY(QString importFile READ importFile NOTIFY languageChanged)
    Q_PROPERTY(QString pastePhrase READ pastePhrase NOTIFY languageChanged)
    Q_PROPERTY(QString unavailableNote READ unavailableNote NOTIFY languageChanged)
    Q_PROPERTY(QString sendAgain READ sendAgain NOTIFY languageChanged)
    Q_PROPERTY(QString sending READ sending NOTIFY languageChanged)
    Q_PROPERTY(QString checking READ checking NOTIFY languageChanged)
    Q_PROPERTY(QString openTelegram READ openTelegram NOTIFY languageChanged)
    Q_PROPERTY(QString appleButton READ appleButton NOTIFY languageChanged)
    Q_PROPERTY(QString googleButton READ googleButton NOTIFY languageChanged)
    Q_PROPERTY(QString continueButton READ continueButton NOTIFY languageChanged)
    Q_PROPERTY(QString cancel READ cancel NOTIFY languageChanged)
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    // The texts with values: a binding that reads SecurityTexts.looks.verifiedEmail(...)
    // follows a language switch.
    Q_PROPERTY(tavin::SecurityTexts *looks READ looks NOTIFY languageChanged)

public:
    // The parent is optional because the QML engine creates the singleton through a constructor
    // without arguments.
    explicit SecurityTexts(QObject *parent = nullptr);
    // In these getters the namespace must be written out: inside the class the bare name would
    // mean the getter itself, not the row. The string is looked up on each call, so nothing has to
    // be refreshed when the language changes.
    QString sectionTitle() const { return security_texts::sectionTitle.current(); }
    QString statusFresh() const { return security_texts::statusFresh.current(); }
    QString statusStale() const { return security_texts::statusStale.current(); }
    QString telegramTitle() const { return security_texts::telegramTitle.current(); }
    QString telegramLinkedSubtitle() const { return security_texts::telegramLinkedSubtitle.current(); }
    QString telegramUnlinkedSubtitle() const { return security_texts::telegramUnlinkedSubtitle.current(); }
    QString linkedButton() const { return security_texts::linkedButton.current(); }
    QString linkButton() const { return security_texts::linkButton.current(); }
    QString linkTelegramName() const { return security_texts::linkTelegramName.current(); }
    QString openAccountSecurityName() const { return security_texts::openAccountSecurityName.current(); }
    // Gives the same string as emailField(), since both names refer to one row.
    QString emailTitle() const { return security_texts::emailTitle.current(); }
    QString emailAddSubtitle() const { return security_texts::emailAddSubtitle.current(); }
    QString loginTitle() const { return security_texts::loginTitle.current(); }
    QString loginSetSubtitle() const { return security_texts::loginSetSubtitle.current(); }
    QString loginAddSubtitle() const { return security_texts::loginAddSubtitle.current(); }
    QString updateLoginPassword() const { return security_texts::updateLoginPassword.current(); }
    QString saveLoginPassword() const { return security_texts::saveLoginPassword.current(); }
    QString confirmEmail() const { return security_texts::confirmEmail.current(); }
    QString emailField() const { return security_texts::emailField.current(); }
    QString emailCodeField() const { return security_texts::emailCodeField.current(); }
    QString usernameField() const { return security_texts::usernameField.current(); }
    // The label of the field; what the user typed is in ReauthSheetState::password.
    QString passwordField() const { return security_texts::passwordField.current(); }
    QString getCode() const { return security_texts::getCode.current(); }
    QString sendCodeAgain() const { return security_texts::sendCodeAgain.current(); }
    QString reauthTitle() const { return security_texts::reauthTitle.current(); }
    QString reauthSubtitle() const { return security_texts::reauthSubtitle.current(); }
    QString passwordNote() const { return security_texts::passwordNote.current(); }
    QString telegramNote() const { return security_texts::telegramNote.current(); }
    QString appleNote() const { return security_texts::appleNote.current(); }
    QString googleNote() const { return security_texts::googleNote.current(); }
    QString seedNote() const { return security_texts::seedNote.current(); }
    QString seedField() const { return security_texts::seedField.current(); }
    QString seedHint() const { return security_texts::seedHint.current(); }
    QString importFile() const { return security_texts::importFile.current(); }
    QString pastePhrase() const { return security_texts::pastePhrase.current(); }
    QString unavailableNote() const { return security_texts::unavailableNote.current(); }
    QString sendAgain() const { return security_texts::sendAgain.current(); }
    QString sending() const { return security_texts::sending.current(); }
    QString checking() const { return security_texts::checking.current(); }
    // Only returns the button's text. The method of the same name in ReauthSheetState is the one
    // that opens the Telegram sheet.
    QString openTelegram() const { return security_texts::openTelegram.current(); }
    QString appleButton() const { return security_texts::appleButton.current(); }
    QString googleButton() const { return security_texts::googleButton.current(); }
    QString continueButton() const { return security_texts::continueButton.current(); }
    // A label too; the dialog is closed by ReauthSheetState::cancel.
    QString cancel() const { return security_texts::cancel.current(); }
    QString close() const { return security_texts::close.current(); }
    // Shares the signal of the texts, so the layout direction and the wording change together.
    bool rightToLeft() const;
    // Returns this same object. Calling a method gives a QML binding nothing to watch, but reading
    // this property on the way ties the binding to languageChanged. The const_cast is needed
    // because the getter is const while the property's type is a pointer to a non-const object.
    SecurityTexts *looks() const { return const_cast<SecurityTexts *>(this); }
    // Like the two below, it puts the address in as given, without checking it.
    Q_INVOKABLE QString verifiedEmail(const QString &email) const;
    Q_INVOKABLE QString sendingCodeTo(const QString &email) const;
    Q_INVOKABLE QString codeSentTo(const QString &email) const;

signals:
    // Raised by the connection made in the constructor when the locale setting changes.
    void languageChanged();
};

} // namespace tavin
