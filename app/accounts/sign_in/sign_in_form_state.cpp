// The sign-in form: fields, flow and method, the method chips the policy
// allows, the e-mail code and its cool-down, submit, and the sign-in-with
// buttons.
#include "accounts/sign_in/sign_in_form_state.h"

#include "core/changed_value.h"
#include "accounts/session/session_controller.h"
#include "accounts/sign_in/sign_in_texts.h"

#include "backend/client_version_policy.h"
#include "core/async.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/backend_error_texts.h"
#include "settings/screen_hooks.h"
#include "settings/settings_save_failure.h"
#include "settings/shared_texts.h"
#include "ui/ui_host.h"

#include <QPointer>

#include <chrono>
#include <utility>

namespace tavin {

namespace {

using Method = SignInFormState::Method;

// Chip order on the screen.
constexpr Method kChipOrder[] = {Method::EmailOtp, Method::LoginPassword, Method::SeedPhrase};

// The names under which the version policy knows the methods. sendEmailCode() and
// allowedRecoveryPhrase() spell out two of them again, so a renamed capability has to change there
// too.
QString capabilityOf(Method method)
{
    switch (method) {
    case Method::EmailOtp: return QStringLiteral("email_otp_auth_v1");
    case Method::LoginPassword: return QStringLiteral("login_password_auth_v1");
    case Method::SeedPhrase: return QStringLiteral("seed_phrase_auth_v1");
    }
    return {};
}

// Part of fieldsKey(), so the names must differ from one another.
const char *nameOf(Method method)
{
    switch (method) {
    case Method::EmailOtp: return "emailOtp";
    case Method::LoginPassword: return "loginPassword";
    case Method::SeedPhrase: return "seedPhrase";
    }
    return "";
}

} // namespace

SignInFormState::SignInFormState(const AuthGateServices &services, QObject *parent)
    : QObject(parent),
      m_session(services.session),
      m_ui(services.ui),
      m_policy(services.policy),
      m_clock(services.clock),
      m_testBinding(services.testBinding),
      m_flows(services.flows)
{
    // The four services are used without further checks later on, so the caller has to supply them
    // and keep them alive as long as the form.
    Q_ASSERT(m_session && m_ui && m_policy && m_clock);
    // The hooks hold a plain pointer to the form. That works because the recovery flow is the
    // form's child and is deleted with it.
    RecoveryPhraseFlowHooks hooks;
    hooks.showMessage = [this](const QString &text, bool error) { showMessage(text, error); };
    hooks.setBusy = [this](bool on) { setBusy(on); };
    hooks.isShown = [this] { return isShown(); };
    // Both services are dereferenced here, so they must be set before the form is built.
    m_recovery = new RecoveryPhraseFlowState(*m_flows.recoveryPhrase, *m_flows.backupDialogs, m_flows.backupIterations,
                                             m_ui, std::move(hooks), this);
    // Passes the recovery flow's changes on as the form's own signals, so the page can bind to the
    // form alone.
    connect(m_recovery, &RecoveryPhraseFlowState::recoveryPhraseChanged, this, &SignInFormState::recoveryPhraseChanged);
    connect(m_recovery, &RecoveryPhraseFlowState::phraseSavedChanged, this, &SignInFormState::phraseSavedChanged);
    connect(m_recovery, &RecoveryPhraseFlowState::savedBackupPathChanged, this,
            &SignInFormState::savedBackupPathChanged);
    m_resendTicker.setInterval(std::chrono::seconds(1));
    // The ticker only prompts a repaint; the time left is worked out from the deadline, so a late
    // tick does not stretch the cool-down.
    connect(&m_resendTicker, &QTimer::timeout, this, [this] {
        if (!isShown()) {
            m_resendTicker.stop();
            return;
        }
        // The signal below still goes out on this last tick, or the button would keep its
        // countdown label.
        if (resendSecondsLeft() <= 0) {
            m_resendTicker.stop();
            m_resendDeadline.reset();
        }
        emit resendChanged();
    });
    // The e-mail code button's label is made from the language of the moment.
    onLanguageChange(this, [this] { emit resendChanged(); });
}

SignInFormState::~SignInFormState() { dispose(); }

void SignInFormState::start()
{
    // A disposed form cannot be started again, and a second start would connect to the policy
    // twice.
    if (m_started || m_disposed)
        return;
    m_started = true;
    // Kept so that dispose() can cut just this connection.
    m_policyConnection =
        connect(m_policy, &ClientVersionPolicy::policyChanged, this, &SignInFormState::onPolicyChanged);
    // Both probes run on their own and are not waited for; each button follows when its answer
    // arrives.
    spawnLogged(probeAppleAvailability(), QStringLiteral("Apple sign-in probe"));
    spawnLogged(probeGoogleAvailability(), QStringLiteral("Google sign-in probe"));
    // Run once by hand, because the policy may already forbid the initial method before its first
    // change signal.
    onPolicyChanged();
}

void SignInFormState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that the destructor's call after an explicit dispose() returns at once.
    m_disposed = true;
    m_resendTicker.stop();
    disconnect(m_policyConnection);
}

// ---- Fields ----

void SignInFormState::setEmail(const QString &text)
{
    setIfChanged(this, m_email, text, &SignInFormState::emailChanged);
}

void SignInFormState::setOptionalEmail(const QString &text)
{
    setIfChanged(this, m_optionalEmail, text, &SignInFormState::optionalEmailChanged);
}

void SignInFormState::setEmailCode(const QString &text)
{
    setIfChanged(this, m_emailCode, text, &SignInFormState::emailCodeChanged);
}

void SignInFormState::setLogin(const QString &text)
{
    setIfChanged(this, m_login, text, &SignInFormState::loginChanged);
}

void SignInFormState::setPassword(const QString &text)
{
    setIfChanged(this, m_password, text, &SignInFormState::passwordChanged);
}

void SignInFormState::setConfirmPassword(const QString &text)
{
    setIfChanged(this, m_confirmPassword, text, &SignInFormState::confirmPasswordChanged);
}

void SignInFormState::setRegistrationCode(const QString &text)
{
    setIfChanged(this, m_registrationCode, text, &SignInFormState::registrationCodeChanged);
}

void SignInFormState::setBusy(bool on) { setIfChanged(this, m_busy, on, &SignInFormState::busyChanged); }

void SignInFormState::setCodeSent(bool on) { setIfChanged(this, m_codeSent, on, &SignInFormState::codeSentChanged); }

void SignInFormState::setRegistrationCodeSent(bool on)
{
    setIfChanged(this, m_registrationCodeSent, on, &SignInFormState::registrationCodeSentChanged);
}

QString SignInFormState::fieldsKey() const
{
    // Changes with the flow as well as the method, for example from “login-emailOtp” to
    // “register-emailOtp”, which lets the page tell one set of fields from another.
    return QString::fromLatin1(m_flow == Flow::Login ? "login-" : "register-") + QString::fromLatin1(nameOf(m_method));
}

// ---- What the policy allows ----

bool SignInFormState::isMethodAllowed(Method method) const { return !policy().isFeatureDisabled(capabilityOf(method)); }

// Lists the methods as integers in chip order; reselectAllowedMethod() takes the first, so the
// order also decides the replacement.
QVariantList SignInFormState::allowedMethods() const
{
    QVariantList methods;
    for (const Method method : kChipOrder) {
        if (isMethodAllowed(method))
            methods << int(method);
    }
    return methods;
}

bool SignInFormState::telegramVisible() const
{
    return !policy().isFeatureDisabled(QStringLiteral("telegram_auth_challenge_v1"));
}

bool SignInFormState::appleVisible() const
{
    // Needs both: the probe found the provider usable here, and the policy has not switched it
    // off.
    return m_appleAvailable && !policy().isFeatureDisabled(QStringLiteral("apple_sso_auth_v1"));
}

bool SignInFormState::googleVisible() const
{
    return m_googleAvailable && !policy().isFeatureDisabled(QStringLiteral("google_sso_auth_v1"));
}

void SignInFormState::onPolicyChanged()
{
    if (!isShown())
        return;
    emit policyViewChanged();
    // A method that is still allowed stays selected, and several policy changes in a row queue one
    // reselection only.
    if (isMethodAllowed(m_method) || m_reselectQueued)
        return;
    // After the chips were rebuilt, and only if it still holds then.
    m_reselectQueued = true;
    QMetaObject::invokeMethod(this, &SignInFormState::reselectAllowedMethod, Qt::QueuedConnection);
}

void SignInFormState::reselectAllowedMethod()
{
    // Cleared before the early return, or a later policy change could not queue another
    // reselection.
    m_reselectQueued = false;
    if (!isShown() || isMethodAllowed(m_method))
        return;
    // With nothing allowed the old method stays selected; checkVersionGate() still stops it at
    // submit.
    const QVariantList allowed = allowedMethods();
    if (!allowed.isEmpty())
        selectMethod(Method(allowed.first().toInt()));
}

// Asks the policy whether a feature may be used and tells the user if not. The name is taken by
// value because the coroutine may still be suspended when the caller's string is gone.
QCoro::Task<bool> SignInFormState::checkVersionGate(QString feature)
{
    // Becomes null if the form is deleted during the wait. The coroutines below use the same guard
    // and touch members only after testing it.
    const QPointer<SignInFormState> self(this);
    ClientVersionPolicy &policy = this->policy();
    const bool allowed = co_await policy.isFeatureAllowed(feature);
    // With the form gone the answer is returned without a message, so callers test for the form
    // again themselves.
    if (allowed || !self || !self->isShown())
        co_return allowed;
    const QString message = policy.userMessage();
    // The policy's own message comes first; the general text is for when it has none.
    showMessage(message.isEmpty() ? versionNoLongerSupportedText.current() : message, true);
    co_return false;
}

QCoro::Task<> SignInFormState::probeAppleAvailability()
{
    const QPointer<SignInFormState> self(this);
    SessionController &controller = session();
    const bool available = co_await controller.isAppleSignInAvailable();
    if (!self || !self->isShown())
        co_return;
    // The visibility of the button depends on this value, so the policy view is announced too, but
    // only on a real change.
    if (setIfChanged(this, m_appleAvailable, available, &SignInFormState::appleAvailableChanged))
        emit policyViewChanged();
}

QCoro::Task<> SignInFormState::probeGoogleAvailability()
{
    const QPointer<SignInFormState> self(this);
    SessionController &controller = session();
    const bool available = co_await controller.isGoogleSignInAvailable();
    if (!self || !self->isShown())
        co_return;
    if (setIfChanged(this, m_googleAvailable, available, &SignInFormState::googleAvailableChanged))
        emit policyViewChanged();
}

// ---- Flow and method ----

void SignInFormState::resetFormFlags()
{
    // Both flags fall together: a code requested under one flow or method does not count for the
    // next.
    setCodeSent(false);
    setRegistrationCodeSent(false);
    clearRecoveryConfirmation();
    // The other methods leave the typed phrase alone, so switching back and forth through them
    // does not wipe it here.
    if (m_method != Method::SeedPhrase)
        return;
    // Registration shows a freshly made phrase to write down; login starts with empty cells for
    // the user's own.
    if (m_flow == Flow::Registration)
        applyNewRecoveryPhrase();
    else
        applyRecoveryPhrase(QString());
}

void SignInFormState::selectFlow(Flow flow)
{
    // Taken before the change, to be compared afterwards. The key signal goes out last, so fields
    // rebuilt on it find the flags and phrase already reset.
    const QString key = fieldsKey();
    setIfChanged(this, m_flow, flow, &SignInFormState::flowChanged);
    resetFormFlags();
    if (key != fieldsKey())
        emit fieldsKeyChanged();
}

void SignInFormState::selectMethod(Method method)
{
    const QString key = fieldsKey();
    setIfChanged(this, m_method, method, &SignInFormState::selectedMethodChanged);
    // Runs even if the same method is chosen again, so pressing the seed phrase chip twice during
    // registration makes another phrase.
    resetFormFlags();
    if (key != fieldsKey())
        emit fieldsKeyChanged();
}

// Clears codes, passwords and the phrase but keeps the login and the main e-mail address, so the
// user need not type those again.
void SignInFormState::clearSecrets()
{
    setEmailCode({});
    setPassword({});
    setConfirmPassword({});
    setRegistrationCode({});
    setOptionalEmail({});
    // Cells typed under another method are kept by a method change; not here.
    if (m_method != Method::SeedPhrase)
        applyRecoveryPhrase(QString());
    // Under the seed phrase method this is the step that replaces the phrase: a new one for
    // registration, empty cells for login.
    resetFormFlags();
}

void SignInFormState::chooseLanguage(const QString &code)
{
    spawnLogged(saveLanguage(code), QStringLiteral("Language choice"));
}

QCoro::Task<> SignInFormState::saveLanguage(QString code)
{
    const QPointer<SignInFormState> self(this);
    // An empty code stands for no choice of a language, which is saved as an absent value and not
    // as an empty name.
    const std::optional<QString> chosen = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    // Turns an exception into a value, so that a failed save can be logged and shown below.
    const Outcome<void> saved = co_await outcomeOf(AppearanceSettings::instance().setLocale(chosen));
    if (!saved.failure)
        co_return;
    logError(QStringLiteral("⚠️ Could not save the language: "), saved.failure);
    // The language stays as it was; the screen says at once why (over the
    // start-up's reset notice too), as the settings screen does.
    if (self && self->isShown() && self->m_ui)
        self->m_ui->showSnack(settingsSaveFailedText(saved.failure, currentAppLocalizations()),
                              SnackOptions::seconds(6, true, true));
}

// ---- The e-mail code ----

int SignInFormState::resendSecondsLeft() const
{
    if (!m_resendDeadline)
        return 0;
    // Whole seconds after the current one: the full cool-down reads 1:59 at once.
    const qint64 msLeft = m_clock->now().msecsTo(*m_resendDeadline);
    // 120,000 ms left give 119,999 / 1000 = 119, shown as 1:59. At 1,000 ms the result is already
    // 0, so the cool-down ends one second before the deadline.
    return msLeft > 0 ? int((msLeft - 1) / 1000) : 0;
}

QString SignInFormState::emailCodeButtonLabel() const
{
    const AppLocalizations &l = currentAppLocalizations();
    // The countdown goes before both other labels; after it, the wording depends on whether a code
    // was sent since the last reset.
    if (const int left = resendSecondsLeft(); left >= 1)
        return retryInText(l, left);
    return m_codeSent ? sign_in_texts::sendCodeAgain(l) : sign_in_texts::getCode(l);
}

void SignInFormState::startResendCooldown()
{
    // Stored as a point in time and not as a counter, so the ticker has nothing to count down.
    m_resendDeadline = m_clock->now().addSecs(120);
    m_resendTicker.start();
    // Shows the countdown at once; the first tick comes a second later.
    emit resendChanged();
}

void SignInFormState::requestEmailCode(bool forRegistration)
{
    spawnLogged(sendEmailCode(forRegistration), QStringLiteral("E-mail code request"));
}

// Goes through the gate, the cool-down and the address in that order before it sends. The form
// turns busy only for the request itself.
QCoro::Task<> SignInFormState::sendEmailCode(bool forRegistration)
{
    const QPointer<SignInFormState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    const bool allowed = co_await checkVersionGate(QStringLiteral("email_otp_auth_v1"));
    if (!allowed || !shown())
        co_return;
    // The cool-down is shared by both flows, so a code sent for login also delays one for
    // registration.
    if (const int left = resendSecondsLeft(); left >= 1) {
        showMessage(resendAvailableInText(currentAppLocalizations(), left), true);
        co_return;
    }
    // Registration with a password takes the optional address, the other uses take the main one.
    // The copy keeps the address fixed if the field is edited during the request.
    const QString address = (forRegistration ? m_optionalEmail : m_email).trimmed();
    if (address.isEmpty())
        co_return;
    setBusy(true);
    SessionController *session = m_session;
    // A failed request is shown as such; its reason is the session's to log.
    const bool sent = !(co_await outcomeOf(session->requestEmailCode(address))).failure;
    if (!shown())
        co_return;
    if (sent) {
        setCodeSent(true);
        // This flag is what lets the next press in registerWithLoginPassword() go on to the
        // registration.
        if (forRegistration)
            setRegistrationCodeSent(true);
        startResendCooldown();
        emit emailCodeSent(forRegistration);
        showMessage(sign_in_texts::codeSentToEmail.current());
    } else {
        showMessage(sign_in_texts::couldNotSendCode.current(), true);
    }
    // Reached after success and failure alike. A submit that led here has its busy state cleared
    // by this too.
    setBusy(false);
}

void SignInFormState::showMessage(const QString &text, bool error)
{
    if (!isShown())
        return;
    // Errors add tap feedback; it runs by itself, so the text does not wait for it.
    if (error)
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
    if (m_ui)
        m_ui->showSnack(text, SnackOptions::seconds(4));
}

// ---- Submit ----

void SignInFormState::submitForm() { spawnLogged(submit(), QStringLiteral("Sign-in form submit")); }

QCoro::Task<> SignInFormState::submit()
{
    const QPointer<SignInFormState> self(this);
    setBusy(true);
    // A failure arrives as a value, so the lines after it run in that case as well.
    const Outcome<bool> submitted = co_await outcomeOf(submitSelectedMethod());
    // Whatever failed, the form must not stay disabled.
    if (submitted.failure)
        logLine(QStringLiteral("⚠️ Sign-in form submit failed: %1").arg(textFormOf(submitted.failure)));
    // Once the form is gone the result is only logged; there is no page left to show it on.
    if (!self || !self->isShown())
        co_return;
    setBusy(false);
    // A failure has no value and therefore counts as not signed in.
    if (submitted.value.value_or(false))
        co_return;
    co_await reportFailure([] { return sign_in_texts::actionFailed.current(); });
}

// Returns the phrase from the cells, or nothing if the policy or the phrase check says no. The
// cells are read after the wait, so the phrase is the one on screen at that moment.
QCoro::Task<std::optional<QString>> SignInFormState::allowedRecoveryPhrase()
{
    const QPointer<SignInFormState> self(this);
    const bool allowed = co_await checkVersionGate(QStringLiteral("seed_phrase_auth_v1"));
    if (!allowed || !self || !self->isShown())
        co_return std::nullopt;
    const QString phrase = collectRecoveryPhrase();
    if (!checkRecoveryPhrase(phrase))
        co_return std::nullopt;
    co_return phrase;
}

QCoro::Task<bool> SignInFormState::submitSelectedMethod()
{
    const QPointer<SignInFormState> self(this);
    // Read before the gate is awaited, so the flow chosen at the press decides between sign-in and
    // registration.
    const bool registering = m_flow == Flow::Registration;
    // Each method is behind its capability; a phrase must also be valid.
    std::optional<QString> phrase;
    // Here only a present value counts: for the other methods it just marks that the gate let them
    // through, and its content is not used.
    if (m_method == Method::SeedPhrase)
        phrase = co_await allowedRecoveryPhrase();
    else if (co_await checkVersionGate(capabilityOf(m_method)))
        phrase = QString();
    if (!phrase || !self || !self->isShown())
        co_return false;
    SessionController &controller = session();
    switch (m_method) {
    case Method::SeedPhrase:
        if (!registering)
            co_return co_await controller.signInWithSeedPhrase(*phrase);
        // A new phrase is the only way back into the account, so registration waits until the user
        // confirms having saved it.
        if (phraseSaved())
            co_return co_await controller.registerWithSeedPhrase(*phrase);
        setBusy(false);
        showMessage(sign_in_texts::confirmPhraseSaved.current(), true);
        co_return false;
    case Method::EmailOtp:
        if (registering)
            co_return co_await controller.registerWithEmailCode(m_emailCode.trimmed(), m_email.trimmed());
        co_return co_await controller.signInWithEmailCode(m_emailCode.trimmed(), m_email.trimmed());
    case Method::LoginPassword:
        if (registering)
            co_return co_await registerWithLoginPassword();
        // The login loses its outer spaces but the password does not, because spaces can be part
        // of it.
        co_return co_await controller.signInWithLoginPassword(m_login.trimmed(), m_password);
    }
    co_return false;
}

QCoro::Task<bool> SignInFormState::registerWithLoginPassword()
{
    // Compared before anything is sent, so a typing mistake costs neither a request nor a code.
    if (m_password != m_confirmPassword) {
        setBusy(false);
        showMessage(sign_in_texts::passwordsDoNotMatch.current(), true);
        co_return false;
    }
    const QString login = m_login.trimmed();
    const QString password = m_password;
    const QString email = m_optionalEmail.trimmed();
    // With an address, the first press sends the code and the second registers with it. Without
    // one, the first press registers directly.
    if (!email.isEmpty() && !m_registrationCodeSent) {
        // The first press with an address only sends its code.
        co_await sendEmailCode(true);
        co_return false;
    }
    // Absent values tell the session that no code or address was given, which an empty string
    // would leave unclear.
    const std::optional<QString> code =
        m_registrationCodeSent ? std::optional<QString>(m_registrationCode.trimmed()) : std::nullopt;
    const std::optional<QString> address = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
    co_return co_await session().registerWithLoginPassword(code, address, login, password);
}

// Offers the device-limit dialog first, as a full account is a failure the user can resolve. Only
// if that dialog is not shown, fails or returns false does the message appear.
QCoro::Task<> SignInFormState::reportFailure(std::function<QString()> failureText)
{
    const QPointer<SignInFormState> self(this);
    const Outcome<bool> dialog = co_await outcomeOf(showDeviceLimitDialogIfPending());
    if (dialog.failure)
        logLine(QStringLiteral("⚠️ Device limit dialog failed: %1").arg(textFormOf(dialog.failure)));
    // The text is made only now, after the dialog, so it uses the language and the session error
    // of this moment.
    if (self && self->isShown() && !dialog.value.value_or(false))
        showMessage(failureText(), true);
}

// ---- Sign-in with Telegram, Apple, Google ----

void SignInFormState::telegramPressed() { spawnLogged(onTelegramPressed(), QStringLiteral("Telegram sign-in")); }
void SignInFormState::applePressed() { spawnLogged(onApplePressed(), QStringLiteral("Apple sign-in")); }
void SignInFormState::googlePressed() { spawnLogged(onGooglePressed(), QStringLiteral("Google sign-in")); }

QCoro::Task<> SignInFormState::onTelegramPressed() { return onSsoPressed(SsoButton::telegram); }
QCoro::Task<> SignInFormState::onApplePressed() { return onSsoPressed(SsoButton::apple); }
QCoro::Task<> SignInFormState::onGooglePressed() { return onSsoPressed(SsoButton::google); }

QString SignInFormState::ssoFailureText(const QString &fallback) const
{
    // The session's own reason wins; an absent or empty one gives the general text of the
    // provider.
    const QString reason = session().lastError().value_or(QString());
    return reason.isEmpty() ? fallback : reason;
}

// The common path of the three provider buttons: gate, sign-in, then silence or a failure report.
QCoro::Task<> SignInFormState::onSsoPressed(SsoButton button)
{
    if (m_busy)
        co_return;
    const QPointer<SignInFormState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    QString capability;
    switch (button) {
    case SsoButton::telegram: capability = QStringLiteral("telegram_auth_challenge_v1"); break;
    case SsoButton::apple: capability = QStringLiteral("apple_sso_auth_v1"); break;
    case SsoButton::google: capability = QStringLiteral("google_sso_auth_v1"); break;
    }
    const bool allowed = co_await checkVersionGate(capability);
    if (!allowed || !shown())
        co_return;
    setBusy(true);
    SessionController &controller = session();
    const bool registering = m_flow == Flow::Registration;
    // Only picks and returns a task and is no coroutine itself, so its references to the locals
    // are not needed once it has returned.
    const auto signIn = [&]() -> QCoro::Task<bool> {
        if (button == SsoButton::telegram)
            return openTelegramSheet(registering);
        if (button == SsoButton::apple)
            return registering ? controller.registerWithApple() : controller.signInWithApple();
        // The same call serves login and registration, unlike the pair for Apple.
        return controller.signInWithGoogle();
    };
    const Outcome<bool> signedIn = co_await outcomeOf(signIn());
    if (signedIn.failure)
        logLine(QStringLiteral("⚠️ Sign-in with a provider failed: %1").arg(textFormOf(signedIn.failure)));
    if (!shown())
        co_return;
    setBusy(false);
    if (signedIn.value.value_or(false))
        co_return;
    // Someone who closes the provider's window knows why nothing happened. Telegram is left out of
    // this test, so a false from its sheet goes on to the report.
    if (button != SsoButton::telegram && controller.cancelledByUser())
        co_return;
    co_await reportFailure([this, button] {
        switch (button) {
        // Leaves the switch for the fixed text below: for Telegram the session's last error is not
        // shown.
        case SsoButton::telegram: break;
        case SsoButton::apple: return ssoFailureText(sign_in_texts::appleFailed.current());
        case SsoButton::google: return ssoFailureText(sign_in_texts::googleFailed.current());
        }
        return sign_in_texts::telegramFailed.current();
    });
}

} // namespace tavin
