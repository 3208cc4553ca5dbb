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
extern const Tr4 restoreFailed;
extern const Tr4 retry;
extern const Tr4 getCode;
extern const Tr4 sendCodeAgain;
extern const Tr4 codeSentToEmail;
extern const Tr4 couldNotSendCode;

// The sign-in screen.
extern const Tr4 tagline;
extern const Tr4 privateAccess;
extern const Tr4 oneMinuteSetup;
extern const Tr4 signIn;
extern const Tr4 createAccount;
extern const Tr4 orDivider;
// The method chips' short labels; the fields below have their own rows (Arabic "Email" reads longer there).
extern const Tr4 chipEmail;
extern const Tr4 chipPassword;
extern const Tr4 chipKey;
extern const Tr4 emailCardTitle;
extern const Tr4 emailCardText;
extern const Tr4 passwordLoginCardTitle;
extern const Tr4 passwordLoginCardText;
extern const Tr4 passwordRegisterCardTitle;
extern const Tr4 passwordRegisterCardText;
extern const Tr4 seedLoginCardTitle;
extern const Tr4 seedLoginCardText;
extern const Tr4 seedRegisterCardTitle;
extern const Tr4 seedRegisterCardText;
extern const Tr4 emailField;
extern const Tr4 emailCodeField;
extern const Tr4 usernameOrEmailField;
extern const Tr4 passwordField;
extern const Tr4 usernameField;
extern const Tr4 confirmPasswordField;
extern const Tr4 optionalEmailField;
extern const Tr4 optionalEmailHelp;
extern const Tr4 optionalEmailNote;
extern const Tr4 emailConfirmationCodeField;
inline constexpr const Tr4 &language = shared_texts::language;
inline constexpr const Tr4 &systemLanguage = shared_texts::systemLanguage;
// Messages of the form.
extern const Tr4 passwordsDoNotMatch;
extern const Tr4 confirmPhraseSaved;
extern const Tr4 actionFailed;
// Sign-in with buttons.
extern const Tr4 telegramSignIn;
// The button; the Telegram sheet's heading of the same English is an instruction (telegram_texts::tgHeadingRegister).
extern const Tr4 telegramRegister;
extern const Tr4 telegramSubtitle;
extern const Tr4 appleSignIn;
extern const Tr4 appleRegister;
extern const Tr4 appleSubtitle;
extern const Tr4 googleSignIn;
extern const Tr4 googleRegister;
extern const Tr4 googleSubtitle;
extern const Tr4 telegramFailed;
extern const Tr4 appleFailed;
extern const Tr4 googleFailed;
// The hand-off after a sign-in.
extern const Tr4 preparingConnection;
} // namespace sign_in_texts

// 119 -> "1:59", 65 -> "1:05", 5 -> "0:05".
QString formatMinutesSeconds(int seconds);
// The code button during the cool-down: "Retry in 1:59" (Chinese puts the time first).
QString retryInText(const AppLocalizations &l, int seconds);
// The refusal of a code request during the cool-down.
QString resendAvailableInText(const AppLocalizations &l, int seconds);

class SignInTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString restoreFailed READ restoreFailed NOTIFY languageChanged)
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
    Q_PROPERTY(QString close READ close NOTIFY languageChanged)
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
    explicit SignInTexts(QObject *parent = nullptr);

    QString restoreFailed() const { return sign_in_texts::restoreFailed.current(); }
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
    QString language() const { return sign_in_texts::language.current(); }
    QString systemLanguage() const { return sign_in_texts::systemLanguage.current(); }
    QString telegramSignIn() const { return sign_in_texts::telegramSignIn.current(); }
    QString telegramRegister() const { return sign_in_texts::telegramRegister.current(); }
    QString telegramSubtitle() const { return sign_in_texts::telegramSubtitle.current(); }
    QString appleSignIn() const { return sign_in_texts::appleSignIn.current(); }
    QString appleRegister() const { return sign_in_texts::appleRegister.current(); }
    QString appleSubtitle() const { return sign_in_texts::appleSubtitle.current(); }
    QString googleSignIn() const { return sign_in_texts::googleSignIn.current(); }
    QString googleRegister() const { return sign_in_texts::googleRegister.current(); }
    QString googleSubtitle() const { return sign_in_texts::googleSubtitle.current(); }
    QString preparingConnection() const { return sign_in_texts::preparingConnection.current(); }
    QString title() const;
    QString versionNotSupported() const;
    bool rightToLeft() const;
    // The language selector's code: the chosen one, else the supported language in use.
    QString languageCode() const;
    // The chosen language code, empty when following the system.
    QString chosenLanguage() const;

    QString tgTitleSignIn() const { return telegram_texts::tgTitleSignIn.current(); }
    QString tgTitleRegister() const { return telegram_texts::tgTitleRegister.current(); }
    QString tgHeadingSignIn() const { return telegram_texts::tgHeadingSignIn.current(); }
    QString tgHeadingRegister() const { return telegram_texts::tgHeadingRegister.current(); }
    QString tgInstruction() const { return telegram_texts::tgInstruction.current(); }
    QString tgBot() const { return telegram_texts::tgBot.current(); }
    QString tgExpires() const { return telegram_texts::tgExpires.current(); }
    QString tgConfirmedRow() const { return telegram_texts::tgConfirmedRow.current(); }
    QString tgOpenSignIn() const { return telegram_texts::tgOpenSignIn.current(); }
    QString tgOpenRegister() const { return telegram_texts::tgOpenRegister.current(); }
    QString tgProxyHeading() const { return telegram_texts::tgProxyHeading.current(); }
    QString tgProxyExplain() const { return telegram_texts::tgProxyExplain.current(); }
    QString tgProxyStep1() const { return telegram_texts::tgProxyStep1.current(); }
    QString tgProxyStep2() const { return telegram_texts::tgProxyStep2.current(); }
    QString tgProxyStep3() const { return telegram_texts::tgProxyStep3.current(); }
    QString tgProxyButton() const { return telegram_texts::tgProxyButton.current(); }
    QString tgCheckStatus() const { return telegram_texts::tgCheckStatus.current(); }
    QString tgNewRequest() const { return telegram_texts::tgNewRequest.current(); }
    QString tgHowItWorks() const { return telegram_texts::tgHowItWorks.current(); }
    QString tgStep1() const { return telegram_texts::tgStep1.current(); }
    QString tgStep2() const { return telegram_texts::tgStep2.current(); }
    QString tgStep3() const { return telegram_texts::tgStep3.current(); }
    QString tgStep4() const { return telegram_texts::tgStep4.current(); }
    QString close() const { return telegram_texts::close.current(); }
    QString back() const { return telegram_texts::back.current(); }
    QString dlTitle() const { return device_limit_texts::dlTitle.current(); }
    QString dlCancel() const { return device_limit_texts::dlCancel.current(); }
    QString dlConfirm() const { return device_limit_texts::dlConfirm.current(); }
    QString rpSaveHeading() const { return recovery_texts::rpSaveHeading.current(); }
    QString rpCopy() const { return recovery_texts::rpCopy.current(); }
    QString rpNewPhrase() const { return recovery_texts::rpNewPhrase.current(); }
    QString rpExport() const { return recovery_texts::rpExport.current(); }
    QString rpSavedPath() const { return recovery_texts::rpSavedPath.current(); }
    QString rpSavedCheckbox() const { return recovery_texts::rpSavedCheckbox.current(); }
    QString rpEnterHeading() const { return recovery_texts::rpEnterHeading.current(); }
    QString rpImport() const { return recovery_texts::rpImport.current(); }
    QString rpPaste() const { return recovery_texts::rpPaste.current(); }
    QString rpPasteHint() const { return recovery_texts::rpPasteHint.current(); }
    QString rpWordPlaceholder() const { return recovery_texts::rpWordPlaceholder.current(); }
    QString rpWordCell() const { return recovery_texts::rpWordCell.current(); }
    QString bkImportTitle() const { return recovery_texts::bkImportTitle.current(); }
    QString bkExportTitle() const { return recovery_texts::bkExportTitle.current(); }
    QString bkImportText() const { return recovery_texts::bkImportText.current(); }
    QString bkExportText() const { return recovery_texts::bkExportText.current(); }
    QString bkPasswordLabel() const { return recovery_texts::bkPasswordLabel.current(); }
    QString bkOpenFile() const { return recovery_texts::bkOpenFile.current(); }
    QString bkChooseFile() const { return recovery_texts::bkChooseFile.current(); }
    QString bkCancel() const { return device_limit_texts::dlCancel.current(); }

signals:
    void languageChanged();
};

} // namespace tavin
