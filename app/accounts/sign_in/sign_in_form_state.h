#pragma once

// The sign-in form: sign in or create an account with an e-mail code, a login
// and password or a recovery phrase, or with Telegram, Apple or Google. It
// keeps the fields while the gate shows its progress view, so a failed
// attempt comes back as typed. The gate makes it over its own services and
// starts and disposes it with itself; the recovery-phrase flow is its child.
//
// QML writes the fields on `textEdited`; a change made here comes back through
// a field's `value` property, never a `text:` binding. `submit` is one path
// for both flows and the three methods: any failure inside ends with `busy`
// false and the generic message (after the device-limit dialog when one is
// pending).

#include "accounts/device_limit/pending_device_limit.h"
#include "accounts/recovery/recovery_phrase_flow_state.h"
#include "accounts/sign_in/auth_gate_services.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class SignInFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The authentication gate makes its sign-in form.")
    // Fields are written from QML on each edit.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString optionalEmail READ optionalEmail WRITE setOptionalEmail NOTIFY optionalEmailChanged)
    Q_PROPERTY(QString emailCode READ emailCode WRITE setEmailCode NOTIFY emailCodeChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(QString registrationCode READ registrationCode WRITE setRegistrationCode NOTIFY registrationCodeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    Q_PROPERTY(bool registrationCodeSent READ registrationCodeSent NOTIFY registrationCodeSentChanged)
    Q_PROPERTY(int resendSecondsLeft READ resendSecondsLeft NOTIFY resendChanged)
    Q_PROPERTY(QString emailCodeButtonLabel READ emailCodeButtonLabel NOTIFY resendChanged)
    Q_PROPERTY(tavin::SignInFormState::Flow flow READ flow NOTIFY flowChanged)
    Q_PROPERTY(tavin::SignInFormState::Method selectedMethod READ selectedMethod NOTIFY selectedMethodChanged)
    // "<flow>-<method>", e.g. "register-seedPhrase": the fields' transition follows it.
    Q_PROPERTY(QString fieldsKey READ fieldsKey NOTIFY fieldsKeyChanged)
    Q_PROPERTY(bool appleAvailable READ appleAvailable NOTIFY appleAvailableChanged)
    Q_PROPERTY(bool googleAvailable READ googleAvailable NOTIFY googleAvailableChanged)
    // The methods the policy allows, in chip order (e-mail, password, key); empty: none is.
    Q_PROPERTY(QVariantList allowedMethods READ allowedMethods NOTIFY policyViewChanged)
    Q_PROPERTY(bool telegramVisible READ telegramVisible NOTIFY policyViewChanged)
    Q_PROPERTY(bool appleVisible READ appleVisible NOTIFY policyViewChanged)
    Q_PROPERTY(bool googleVisible READ googleVisible NOTIFY policyViewChanged)
    // Under a test program the screen leaves out its endless animations.
    Q_PROPERTY(bool testBinding READ testBinding CONSTANT)
    // The recovery-phrase flow's, forwarded for its panel.
    Q_PROPERTY(QStringList recoveryWords READ recoveryWords NOTIFY recoveryPhraseChanged)
    // The phrase as numbered pairs, one pair a line.
    Q_PROPERTY(QString recoveryPhraseDisplay READ recoveryPhraseDisplay NOTIFY recoveryPhraseChanged)
    Q_PROPERTY(bool phraseSaved READ phraseSaved WRITE setPhraseSaved NOTIFY phraseSavedChanged)
    // Empty while no backup was saved.
    Q_PROPERTY(QString savedBackupPath READ savedBackupPathText NOTIFY savedBackupPathChanged)

public:
    // Sign in or create an account.
    enum class Flow { Login, Registration };
    Q_ENUM(Flow)
    // The built-in methods, in this order.
    enum class Method { SeedPhrase, LoginPassword, EmailOtp };
    Q_ENUM(Method)

    // Over the gate's session, host, policy, clock, test binding and flows' seams.
    explicit SignInFormState(const AuthGateServices &services, QObject *parent = nullptr);
    ~SignInFormState() override;

    // With the gate: watches the policy and probes Apple and Google.
    void start();
    // With the gate: the cool-down stops, nothing is watched, no late result is applied.
    void dispose();
    bool isShown() const { return m_started && !m_disposed; }

    const QString &email() const { return m_email; }
    void setEmail(const QString &text);
    const QString &optionalEmail() const { return m_optionalEmail; }
    void setOptionalEmail(const QString &text);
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
    bool busy() const { return m_busy; }
    bool codeSent() const { return m_codeSent; }
    bool registrationCodeSent() const { return m_registrationCodeSent; }
    // Whole seconds until a code may be requested again; 0 without a cool-down.
    int resendSecondsLeft() const;
    QString emailCodeButtonLabel() const;
    const std::optional<QDateTime> &resendDeadline() const { return m_resendDeadline; }
    Flow flow() const { return m_flow; }
    Method selectedMethod() const { return m_method; }
    QString fieldsKey() const;
    bool appleAvailable() const { return m_appleAvailable; }
    bool googleAvailable() const { return m_googleAvailable; }
    QVariantList allowedMethods() const;
    bool isMethodAllowed(Method method) const;
    bool telegramVisible() const;
    bool appleVisible() const;
    bool googleVisible() const;
    bool testBinding() const { return m_testBinding(); }

    // Requests an e-mail code for the address of the sign-in (or the registration) field.
    Q_INVOKABLE void requestEmailCode(bool forRegistration);
    QCoro::Task<> sendEmailCode(bool forRegistration);
    QCoro::Task<> saveLanguage(QString code);
    void startResendCooldown();
    // Whether the policy allows the feature; a refusal is shown.
    QCoro::Task<bool> checkVersionGate(QString feature);
    // A queued snack bar of 4 s while the form is shown.
    void showMessage(const QString &text, bool error = false);

    // Both clear the sent-code flags and the saved-phrase confirmation; the
    // recovery-phrase method then gets a new phrase (create account) or empty
    // cells (sign in). Also when the value is already selected.
    Q_INVOKABLE void selectFlow(tavin::SignInFormState::Flow flow);
    Q_INVOKABLE void selectMethod(tavin::SignInFormState::Method method);
    // A session ended: the passwords, the codes, the recovery words and the
    // registration's address are emptied and the sent-code flags cleared (a
    // new phrase when creating an account with one); the login and the
    // sign-in address stay.
    void clearSecrets();
    // The language menu: a code, or empty to follow the system.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    // The submit button (not awaited).
    Q_INVOKABLE void submitForm();
    // Any failure inside ends with the form enabled and the generic message.
    QCoro::Task<> submit();

    // ---- Sign-in with Telegram, Apple, Google ----
    Q_INVOKABLE void telegramPressed();
    Q_INVOKABLE void applePressed();
    Q_INVOKABLE void googlePressed();
    QCoro::Task<> onTelegramPressed();
    QCoro::Task<> onApplePressed();
    QCoro::Task<> onGooglePressed();
    // The session's reason when it kept one, else the fallback.
    QString ssoFailureText(const QString &fallback) const;

    // The Telegram sheet as a full-screen dialog page; true when it closed
    // with a session, false when it was closed or stopped at the device limit.
    QCoro::Task<bool> openTelegramSheet(bool isRegistration);
    // The device-limit dialog for the session's pending record, if any;
    // true when it ended with a session.
    QCoro::Task<bool> showDeviceLimitDialogIfPending();
    QCoro::Task<bool> showDeviceLimitDialog(PendingDeviceLimit pending);

    // ---- The recovery-phrase flow, forwarded (its panel and the tests use them here) ----
    RecoveryPhraseFlowState &recovery() const { return *m_recovery; }
    QStringList recoveryWords() const { return m_recovery->recoveryWords(); }
    QString recoveryPhraseDisplay() const { return m_recovery->recoveryPhraseDisplay(); }
    bool phraseSaved() const { return m_recovery->phraseSaved(); }
    void setPhraseSaved(bool saved) { m_recovery->setPhraseSaved(saved); }
    std::optional<QString> savedBackupPath() const { return m_recovery->savedBackupPath(); }
    QString savedBackupPathText() const { return savedBackupPath().value_or(QString()); }
    QString collectRecoveryPhrase() { return m_recovery->collectRecoveryPhrase(); }
    void applyRecoveryPhrase(const QString &text) { m_recovery->applyRecoveryPhrase(text); }
    Q_INVOKABLE void recoveryWordChanged(int index, const QString &text)
    {
        m_recovery->recoveryWordChanged(index, text);
    }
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
    void emailChanged();
    void optionalEmailChanged();
    void emailCodeChanged();
    void loginChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void registrationCodeChanged();
    void busyChanged();
    void codeSentChanged();
    void registrationCodeSentChanged();
    // A code went out (each time, a resend too), just before its message shows.
    void emailCodeSent(bool forRegistration);
    // The cool-down moved (a second passed, it started or ended).
    void resendChanged();
    void flowChanged();
    void selectedMethodChanged();
    void fieldsKeyChanged();
    void appleAvailableChanged();
    void googleAvailableChanged();
    // The policy or an availability probe changed what the form offers.
    void policyViewChanged();
    void recoveryPhraseChanged();
    void phraseSavedChanged();
    void savedBackupPathChanged();

private:
    SessionController &session() const { return *m_session; }
    ClientVersionPolicy &policy() const { return *m_policy; }
    void setBusy(bool on);
    void setCodeSent(bool on);
    void setRegistrationCodeSent(bool on);
    void resetFormFlags();
    void onPolicyChanged();
    void reselectAllowedMethod();
    QCoro::Task<> probeAppleAvailability();
    QCoro::Task<> probeGoogleAvailability();
    // The selected method in the selected flow; true when a session resulted.
    QCoro::Task<bool> submitSelectedMethod();
    // Creates an account with a login and password; an optional address first gets its code.
    QCoro::Task<bool> registerWithLoginPassword();
    // The common path of the three sign-in-with buttons.
    enum class SsoButton { telegram, apple, google };
    QCoro::Task<> onSsoPressed(SsoButton button);
    // Shows the device-limit dialog when a failed attempt left one pending,
    // else the failure text (read after the dialog); nothing once the form is gone.
    QCoro::Task<> reportFailure(std::function<QString()> failureText);
    // The collected phrase when the policy allows the method and the phrase is valid.
    QCoro::Task<std::optional<QString>> allowedRecoveryPhrase();

    SessionController *m_session;
    UiHost *m_ui;
    ClientVersionPolicy *m_policy;
    const Clock *m_clock;
    std::function<bool()> m_testBinding;
    AuthGateFlowServices m_flows;
    // A child of the form.
    RecoveryPhraseFlowState *m_recovery = nullptr;
    QMetaObject::Connection m_policyConnection;
    // Each second of the cool-down.
    QTimer m_resendTicker;
    QString m_email;
    QString m_optionalEmail;
    QString m_emailCode;
    QString m_login;
    QString m_password;
    QString m_confirmPassword;
    QString m_registrationCode;
    bool m_busy = false;
    bool m_codeSent = false;
    bool m_registrationCodeSent = false;
    std::optional<QDateTime> m_resendDeadline;
    Flow m_flow = Flow::Login;
    Method m_method = Method::EmailOtp;
    bool m_reselectQueued = false;
    bool m_appleAvailable = false;
    bool m_googleAvailable = false;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace tavin
