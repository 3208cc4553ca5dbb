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
extern const Tr4 sectionTitle, statusFresh, statusStale;
extern const Tr4 telegramTitle, telegramLinkedSubtitle, telegramUnlinkedSubtitle, linkedButton, linkButton;
extern const Tr4 emailAddSubtitle, confirmEmail;
inline const Tr4 &emailTitle = sign_in_texts::emailField;
extern const Tr4 loginSetSubtitle, loginAddSubtitle, updateLoginPassword, saveLoginPassword;
// Its messages.
extern const Tr4 confirmedForTenMinutes, couldNotConfirmTryAgain, actionFailed, codeSentToEmail, emailConfirmed,
    loginSaved, telegramLinked, couldNotLinkTelegram;
// The re-authentication sheet.
extern const Tr4 reauthTitle, reauthSubtitle, passwordNote, telegramNote, seedNote, seedField, unavailableNote;
extern const Tr4 sendAgain, sending, checking, openTelegram, continueButton, couldNotConfirm;

inline const Tr4 &loginTitle = sign_in_texts::passwordLoginCardTitle;
inline const Tr4 &emailField = sign_in_texts::emailField;
inline const Tr4 &emailCodeField = sign_in_texts::emailCodeField;
inline const Tr4 &usernameField = sign_in_texts::usernameField;
inline const Tr4 &passwordField = sign_in_texts::passwordField;
inline const Tr4 &getCode = sign_in_texts::getCode;
inline const Tr4 &sendCodeAgain = sign_in_texts::sendCodeAgain;
inline const Tr4 &appleNote = sign_in_texts::appleSubtitle;
inline const Tr4 &googleNote = sign_in_texts::googleSubtitle;
inline const Tr4 &appleButton = sign_in_texts::appleSignIn;
inline const Tr4 &googleButton = sign_in_texts::googleSignIn;
inline const Tr4 &importFile = recovery_texts::rpImport;
inline const Tr4 &pastePhrase = recovery_texts::rpPaste;
inline const Tr4 &seedHint = recovery_texts::rpPasteHint;
inline constexpr const Tr4 &cancel = shared_texts::cancel;
inline constexpr const Tr4 &close = shared_texts::close;
} // namespace security_texts

// "Verified email: a@b.com".
QString verifiedEmailText(const AppLocalizations &l, const QString &email);
// The e-mail method's body before and after the code was sent.
QString sendingCodeToText(const AppLocalizations &l, const QString &email);
QString codeSentToText(const AppLocalizations &l, const QString &email);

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
    explicit SecurityTexts(QObject *parent = nullptr);
    QString sectionTitle() const { return security_texts::sectionTitle.current(); }
    QString statusFresh() const { return security_texts::statusFresh.current(); }
    QString statusStale() const { return security_texts::statusStale.current(); }
    QString telegramTitle() const { return security_texts::telegramTitle.current(); }
    QString telegramLinkedSubtitle() const { return security_texts::telegramLinkedSubtitle.current(); }
    QString telegramUnlinkedSubtitle() const { return security_texts::telegramUnlinkedSubtitle.current(); }
    QString linkedButton() const { return security_texts::linkedButton.current(); }
    QString linkButton() const { return security_texts::linkButton.current(); }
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
    QString openTelegram() const { return security_texts::openTelegram.current(); }
    QString appleButton() const { return security_texts::appleButton.current(); }
    QString googleButton() const { return security_texts::googleButton.current(); }
    QString continueButton() const { return security_texts::continueButton.current(); }
    QString cancel() const { return security_texts::cancel.current(); }
    QString close() const { return security_texts::close.current(); }
    bool rightToLeft() const;
    SecurityTexts *looks() const { return const_cast<SecurityTexts *>(this); }
    Q_INVOKABLE QString verifiedEmail(const QString &email) const;
    Q_INVOKABLE QString sendingCodeTo(const QString &email) const;
    Q_INVOKABLE QString codeSentTo(const QString &email) const;

signals:
    void languageChanged();
};

} // namespace tavin
