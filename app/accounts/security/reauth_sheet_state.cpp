/*
 * Runs one re-confirmation of the sign-in, from choosing the method to closing the dialog with the
 * result. showReauthSheet creates the state, opens the route, attaches the route to the state and
 * waits; QML then drives the state through its action methods, which start coroutines on the
 * session. The coroutines share the busy flags and the error text, and after an await they check
 * that the object still exists and is still shown before touching it. Success closes the route
 * with true, and that value travels back through the route's result to the caller of
 * showReauthSheet.
 */
#include "accounts/security/reauth_sheet_state.h"

#include "accounts/recovery/recovery_phrase.h"
#include "accounts/recovery/recovery_phrase_flow_state.h"
#include "accounts/recovery/recovery_texts.h"
#include "accounts/accounts_routes.h"
#include "core/changed_value.h"
#include "accounts/security/security_texts.h"
#include "accounts/session/session_controller.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "accounts/sign_in/sign_in_requests.h"

#include "backend/backend_error_localization.h"
#include "settings/appearance_settings.h"
#include "core/async.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

namespace tavin {

// What the account has outranks how the user signed in: a session opened with a recovery phrase is
// confirmed by e-mail if the account has an address.
ReauthMethod chooseReauthMethod(const AccountSecurityState &state, const QString &authMethod)
{
    // Trimmed, so an address of spaces alone counts as none and the next method gets its turn.
    if (!state.email.value_or(QString()).trimmed().isEmpty())
        return ReauthMethod::email;
    if (state.passwordConfigured)
        return ReauthMethod::password;
    // A Telegram session counts even when the account state does not say that Telegram is linked.
    if (state.telegramLinked || authMethod == QLatin1String(auth_method_labels::telegram))
        return ReauthMethod::telegram;
    if (authMethod == QLatin1String(auth_method_labels::appleSso)
        || authMethod == QLatin1String(auth_method_labels::registerAppleSso))
        return ReauthMethod::apple;
    if (authMethod == QLatin1String("google_sso") || authMethod == QLatin1String("register_google_sso"))
        return ReauthMethod::google;
    if (authMethod == QLatin1String(auth_method_labels::seedPhrase)
        || authMethod == QLatin1String(auth_method_labels::registerSeedPhrase))
        return ReauthMethod::seedPhrase;
    return ReauthMethod::unavailable;
}

QString reauthMethodName(ReauthMethod method)
{
    switch (method) {
    case ReauthMethod::email: return QStringLiteral("email");
    case ReauthMethod::password: return QStringLiteral("password");
    case ReauthMethod::telegram: return QStringLiteral("telegram");
    case ReauthMethod::apple: return QStringLiteral("apple");
    case ReauthMethod::google: return QStringLiteral("google");
    case ReauthMethod::seedPhrase: return QStringLiteral("seedPhrase");
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration.
    case ReauthMethod::unavailable: break;
    }
    return QStringLiteral("unavailable");
}

// The login field starts with the account's login. It is read from m_account because the parameter
// has been moved from by then, so m_account must stay declared before m_login.
ReauthSheetState::ReauthSheetState(ReauthSheetServices services, AccountSecurityState account, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_account(std::move(account)),
      m_login(m_account.login.value_or(QString()))
{
    // A text of the table reads in the new language.
    onLanguageChange(this, [this] { emit errorTextChanged(); });
}

ReauthSheetState::~ReauthSheetState() { dispose(); }

// Dereferenced unchecked: showReauthSheet refuses a null session before it creates the state.
SessionController &ReauthSheetState::session() const { return *m_services.session; }

ReauthMethod ReauthSheetState::chooseMethod() const
{
    return chooseReauthMethod(m_account, session().authMethod().value_or(QString()));
}

std::optional<QString> ReauthSheetState::accountEmail() const
{
    // The same trimming as in chooseReauthMethod, so when the e-mail method is chosen there is an
    // address to send to.
    const QString email = m_account.email.value_or(QString()).trimmed();
    return email.isEmpty() ? std::nullopt : std::optional<QString>(email);
}

void ReauthSheetState::setEmailCode(const QString &text)
{
    setIfChanged(this, m_emailCode, text, &ReauthSheetState::fieldsChanged);
}

void ReauthSheetState::setLogin(const QString &text)
{
    setIfChanged(this, m_login, text, &ReauthSheetState::fieldsChanged);
}

void ReauthSheetState::setPassword(const QString &text)
{
    setIfChanged(this, m_password, text, &ReauthSheetState::fieldsChanged);
}

void ReauthSheetState::setRecoveryPhrase(const QString &text)
{
    setIfChanged(this, m_recoveryPhrase, text, &ReauthSheetState::fieldsChanged);
}

void ReauthSheetState::setFlag(bool &flag, bool on) { setIfChanged(this, flag, on, &ReauthSheetState::flagsChanged); }

void ReauthSheetState::setErrorText(LiveText text)
{
    if (m_errorText.assign(std::move(text)))
        emit errorTextChanged();
}

void ReauthSheetState::attach(RouteHandle route)
{
    // The route is stored first, so whenever isShown() is true closeWith() has a route to close.
    m_route = std::move(route);
    m_attached = true;
}

void ReauthSheetState::dispose()
{
    if (m_disposed)
        return;
    // Final: isShown() stays false from here on, which makes coroutines still waiting on the
    // session stop at their next check. Later calls, such as the destructor's, return early.
    m_disposed = true;
    m_emailCode.clear();
    m_login.clear();
    m_password.clear();
    m_recoveryPhrase.clear();
}

void ReauthSheetState::closeWith(bool result)
{
    // The result given here is what showReauthSheet reads from the route.
    if (UiHost *ui = m_services.ui)
        ui->close(m_route, result);
}

void ReauthSheetState::firstFrameShown()
{
    // A call before attach() does not use up the first frame; a later call can still send the
    // code.
    if (m_firstFrameSeen || !isShown())
        return;
    m_firstFrameSeen = true;
    if (chooseMethod() == ReauthMethod::email)
        sendCodeAction();
}

void ReauthSheetState::confirmAction() { spawnLogged(confirm(), QStringLiteral("Re-authentication")); }
void ReauthSheetState::sendCodeAction() { spawnLogged(sendCode(), QStringLiteral("Re-authentication code request")); }

void ReauthSheetState::importRecoveryBackupAction()
{
    spawnLogged(importRecoveryBackup(), QStringLiteral("Re-authentication backup import"));
}

void ReauthSheetState::cancel()
{
    // Ignored while a confirmation runs, so the dialog cannot report false for a sign-in that is
    // just being accepted. A code request does not block it.
    if (!m_busy && isShown())
        closeWith(false);
}

QCoro::Task<> ReauthSheetState::sendCode()
{
    const std::optional<QString> email = accountEmail();
    if (m_sendingCode || !email || !isShown())
        co_return;
    // The sheet may be destroyed during the await; this pointer then becomes null, where `this`
    // would dangle.
    const QPointer<ReauthSheetState> self(this);
    setFlag(m_sendingCode, true);
    setErrorText(LiveText());
    const Outcome<void> outcome = co_await outcomeOf(session().requestEmailCode(*email));
    if (!self || !isShown())
        co_return;
    // A failed repeat leaves m_codeSent as it was, so a code sent earlier still counts as sent.
    if (outcome.failure)
        setErrorText(LiveText(localizeAccountActionError(outcome.failure)));
    else
        setFlag(m_codeSent, true);
    setFlag(m_sendingCode, false);
}

QCoro::Task<> ReauthSheetState::confirm()
{
    if (m_busy || !isShown())
        co_return;
    const QPointer<ReauthSheetState> self(this);
    setFlag(m_busy, true);
    setErrorText(LiveText());
    const ReauthMethod chosen = chooseMethod();
    // Telegram takes its own path: the pushed sheet shows the errors, and openTelegram() closes
    // this one on success.
    if (chosen == ReauthMethod::telegram) {
        co_await openTelegram();
        // After a success this sheet may already be gone or disposed, hence the check.
        if (self && isShown())
            setFlag(m_busy, false);
        co_return;
    }

    SessionController &s = session();
    // The exception is kept rather than handled in the catch block, so success, refusal and
    // failure all pass the same check that the sheet is still there.
    std::exception_ptr failure;
    bool confirmed = false;
    try {
        switch (chosen) {
        case ReauthMethod::email:
            confirmed = co_await s.reauthenticateWithEmailCode(m_emailCode.trimmed(), accountEmailText());
            break;
        case ReauthMethod::password:
            // The login is trimmed, the password is sent exactly as typed because spaces can
            // belong to it.
            confirmed = co_await s.reauthenticateWithLoginPassword(m_login.trimmed(), m_password);
            break;
        case ReauthMethod::apple: confirmed = co_await s.reauthenticateWithApple(); break;
        case ReauthMethod::google:
            // A Google account is never exchanged for a session here.
            (void)co_await s.requestGoogleAccount();
            break;
        case ReauthMethod::seedPhrase:
            confirmed = co_await s.reauthenticateWithSeedPhrase(normalizeRecoveryPhrase(m_recoveryPhrase));
            break;
        // Telegram has returned above; with no method `confirmed` stays false and an error text
        // follows.
        case ReauthMethod::telegram:
        case ReauthMethod::unavailable: break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isShown())
        co_return;
    if (failure) {
        setErrorText(LiveText(localizeAccountActionError(failure)));
    } else if (confirmed) {
        setFlag(m_busy, false);
        closeWith(true);
        co_return;
    } else if (const auto &text = s.lastError(); text && !text->isEmpty()) {
        // The session's own reason comes before the general text below.
        setErrorText(LiveText(*text));
    } else {
        setErrorText(LiveText(security_texts::couldNotConfirm));
    }
    setFlag(m_busy, false);
}

QCoro::Task<> ReauthSheetState::openTelegram()
{
    const QPointer<ReauthSheetState> self(this);
    // The handler holds a guarded pointer because the Telegram sheet may call it after this sheet
    // has gone.
    TelegramConfirmedHandler onConfirmed =
        [self](TelegramAuthChallenge challenge) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return security_texts::couldNotConfirm.current();
        co_return co_await self->completeTelegramReauth(std::move(challenge));
    };
    const bool confirmed = co_await showAccountTelegramSheet(m_services, std::move(onConfirmed));
    if (confirmed && self && isShown())
        closeWith(true);
}

QCoro::Task<std::optional<QString>> ReauthSheetState::completeTelegramReauth(TelegramAuthChallenge challenge)
{
    SessionController &s = session();
    // After this await only the session is used, not the sheet's fields.
    if (co_await s.reauthenticateWithTelegram(std::move(challenge)))
        co_return std::nullopt;
    const auto &text = s.lastError();
    co_return text && !text->isEmpty() ? *text : security_texts::couldNotConfirm.current();
}

void ReauthSheetState::pasteRecoveryPhrase()
{
    if (m_busy || m_importing)
        return;
    QString text;
    if (m_services.readClipboard) {
        text = m_services.readClipboard();
    } else if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        text = clipboard->text();
    }
    const QString phrase = normalizeRecoveryPhrase(text);
    // Nothing usable on the clipboard keeps the typed phrase and any error as they are.
    if (phrase.isEmpty())
        return;
    setRecoveryPhrase(phrase);
    setErrorText(LiveText());
}

QCoro::Task<> ReauthSheetState::importRecoveryBackup()
{
    if (m_busy || m_importing || !isShown())
        co_return;
    const QPointer<ReauthSheetState> self(this);
    const std::optional<QString> password = co_await askBackupPassword(m_services.ui, true);
    // Without a password the import ends silently: no flag was set and no error is shown.
    if (!password || !self || !isShown())
        co_return;
    setFlag(m_importing, true);
    setErrorText(LiveText());
    BackupFileDialogs &dialogs = m_services.backupDialogs ? *m_services.backupDialogs : QtBackupFileDialogs::instance();
    // Lives in the coroutine's frame, so it outlasts the await on importBackup.
    RecoveryBackupService service(dialogs, m_services.backupIterations);
    const Outcome<std::optional<QString>> outcome = co_await outcomeOf(service.importBackup(*password));
    if (!self || !isShown())
        co_return;
    if (outcome.failure) {
        setErrorText(LiveText(recovery_texts::bkOpenFailed));
    } else if (!*outcome.value || (*outcome.value)->isEmpty()) {
        setErrorText(LiveText(recovery_texts::bkNotSelected));
    } else {
        // Only fills the field; the user still has to confirm with it.
        setRecoveryPhrase(**outcome.value);
        setErrorText(LiveText());
    }
    setFlag(m_importing, false);
}

QCoro::Task<bool> showAccountTelegramSheet(const ReauthSheetServices &services, TelegramConfirmedHandler onConfirmed)
{
    // Everything needed is copied before the task is returned, so `services` need not outlive this
    // call.
    TelegramSheetServices telegram;
    telegram.session = services.session;
    telegram.ui = services.ui;
    telegram.clock = services.clock;
    telegram.openUrl = services.openUrl;
    telegram.resolveFreeProxy = services.resolveFreeProxy;
    telegram.pollPeriod = services.telegramPollPeriod;
    TelegramSheetOptions options;
    options.isRegistration = false;
    options.fullScreenDialog = false;
    options.onConfirmed = std::move(onConfirmed);
    return showTelegramSignInSheet(std::move(telegram), std::move(options));
}

QCoro::Task<bool> showReauthSheet(ReauthSheetServices services, AccountSecurityState account)
{
    // Taken before `services` is moved into the state.
    UiHost *ui = services.ui;
    if (!ui || !services.session)
        co_return false;
    // Guarded, since the state may be destroyed before the route's result arrives.
    const QPointer<ReauthSheetState> state = new ReauthSheetState(std::move(services), std::move(account));
    // Without this the QML engine could claim the parentless object and garbage-collect it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    const RouteHandle route =
        ui->openWithState(accounts_routes::reauth, QStringLiteral("sheet"), state, RouteOptions::dialog(false));
    // A route that has already finished is not attached, so the state never counts as shown.
    if (!route.isFinished())
        state->attach(route);
    const RouteResult result = co_await route.result();
    if (state)
        state->dispose();
    // A route that ended without a value counts as not confirmed.
    co_return result && result->toBool();
}

} // namespace tavin
