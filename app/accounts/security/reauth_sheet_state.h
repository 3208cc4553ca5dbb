#pragma once

// The re-authentication sheet: before a sensitive account change the user
// confirms the sign-in once more, in the one way that fits the account. It
// closes with true once the backend accepted the confirmation (the session
// has then applied it) and with false on Cancel.

#include "accounts/accounts_routes.h"
#include "accounts/recovery/recovery_backup.h"
#include "accounts/security/account_security_state.h"
#include "accounts/telegram/telegram_sheet_state.h"

#include "settings/live_text.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class SessionController;

// The ways of confirming, in the order the sheet prefers them.
enum class ReauthMethod { email, password, telegram, apple, google, seedPhrase, unavailable };
// "email", "password", "telegram", "apple", "google", "seedPhrase", "unavailable".
QString reauthMethodName(ReauthMethod method);

// The session and the host are required; empty seams take the platform's.
struct ReauthSheetServices {
    SessionController *session = nullptr;
    UiHost *ui = nullptr;
    // The open dialog of the backup import (default: the Qt file dialog).
    BackupFileDialogs *backupDialogs = nullptr;
    int backupIterations = kBackupIterations;
    // Plain text of the clipboard (default: the application's clipboard).
    std::function<QString()> readClipboard = {};
    // The seams of the Telegram sheet the Telegram method pushes.
    const Clock *clock = &Clock::system();
    std::function<QCoro::Task<bool>(QUrl)> openUrl = {};
    std::function<QCoro::Task<QUrl>(QUrl)> resolveFreeProxy = {};
    std::chrono::milliseconds telegramPollPeriod{2000};
};

// The first that fits: e-mail, password, linked Telegram, then by the session's
// sign-in method (Telegram, Apple, Google, recovery phrase), else unavailable.
ReauthMethod chooseReauthMethod(const AccountSecurityState &state, const QString &authMethod);

class ReauthSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showReauthSheet")
    // The chosen method by name (see reauthMethodName).
    Q_PROPERTY(QString method READ methodName CONSTANT)
    Q_PROPERTY(QString accountEmail READ accountEmailText CONSTANT)
    Q_PROPERTY(QString emailCode READ emailCode WRITE setEmailCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString recoveryPhrase READ recoveryPhrase WRITE setRecoveryPhrase NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY flagsChanged)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY flagsChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY flagsChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY flagsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    ReauthSheetState(ReauthSheetServices services, AccountSecurityState account, QObject *parent = nullptr);
    ~ReauthSheetState() override;

    QString methodName() const { return reauthMethodName(chooseMethod()); }
    ReauthMethod chooseMethod() const;
    // The state's e-mail, trimmed; none when empty.
    std::optional<QString> accountEmail() const;
    QString accountEmailText() const { return accountEmail().value_or(QString()); }
    const QString &emailCode() const { return m_emailCode; }
    const QString &login() const { return m_login; }
    const QString &password() const { return m_password; }
    const QString &recoveryPhrase() const { return m_recoveryPhrase; }
    void setEmailCode(const QString &text);
    void setLogin(const QString &text);
    void setPassword(const QString &text);
    void setRecoveryPhrase(const QString &text);
    bool busy() const { return m_busy; }
    bool sendingCode() const { return m_sendingCode; }
    bool codeSent() const { return m_codeSent; }
    bool importing() const { return m_importing; }
    QString errorText() const { return m_errorText.text(); }

    // Shown from attach() until the route ended or dispose().
    void attach(RouteHandle route);
    bool isShown() const { return m_attached && !m_disposed; }
    // The route ended: the fields are emptied.
    void dispose();

    // QML: the buttons and the first frame (their coroutines run unawaited).
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void confirmAction();
    Q_INVOKABLE void sendCodeAction();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void pasteRecoveryPhrase();
    Q_INVOKABLE void importRecoveryBackupAction();

    QCoro::Task<> confirm();
    QCoro::Task<> sendCode();
    QCoro::Task<> openTelegram();
    // The Telegram sheet's callback: none when confirmed, else the text it shows.
    QCoro::Task<std::optional<QString>> completeTelegramReauth(TelegramAuthChallenge challenge);
    QCoro::Task<> importRecoveryBackup();

signals:
    void fieldsChanged();
    void flagsChanged();
    void errorTextChanged();

private:
    SessionController &session() const;
    void setFlag(bool &flag, bool on);
    void setErrorText(LiveText text);
    void closeWith(bool result);

    ReauthSheetServices m_services;
    AccountSecurityState m_account;
    RouteHandle m_route;
    QString m_emailCode;
    QString m_login;
    QString m_password;
    QString m_recoveryPhrase;
    bool m_busy = false;
    bool m_sendingCode = false;
    bool m_codeSent = false;
    bool m_importing = false;
    bool m_firstFrameSeen = false;
    LiveText m_errorText;
    bool m_attached = false;
    bool m_disposed = false;
};

// Shows the sheet as a dialog that tapping outside does not close and awaits
// it: true when the sign-in was confirmed, false otherwise.
QCoro::Task<bool> showReauthSheet(ReauthSheetServices services, AccountSecurityState account);

// The Telegram sheet as linking and re-authentication push it (an ordinary
// page, not a registration) over these seams.
QCoro::Task<bool> showAccountTelegramSheet(const ReauthSheetServices &services, TelegramConfirmedHandler onConfirmed);

} // namespace tavin
