// The sign-in form half of the gate state: fields, flow and method, the
// method chips the policy allows, submit, and the sign-in-with buttons.
#include "accounts/sign_in/auth_gate_state.h"

#include "accounts/session/session_controller.h"
#include "accounts/sign_in/sign_in_texts.h"

#include "backend/client_version_policy.h"
#include "core/async.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"

namespace tavin {

namespace {

// Chip order on the screen.
constexpr AuthGateState::Method kChipOrder[] = {AuthGateState::Method::EmailOtp, AuthGateState::Method::LoginPassword,
                                                AuthGateState::Method::SeedPhrase};

// The names the version policy is asked with. The submit coroutines pass the same strings to
// checkVersionGate as literals, so a renamed capability has to change in both places, or a chip
// and its submit would follow different rules.
QString capabilityOf(AuthGateState::Method method)
{
    switch (method) {
    case AuthGateState::Method::EmailOtp: return QStringLiteral("email_otp_auth_v1");
    case AuthGateState::Method::LoginPassword: return QStringLiteral("login_password_auth_v1");
    case AuthGateState::Method::SeedPhrase: return QStringLiteral("seed_phrase_auth_v1");
    }
    return {};
}

// These names form the second half of fieldsKey() and must differ from one another: with two equal
// names, selectMethod would see no change of key and leave out fieldsKeyChanged.
const char *nameOf(AuthGateState::Method method)
{
    switch (method) {
    case AuthGateState::Method::EmailOtp: return "emailOtp";
    case AuthGateState::Method::LoginPassword: return "loginPassword";
    case AuthGateState::Method::SeedPhrase: return "seedPhrase";
    }
    return "";
}

// Returns whether the value changed. Comparing first means a repeated value causes no signal,
// which also ends the loop when a bound text field writes back the text it was just given.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Sets the field and emits its change signal when the value changed.
template <typename T>
void assignAndNotify(AuthGateState *state, T &field, const T &value, void (AuthGateState::*changed)())
{
    // The field already holds the new value when the signal goes out, so a slot that reads the
    // property sees it.
    if (assign(field, value))
        emit(state->*changed)();
}

} // namespace

// One key for each pair of flow and method: login with an email code gives "login-emailOtp",
// registration with a recovery phrase gives "register-seedPhrase".
QString AuthGateState::fieldsKey() const
{
    return QString::fromLatin1(m_flow == Flow::Login ? "login-" : "register-") + QString::fromLatin1(nameOf(m_method));
}

void AuthGateState::setEmailCode(const QString &text) { assignAndNotify(this, m_emailCode, text, &AuthGateState::emailCodeChanged); }

void AuthGateState::setLogin(const QString &text) { assignAndNotify(this, m_login, text, &AuthGateState::loginChanged); }

void AuthGateState::setPassword(const QString &text) { assignAndNotify(this, m_password, text, &AuthGateState::passwordChanged); }

void AuthGateState::setConfirmPassword(const QString &text) { assignAndNotify(this, m_confirmPassword, text, &AuthGateState::confirmPasswordChanged); }

void AuthGateState::setRegistrationCode(const QString &text) { assignAndNotify(this, m_registrationCode, text, &AuthGateState::registrationCodeChanged); }

// Asks the policy on each call and keeps no copy, so after a policy change it is enough to
// announce the change and let the views read again.
bool AuthGateState::isMethodAllowed(Method method) const { return !policy().isFeatureDisabled(capabilityOf(method)); }

// Follows kChipOrder, so the first entry is also the fallback that reselectAllowedMethod takes.
// With email codes disabled the list holds LoginPassword, then SeedPhrase; with all three disabled
// it is empty.
QVariantList AuthGateState::allowedMethods() const
{
    QVariantList methods;
    for (const Method method : kChipOrder) {
        if (isMethodAllowed(method))
            methods << int(method);
    }
    return methods;
}

bool AuthGateState::telegramVisible() const
{
    return !policy().isFeatureDisabled(QStringLiteral("telegram_auth_challenge_v1"));
}

// Needs both the probe's answer and the policy's consent. Either half can change alone, which is
// why probeAppleAvailability and onPolicyChanged both emit policyViewChanged.
bool AuthGateState::appleVisible() const
{
    return m_appleAvailable && !policy().isFeatureDisabled(QStringLiteral("apple_sso_auth_v1"));
}

bool AuthGateState::googleVisible() const
{
    return m_googleAvailable && !policy().isFeatureDisabled(QStringLiteral("google_sso_auth_v1"));
}

void AuthGateState::onPolicyChanged()
{
    if (!isShown())
        return;
    emit policyViewChanged();
    // The flag joins several policy changes into one queued call: while one is waiting, further
    // changes only emit the signal above.
    if (isMethodAllowed(m_method) || m_reselectQueued)
        return;
    // After the chips were rebuilt, and only if it still holds then.
    m_reselectQueued = true;
    // The call is queued on this object, so Qt drops it if the object is destroyed first.
    QMetaObject::invokeMethod(this, &AuthGateState::reselectAllowedMethod, Qt::QueuedConnection);
}

void AuthGateState::reselectAllowedMethod()
{
    // Cleared before the checks, so an early return does not block the next reselection.
    m_reselectQueued = false;
    // Tested again because, since the call was queued, the policy may have allowed the method
    // again or the user may have picked another one.
    if (!isShown() || isMethodAllowed(m_method))
        return;
    const QVariantList allowed = allowedMethods();
    // If the policy allows no method at all, the old selection stays.
    if (!allowed.isEmpty())
        selectMethod(Method(allowed.first().toInt()));
}

// Called after m_flow or m_method was assigned, since it branches on the new values. The
// registration flag must fall here because submitRegistration reads it to decide whether a code
// has to be sent first.
void AuthGateState::resetFormFlags()
{
    setCodeSent(false);
    setRegistrationCodeSent(false);
    clearRecoveryConfirmation();
    if (m_method != Method::SeedPhrase)
        return;
    // Registration gets a new phrase and login starts with an empty one. This also happens when
    // the current flow or method is chosen again, so a phrase on display is then replaced.
    if (m_flow == Flow::Registration)
        applyNewRecoveryPhrase();
    else
        applyRecoveryPhrase(QString());
}

void AuthGateState::selectFlow(Flow flow)
{
    // The key is taken before the assignment so that it can be compared afterwards. The reset runs
    // even when the flow stays the same, and fieldsKeyChanged comes last, so a view that rebuilds
    // its fields on it finds the flags already reset.
    const QString key = fieldsKey();
    if (assign(m_flow, flow))
        emit flowChanged();
    resetFormFlags();
    if (key != fieldsKey())
        emit fieldsKeyChanged();
}

// Keeps the same order as selectFlow. It serves the user's choice as well as
// reselectAllowedMethod, so a method withdrawn by the policy also loses its sent-code flags.
void AuthGateState::selectMethod(Method method)
{
    const QString key = fieldsKey();
    if (assign(m_method, method))
        emit selectedMethodChanged();
    resetFormFlags();
    if (key != fieldsKey())
        emit fieldsKeyChanged();
}

void AuthGateState::chooseLanguage(const QString &code)
{
    // An empty code is passed on as no value, not as a locale with an empty name.
    const std::optional<QString> chosen = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    spawnLogged(AppearanceSettings::instance().setLocale(chosen), QStringLiteral("Language choice"));
}

void AuthGateState::submitForm() { spawnLogged(submit(), QStringLiteral("Sign-in form submit")); }

// Runs one attempt from the busy flag to the final message. The attempt itself is in submitSignIn
// or submitRegistration, which return true only for a completed sign-in; after false, a pending
// device limit dialog comes before the general failure text.
QCoro::Task<> AuthGateState::submit()
{
    // The object can be destroyed while the coroutine is suspended. The QPointer then becomes
    // null, and the lambda tests it before it calls isShown(), so no member of a deleted object is
    // touched.
    const QPointer<AuthGateState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    setBusy(true);
    bool signedIn = false;
    try {
        if (m_flow == Flow::Login)
            signedIn = co_await submitSignIn();
        else
            signedIn = co_await submitRegistration();
    } catch (...) {
        // Whatever failed, the form must not stay disabled.
        logLine(QStringLiteral("⚠️ Sign-in form submit failed: %1").arg(textFormOf(std::current_exception())));
    }
    if (!shown())
        co_return;
    setBusy(false);
    if (signedIn)
        co_return;
    // The dialog has its own try block: if it throws, resolved stays false and the user still gets
    // the failure message.
    bool resolved = false;
    try {
        resolved = co_await showDeviceLimitDialogIfPending();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Device limit dialog failed: %1").arg(textFormOf(std::current_exception())));
    }
    // Asked again because the dialog suspended the coroutine and the gate may have closed
    // meanwhile.
    if (shown() && !resolved)
        showMessage(sign_in_texts::actionFailed.current(), true);
}

// The step shared by sign-in and registration with a phrase. No value means that the version check
// refused, the gate closed or the phrase did not pass its check.
QCoro::Task<std::optional<QString>> AuthGateState::allowedRecoveryPhrase()
{
    const QPointer<AuthGateState> self(this);
    // The order within the condition matters: the await comes first, then self, and only then a
    // member call.
    if (!(co_await checkVersionGate(QStringLiteral("seed_phrase_auth_v1"))) || !self || !self->isShown())
        co_return std::nullopt;
    // Collected after the await, so the phrase is the one in the form at this moment, not at the
    // press.
    const QString phrase = collectRecoveryPhrase();
    if (!checkRecoveryPhrase(phrase))
        co_return std::nullopt;
    co_return phrase;
}

QCoro::Task<bool> AuthGateState::submitSignIn()
{
    const QPointer<AuthGateState> self(this);
    // Fetched before the first await, so the later calls need no member of this object to reach
    // the controller.
    SessionController &controller = session();
    switch (m_method) {
    case Method::SeedPhrase: {
        const std::optional<QString> phrase = co_await allowedRecoveryPhrase();
        if (!phrase || !self)
            co_return false;
        co_return co_await controller.signInWithSeedPhrase(*phrase);
    }
    case Method::LoginPassword: {
        if (!(co_await checkVersionGate(QStringLiteral("login_password_auth_v1"))) || !self)
            co_return false;
        // The login loses its outer spaces, so " user1 " is sent as "user1". The password goes as
        // typed, since a space can be part of it.
        co_return co_await controller.signInWithLoginPassword(m_login.trimmed(), m_password);
    }
    case Method::EmailOtp: {
        if (!(co_await checkVersionGate(QStringLiteral("email_otp_auth_v1"))) || !self)
            co_return false;
        co_return co_await controller.signInWithEmailCode(m_emailCode.trimmed(), m_email.trimmed());
    }
    }
    co_return false;
}

QCoro::Task<bool> AuthGateState::submitRegistration()
{
    const QPointer<AuthGateState> self(this);
    SessionController &controller = session();
    switch (m_method) {
    case Method::SeedPhrase: {
        const std::optional<QString> phrase = co_await allowedRecoveryPhrase();
        if (!phrase || !self)
            co_return false;
        // Without the user's confirmation the controller is not called, so no registration begins
        // with a phrase that was not confirmed as saved.
        if (phraseSaved())
            co_return co_await controller.registerWithSeedPhrase(*phrase);
        setBusy(false);
        showMessage(sign_in_texts::confirmPhraseSaved.current(), true);
        co_return false;
    }
    case Method::EmailOtp: {
        if (!(co_await checkVersionGate(QStringLiteral("email_otp_auth_v1"))) || !self)
            co_return false;
        co_return co_await controller.registerWithEmailCode(m_emailCode.trimmed(), m_email.trimmed());
    }
    case Method::LoginPassword: {
        if (!(co_await checkVersionGate(QStringLiteral("login_password_auth_v1"))) || !self || !self->isShown())
            co_return false;
        // An exact comparison, as the password is not trimmed anywhere here: "abc" and "abc "
        // count as different.
        if (m_password != m_confirmPassword) {
            setBusy(false);
            showMessage(sign_in_texts::passwordsDoNotMatch.current(), true);
            co_return false;
        }
        const QString login = m_login.trimmed();
        const QString password = m_password;
        const QString email = m_optionalEmail.trimmed();
        if (!email.isEmpty() && !m_registrationCodeSent) {
            // The first press with an address only sends its code.
            co_await sendEmailCode(true);
            co_return false;
        }
        // Without an address and a sent code, both optionals are empty and the account rests on
        // login and password alone. With an address this point is reached only once the code was
        // sent, so both are filled.
        const std::optional<QString> code =
            m_registrationCodeSent ? std::optional<QString>(m_registrationCode.trimmed()) : std::nullopt;
        const std::optional<QString> address = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
        co_return co_await controller.registerWithLoginPassword(code, address, login, password);
    }
    }
    co_return false;
}

// ---- Sign-in with Telegram, Apple, Google ----

void AuthGateState::telegramPressed() { spawnLogged(onTelegramPressed(), QStringLiteral("Telegram sign-in")); }
void AuthGateState::applePressed() { spawnLogged(onApplePressed(), QStringLiteral("Apple sign-in")); }
void AuthGateState::googlePressed() { spawnLogged(onGooglePressed(), QStringLiteral("Google sign-in")); }

// The three wrappers return the task of onSsoPressed directly and differ only in the button they
// name.
QCoro::Task<> AuthGateState::onTelegramPressed() { return onSsoPressed(SsoButton::telegram); }
QCoro::Task<> AuthGateState::onApplePressed() { return onSsoPressed(SsoButton::apple); }
QCoro::Task<> AuthGateState::onGooglePressed() { return onSsoPressed(SsoButton::google); }

// Prefers the session's own reason; a missing and an empty error both lead to the fallback.
QString AuthGateState::ssoFailureText(const QString &fallback) const
{
    const QString reason = session().lastError().value_or(QString());
    return reason.isEmpty() ? fallback : reason;
}

// The common path of the three buttons: version check, provider, device limit dialog, message. The
// gate may close during each await, so shown() is asked again after each one.
QCoro::Task<> AuthGateState::onSsoPressed(SsoButton button)
{
    if (m_busy)
        co_return;
    const QPointer<AuthGateState> self(this);
    const auto shown = [&self] { return self && self->isShown(); };
    // The same names that telegramVisible, appleVisible and googleVisible ask the policy with, so
    // a button and its press follow one rule.
    QString capability;
    switch (button) {
    case SsoButton::telegram: capability = QStringLiteral("telegram_auth_challenge_v1"); break;
    case SsoButton::apple: capability = QStringLiteral("apple_sso_auth_v1"); break;
    case SsoButton::google: capability = QStringLiteral("google_sso_auth_v1"); break;
    }
    if (!(co_await checkVersionGate(capability)) || !shown())
        co_return;
    setBusy(true);
    SessionController &controller = session();
    bool signedIn = false;
    try {
        // The flow reaches each provider differently: Telegram takes it as a flag, Apple has one
        // call for each flow, and Google has a single call for both.
        switch (button) {
        case SsoButton::telegram: signedIn = co_await openTelegramSheet(m_flow == Flow::Registration); break;
        case SsoButton::apple:
            if (m_flow == Flow::Login)
                signedIn = co_await controller.signInWithApple();
            else
                signedIn = co_await controller.registerWithApple();
            break;
        case SsoButton::google: signedIn = co_await controller.signInWithGoogle(); break;
        }
    } catch (...) {
        logLine(QStringLiteral("⚠️ Sign-in with a provider failed: %1").arg(textFormOf(std::current_exception())));
    }
    if (!shown())
        co_return;
    setBusy(false);
    if (signedIn)
        co_return;
    // A cancelled Apple or Google sign-in ends quietly, with neither dialog nor message. The
    // controller's mark is not asked for Telegram.
    if (button != SsoButton::telegram && controller.cancelledByUser())
        co_return;
    bool resolved = false;
    try {
        resolved = co_await showDeviceLimitDialogIfPending();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Device limit dialog failed: %1").arg(textFormOf(std::current_exception())));
    }
    if (resolved || !shown())
        co_return;
    switch (button) {
    case SsoButton::telegram: showMessage(sign_in_texts::telegramFailed.current(), true); break;
    case SsoButton::apple: showMessage(ssoFailureText(sign_in_texts::appleFailed.current()), true); break;
    case SsoButton::google: showMessage(ssoFailureText(sign_in_texts::googleFailed.current()), true); break;
    }
}

// Asks the controller whether the button can work at all. A late answer for a closed gate is
// dropped, and an unchanged one emits nothing.
QCoro::Task<> AuthGateState::probeAppleAvailability()
{
    const QPointer<AuthGateState> self(this);
    SessionController &controller = session();
    const bool available = co_await controller.isAppleSignInAvailable();
    if (!self || !self->isShown() || available == m_appleAvailable)
        co_return;
    m_appleAvailable = available;
    emit appleAvailableChanged();
    // appleVisible mixes this answer with the policy, so views that listen to the policy signal
    // must read it again.
    emit policyViewChanged();
}

// The Google counterpart, with the same rules for late and unchanged answers.
QCoro::Task<> AuthGateState::probeGoogleAvailability()
{
    const QPointer<AuthGateState> self(this);
    SessionController &controller = session();
    const bool available = co_await controller.isGoogleSignInAvailable();
    if (!self || !self->isShown() || available == m_googleAvailable)
        co_return;
    m_googleAvailable = available;
    emit googleAvailableChanged();
    emit policyViewChanged();
}

} // namespace tavin
