#pragma once

// The account security section: link Telegram, add and confirm a recovery
// e-mail, set a login and password. Every action first makes sure the sign-in
// was confirmed within 10 minutes, asking for the re-authentication sheet
// otherwise. Messages are 4-second snack bars.

#include "accounts/security/account_security_controller.h"
#include "accounts/security/reauth_sheet_state.h"

#include "ui/ui_host.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace tavin {

class SessionController;

// The controller, the session and the host are required.
struct AccountSecuritySectionServices {
    AccountSecurityController *controller = nullptr;
    SessionController *session = nullptr;
    UiHost *ui = nullptr;
    // The hosting screen's forced refresh; empty: nothing to refresh.
    std::function<QCoro::Task<>()> refreshHost = {};
    // The re-authentication sheet's and the Telegram sheet's seams (session
    // and host are taken from above).
    ReauthSheetServices reauth = {};
    // Shows the re-authentication sheet; empty: showReauthSheet.
    std::function<QCoro::Task<bool>(AccountSecurityState)> showReauth = {};
};

class AccountSecuritySectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showAccountSecuritySheet")
    // The controller's state, as the section shows it.
    Q_PROPERTY(bool telegramLinked READ telegramLinked NOTIFY accountChanged)
    Q_PROPERTY(QString verifiedEmail READ verifiedEmail NOTIFY accountChanged)
    Q_PROPERTY(bool passwordConfigured READ passwordConfigured NOTIFY accountChanged)
    Q_PROPERTY(bool fresh READ fresh NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailCode READ emailCode WRITE setEmailCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY flagsChanged)
    Q_PROPERTY(bool confirmingEmail READ confirmingEmail NOTIFY flagsChanged)
    Q_PROPERTY(bool savingPassword READ savingPassword NOTIFY flagsChanged)
    Q_PROPERTY(bool linkingTelegram READ linkingTelegram NOTIFY flagsChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY flagsChanged)

public:
    explicit AccountSecuritySectionState(AccountSecuritySectionServices services, QObject *parent = nullptr);
    ~AccountSecuritySectionState() override;

    AccountSecurityController *controller() const { return m_services.controller; }
    bool telegramLinked() const { return m_services.controller->telegramLinked(); }
    QString verifiedEmail() const { return m_services.controller->email(); }
    bool passwordConfigured() const { return m_services.controller->passwordConfigured(); }
    bool fresh() const { return m_services.controller->isFresh(); }
    const QString &email() const { return m_email; }
    const QString &emailCode() const { return m_emailCode; }
    const QString &login() const { return m_login; }
    const QString &password() const { return m_password; }
    void setEmail(const QString &text);
    void setEmailCode(const QString &text);
    void setLogin(const QString &text);
    void setPassword(const QString &text);
    bool sendingCode() const { return m_sendingCode; }
    bool confirmingEmail() const { return m_confirmingEmail; }
    bool savingPassword() const { return m_savingPassword; }
    bool linkingTelegram() const { return m_linkingTelegram; }
    bool codeSent() const { return m_codeSent; }

    void attach(RouteHandle route);
    bool isShown() const { return m_attached && !m_disposed; }
    // The section closed: its fields are emptied.
    void dispose();

    // QML: the buttons (their coroutines run unawaited).
    Q_INVOKABLE void requestEmailCodeAction();
    Q_INVOKABLE void confirmEmailAction();
    Q_INVOKABLE void saveLoginPasswordAction();
    Q_INVOKABLE void linkTelegramAction();
    Q_INVOKABLE void close();

    // True when the state is fresh or the user just confirmed the sign-in.
    QCoro::Task<bool> ensureFreshSession();
    QCoro::Task<> requestEmailCode();
    QCoro::Task<> confirmEmail();
    QCoro::Task<> saveLoginPassword();
    QCoro::Task<> linkTelegram();
    // The Telegram sheet's callback: none when linked, else the text it shows.
    QCoro::Task<std::optional<QString>> completeTelegramLink(TelegramAuthChallenge challenge);

signals:
    void accountChanged();
    void fieldsChanged();
    void flagsChanged();

private:
    void setFlag(bool &flag, bool on);
    void showMessage(const QString &text);
    // True for a successful result; else the message is shown and false returned.
    bool handleActionResult(const AccountActionResult &result);
    void showActionError(std::exception_ptr error);
    QCoro::Task<> refreshHost();
    ReauthSheetServices reauthServices() const;
    // Runs one action under its flag: ensure a fresh session, then the body.
    QCoro::Task<> runAction(bool &flag, std::function<QCoro::Task<>()> body);

    AccountSecuritySectionServices m_services;
    RouteHandle m_route;
    QString m_email;
    QString m_emailCode;
    QString m_login;
    QString m_password;
    bool m_sendingCode = false;
    bool m_confirmingEmail = false;
    bool m_savingPassword = false;
    bool m_linkingTelegram = false;
    bool m_codeSent = false;
    bool m_attached = false;
    bool m_disposed = false;
};

// Opens the security sheet (88 % of the window, dragged within 72–95 %) over `ui` for the given
// controller and awaits its close. `refreshHost` is the opening screen's
// forced refresh.
QCoro::Task<> showAccountSecuritySheet(UiHost &ui, SessionController &session, AccountSecurityController &controller,
                                       std::function<QCoro::Task<>()> refreshHost);
// The same with every seam given (tests).
QCoro::Task<> showAccountSecuritySheet(AccountSecuritySectionServices services);

} // namespace tavin
