#pragma once

// The state of the authentication gate, the view below the client version
// gate that decides what the window shows: a progress view while the session
// is checked, the sign-in screen while nobody is signed in, the main page
// once signed in. It starts the session restore, keeps a signed-in session
// checked in the background (periodically and shortly after the application
// comes back to the foreground) and stops the VPN when the session ends.
//
// The AuthGate item creates its own state over the services the composition
// root provides (ScreenServices<AuthGateServices>), so a gate built anew
// starts anew.

#include "accounts/device_limit/pending_device_limit.h"
#include "accounts/recovery/recovery_phrase_flow_state.h"
#include "accounts/session/session_enums.h"
#include "accounts/sign_in/auth_gate_services.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class AuthGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::AuthGateState::View view READ view NOTIFY viewChanged)
    Q_PROPERTY(tavin::AuthGateStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool appleAvailable READ appleAvailable NOTIFY appleAvailableChanged)
    Q_PROPERTY(bool googleAvailable READ googleAvailable NOTIFY googleAvailableChanged)
    // The sign-in form; fields are written from QML on each edit.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString optionalEmail READ optionalEmail WRITE setOptionalEmail NOTIFY optionalEmailChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    Q_PROPERTY(bool registrationCodeSent READ registrationCodeSent NOTIFY registrationCodeSentChanged)
    Q_PROPERTY(int resendSecondsLeft READ resendSecondsLeft NOTIFY resendChanged)
    Q_PROPERTY(QString emailCodeButtonLabel READ emailCodeButtonLabel NOTIFY resendChanged)
    Q_PROPERTY(tavin::AuthGateState::Flow flow READ flow NOTIFY flowChanged)
    Q_PROPERTY(tavin::AuthGateState::Method selectedMethod READ selectedMethod NOTIFY selectedMethodChanged)
    // "<flow>-<method>", e.g. "register-seedPhrase": the fields' transition follows it.
    Q_PROPERTY(QString fieldsKey READ fieldsKey NOTIFY fieldsKeyChanged)
    Q_PROPERTY(QString emailCode READ emailCode WRITE setEmailCode NOTIFY emailCodeChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(QString registrationCode READ registrationCode WRITE setRegistrationCode NOTIFY registrationCodeChanged)
    // The methods the policy allows, in chip order (e-mail, password, key); empty: none is.
    Q_PROPERTY(QVariantList allowedMethods READ allowedMethods NOTIFY policyViewChanged)
    Q_PROPERTY(bool telegramVisible READ telegramVisible NOTIFY policyViewChanged)
    Q_PROPERTY(bool appleVisible READ appleVisible NOTIFY policyViewChanged)
    Q_PROPERTY(bool googleVisible READ googleVisible NOTIFY policyViewChanged)
    // Under a test program the screens leave out their endless animations.
    Q_PROPERTY(bool testBinding READ testBinding CONSTANT)

public:
    // What the gate shows. Signed in with or without a subscription is one
    // view, so a change between the two keeps the page.
    enum class View { Progress, RestoreError, SignIn, Main };
    Q_ENUM(View)
    // Sign in or create an account.
    enum class Flow { Login, Registration };
    Q_ENUM(Flow)
    // The built-in methods, in this order.
    enum class Method { SeedPhrase, LoginPassword, EmailOtp };
    Q_ENUM(Method)

    // The item's own state: over ScreenServices<AuthGateServices>::make().
    explicit AuthGateState(QObject *parent = nullptr);
    explicit AuthGateState(AuthGateServices services, QObject *parent = nullptr);
    ~AuthGateState() override;

    View view() const { return m_view; }
    AuthGateStatus status() const;
    bool appleAvailable() const { return m_appleAvailable; }
    bool googleAvailable() const { return m_googleAvailable; }

    const QString &email() const { return m_email; }
    void setEmail(const QString &text);
    const QString &optionalEmail() const { return m_optionalEmail; }
    void setOptionalEmail(const QString &text);
    bool busy() const { return m_busy; }
    bool codeSent() const { return m_codeSent; }
    bool registrationCodeSent() const { return m_registrationCodeSent; }
    // Whole seconds until a code may be requested again; 0 without a cool-down.
    int resendSecondsLeft() const;
    QString emailCodeButtonLabel() const;
    const std::optional<QDateTime> &resendDeadline() const { return m_resendDeadline; }

    // Requests an e-mail code for the address of the sign-in (or the registration) field.
    Q_INVOKABLE void requestEmailCode(bool forRegistration);
    QCoro::Task<> sendEmailCode(bool forRegistration);
    void startResendCooldown();
    // Whether the policy allows the feature; a refusal is shown.
    QCoro::Task<bool> checkVersionGate(QString feature);
    // A queued snack bar of 4 s while the gate is shown.
    void showMessage(const QString &text, bool error = false);

    // ---- The sign-in form ----
    Flow flow() const { return m_flow; }
    Method selectedMethod() const { return m_method; }
    QString fieldsKey() const;
    const QString &emailCode() const { return m_emailCode; }
    void setEmailCode(const QString &text);
    const QString &login() const { return m_login; }
    void setLogin(const QString &text);
    const QString &password() const { return m_password; }
    void setPassword(const QString &text);
    const QString &confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString &text);
    const QString &registrationCode() const { return m_registrationCode; }
    void setRegistrationCode(const QString &text);

    QVariantList allowedMethods() const;
    bool isMethodAllowed(Method method) const;
    bool telegramVisible() const;
    bool appleVisible() const;
    bool googleVisible() const;

    // Both clear the sent-code flags and the saved-phrase confirmation; the
    // recovery-phrase method then gets a new phrase (create account) or empty
    // cells (sign in). Also when the value is already selected.
    Q_INVOKABLE void selectFlow(tavin::AuthGateState::Flow flow);
    Q_INVOKABLE void selectMethod(tavin::AuthGateState::Method method);
    // The language menu: a code, or empty to follow the system.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    // The submit button (not awaited).
    Q_INVOKABLE void submitForm();
    // Any failure inside ends with the form enabled and the generic message.
    QCoro::Task<> submit();
    // True when a session resulted.
    QCoro::Task<bool> submitSignIn();
    QCoro::Task<bool> submitRegistration();

    // ---- Sign-in with Telegram, Apple, Google ----
    Q_INVOKABLE void telegramPressed();
    Q_INVOKABLE void applePressed();
    Q_INVOKABLE void googlePressed();
    QCoro::Task<> onTelegramPressed();
    QCoro::Task<> onApplePressed();
    QCoro::Task<> onGooglePressed();
    // The session's reason when it kept one, else the fallback.
    QString ssoFailureText(const QString &fallback) const;
    QCoro::Task<> probeAppleAvailability();
    QCoro::Task<> probeGoogleAvailability();

    // Start-up, once, when the gate is first shown: watches the lifecycle
    // and the status, then restores the session (not awaited).
    Q_INVOKABLE void start();
    // The restore failed (the keyring or the preferences could not be read): runs it again.
    Q_INVOKABLE void retry();
    // The gate is torn down: timers stopped, nothing watched, no late result applied.
    Q_INVOKABLE void dispose();
    bool isShown() const { return m_started && !m_disposed; }
    bool testBinding() const;

    // Policy refresh, session restore, first status evaluation. Never raises.
    QCoro::Task<> startUp();
    void onStatusChanged();
    // On a change to signed-out: every route above the gate closes.
    void closeRoutesOnSignOut();
    void onAppResumed(Qt::ApplicationState state);
    // Stops the VPN; every failure is swallowed.
    QCoro::Task<> stopVpnOnSignOut();

    // For tests: the timers' state.
    bool sessionCheckRunning() const { return m_sessionCheckTimer != nullptr; }
    bool resumeCheckPending() const { return m_resumeDebounce != nullptr; }

signals:
    void viewChanged();
    void statusChanged();
    void appleAvailableChanged();
    void googleAvailableChanged();
    void emailChanged();
    void optionalEmailChanged();
    void busyChanged();
    void codeSentChanged();
    void registrationCodeSentChanged();
    // The cool-down moved (a second passed, it started or ended).
    void resendChanged();
    void flowChanged();
    void selectedMethodChanged();
    void fieldsKeyChanged();
    void emailCodeChanged();
    void loginChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void registrationCodeChanged();
    // The policy or an availability probe changed what the form offers.
    void policyViewChanged();

private:
    void updateView();
    void startSessionCheckTimer();
    void stopTimers();
    void setBusy(bool on);
    void setCodeSent(bool on);
    void setRegistrationCodeSent(bool on);
    UiHost *ui() const { return m_services.ui; }
    const Clock &clock() const { return *m_services.clock; }
    ClientVersionPolicy &policy() const { return *m_services.policy; }
    SessionController &session() const { return *m_services.session; }
    void resetFormFlags();
    void onPolicyChanged();
    void reselectAllowedMethod();
    // The common path of the three sign-in-with buttons.
    enum class SsoButton { telegram, apple, google };
    QCoro::Task<> onSsoPressed(SsoButton button);
    // The collected phrase when the policy allows the method and the phrase is valid.
    QCoro::Task<std::optional<QString>> allowedRecoveryPhrase();

    AuthGateServices m_services;
    QPointer<AppLifecycleSource> m_lifecycle;
    std::unique_ptr<QTimer> m_resumeDebounce;
    std::unique_ptr<QTimer> m_sessionCheckTimer;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_lifecycleConnection;
    std::unique_ptr<QTimer> m_resendTicker;
    QString m_email;
    QString m_optionalEmail;
    bool m_busy = false;
    bool m_codeSent = false;
    bool m_registrationCodeSent = false;
    std::optional<QDateTime> m_resendDeadline;
    Flow m_flow = Flow::Login;
    Method m_method = Method::EmailOtp;
    QString m_emailCode;
    QString m_login;
    QString m_password;
    QString m_confirmPassword;
    QString m_registrationCode;
    QMetaObject::Connection m_policyConnection;
    bool m_reselectQueued = false;
    View m_view = View::Progress;
    bool m_restoreFailed = false;
    bool m_restoring = false;
    // A session was seen (authorized, no subscription, or its check) since the
    // last signed-out status; loading, as a sign-in attempt passes it, does not count.
    bool m_hadSession = false;
    bool m_appleAvailable = false;
    bool m_googleAvailable = false;
    bool m_started = false;
    bool m_disposed = false;

    // ---- The sign-in flows: the Telegram sheet and the device-limit dialog
    // (auth_gate_state_flows.cpp); the recovery phrase panels and the backup
    // file (RecoveryPhraseFlowState, forwarded).
    Q_PROPERTY(QStringList recoveryWords READ recoveryWords NOTIFY recoveryPhraseChanged)
    // The phrase as numbered pairs, one pair a line.
    Q_PROPERTY(QString recoveryPhraseDisplay READ recoveryPhraseDisplay NOTIFY recoveryPhraseChanged)
    Q_PROPERTY(bool phraseSaved READ phraseSaved WRITE setPhraseSaved NOTIFY phraseSavedChanged)
    // Empty while no backup was saved.
    Q_PROPERTY(QString savedBackupPath READ savedBackupPathText NOTIFY savedBackupPathChanged)

public:
    // The Telegram sheet as a full-screen dialog page; true when it closed
    // with a session, false when it was closed or stopped at the device limit.
    QCoro::Task<bool> openTelegramSheet(bool isRegistration);
    // The device-limit dialog for the session's pending record, if any;
    // true when it ended with a session.
    QCoro::Task<bool> showDeviceLimitDialogIfPending();
    QCoro::Task<bool> showDeviceLimitDialog(PendingDeviceLimit pending);

    // The recovery-phrase flow's, forwarded (the panel and the tests use them here).
    RecoveryPhraseFlowState &recovery() const { return *m_recovery; }
    QStringList recoveryWords() const { return m_recovery->recoveryWords(); }
    QString recoveryPhraseDisplay() const { return m_recovery->recoveryPhraseDisplay(); }
    bool phraseSaved() const { return m_recovery->phraseSaved(); }
    void setPhraseSaved(bool saved) { m_recovery->setPhraseSaved(saved); }
    std::optional<QString> savedBackupPath() const { return m_recovery->savedBackupPath(); }
    QString savedBackupPathText() const { return savedBackupPath().value_or(QString()); }
    QString collectRecoveryPhrase() { return m_recovery->collectRecoveryPhrase(); }
    void applyRecoveryPhrase(const QString &text) { m_recovery->applyRecoveryPhrase(text); }
    Q_INVOKABLE void recoveryWordChanged(int index, const QString &text) { m_recovery->recoveryWordChanged(index, text); }
    bool checkRecoveryPhrase(const QString &phrase) { return m_recovery->checkRecoveryPhrase(phrase); }
    void clearRecoveryConfirmation() { m_recovery->clearRecoveryConfirmation(); }
    void applyNewRecoveryPhrase() { m_recovery->applyNewRecoveryPhrase(); }
    Q_INVOKABLE void copyRecoveryPhrase() { m_recovery->copyRecoveryPhrase(); }
    Q_INVOKABLE void pasteRecoveryPhrase() { m_recovery->pasteRecoveryPhrase(); }
    Q_INVOKABLE void regenerateRecoveryPhrase() { m_recovery->regenerateRecoveryPhrase(); }
    Q_INVOKABLE void exportRecoveryBackupAction() { m_recovery->exportRecoveryBackupAction(); }
    Q_INVOKABLE void importRecoveryBackupAction() { m_recovery->importRecoveryBackupAction(); }
    QCoro::Task<> exportRecoveryBackup() { return m_recovery->exportRecoveryBackup(); }
    QCoro::Task<> importRecoveryBackup() { return m_recovery->importRecoveryBackup(); }

signals:
    void recoveryPhraseChanged();
    void phraseSavedChanged();
    void savedBackupPathChanged();

private:
    // A child of the gate.
    RecoveryPhraseFlowState *m_recovery = nullptr;
};

} // namespace tavin
