/*
 * Drives the account security sheet from its buttons to its snack bars. An action passes through
 * runAction, which raises its busy flag, ensures a fresh confirmation and then runs the body; the
 * body calls the controller and reports the result. Telegram linking instead finishes inside a
 * callback given to its own sheet. The section can close or be destroyed during a wait, so later
 * steps first check the guarded pointer and isShown. Opening the sheet creates the state, attaches
 * it to its route and disposes of it once the route ends.
 */
#include "accounts/security/account_security_section_state.h"

#include "accounts/accounts_routes.h"
#include "core/changed_value.h"
#include "accounts/security/security_texts.h"
#include "accounts/session/session_controller.h"

#include "backend/backend_error_localization.h"
#include "core/async.h"

#include <QQmlEngine>

namespace tavin {

using namespace security_texts;

AccountSecuritySectionState::AccountSecuritySectionState(AccountSecuritySectionServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // The account properties read straight from the controller, so its signal must be passed on
    // for bindings to follow, including when the confirmation window ends.
    connect(m_services.controller, &AccountSecurityController::stateChanged, this,
            &AccountSecuritySectionState::accountChanged);
    // A known login fills the field once; later controller changes do not overwrite what the user
    // typed.
    const QString login = m_services.controller->state().login.value_or(QString()).trimmed();
    if (!login.isEmpty())
        m_login = login;
}

AccountSecuritySectionState::~AccountSecuritySectionState() { dispose(); }

void AccountSecuritySectionState::setEmail(const QString &text)
{
    setIfChanged(this, m_email, text, &AccountSecuritySectionState::fieldsChanged);
}

void AccountSecuritySectionState::setEmailCode(const QString &text)
{
    setIfChanged(this, m_emailCode, text, &AccountSecuritySectionState::fieldsChanged);
}

void AccountSecuritySectionState::setLogin(const QString &text)
{
    setIfChanged(this, m_login, text, &AccountSecuritySectionState::fieldsChanged);
}

void AccountSecuritySectionState::setPassword(const QString &text)
{
    setIfChanged(this, m_password, text, &AccountSecuritySectionState::fieldsChanged);
}

void AccountSecuritySectionState::setFlag(bool &flag, bool on)
{
    setIfChanged(this, flag, on, &AccountSecuritySectionState::flagsChanged);
}

void AccountSecuritySectionState::attach(RouteHandle route)
{
    // Until this call isShown is false, and runAction starts nothing.
    m_route = std::move(route);
    m_attached = true;
}

void AccountSecuritySectionState::dispose()
{
    // Both the sheet's end and the destructor call this, so the second call does nothing. The flag
    // is not lowered again, which keeps isShown false and stops actions still waiting. The fields
    // are emptied without a signal.
    if (m_disposed)
        return;
    m_disposed = true;
    m_email.clear();
    m_emailCode.clear();
    m_login.clear();
    m_password.clear();
}

void AccountSecuritySectionState::close()
{
    if (isShown())
        m_services.ui->close(m_route);
}

void AccountSecuritySectionState::showMessage(const QString &text)
{
    m_services.ui->showSnack(text, SnackOptions::seconds(4));
}

ReauthSheetServices AccountSecuritySectionState::reauthServices() const
{
    ReauthSheetServices services = m_services.reauth;
    services.session = m_services.session;
    services.ui = m_services.ui;
    return services;
}

QCoro::Task<> AccountSecuritySectionState::refreshHost()
{
    // Calling an empty std::function would throw, so a missing refresh is skipped.
    if (m_services.refreshHost)
        co_await m_services.refreshHost();
}

QCoro::Task<bool> AccountSecuritySectionState::ensureFreshSession()
{
    AccountSecurityController &controller = *m_services.controller;
    if (controller.isFresh())
        co_return true;
    const QPointer<AccountSecuritySectionState> self(this);
    bool confirmed = false;
    if (m_services.showReauth)
        confirmed = co_await m_services.showReauth(controller.state());
    else
        confirmed = co_await showReauthSheet(reauthServices(), controller.state());
    // If the section closed meanwhile, the answer is dropped: no message is shown and no
    // confirmation is recorded.
    if (!self || !isShown())
        co_return false;
    if (!confirmed) {
        showMessage(couldNotConfirmTryAgain.current());
        co_return false;
    }
    // This opens a new 10-minute window, without which the controller would refuse the action that
    // follows.
    m_services.controller->markConfirmedNow();
    showMessage(confirmedForTenMinutes.current());
    co_return true;
}

bool AccountSecuritySectionState::handleActionResult(const AccountActionResult &result)
{
    if (result.ok)
        return true;
    // The backend can refuse while the local window still runs. Clearing the confirmation makes
    // the next attempt ask for re-authentication instead of meeting the same refusal.
    if (isFreshSessionFailure(result)) {
        m_services.controller->clearConfirmation();
        showMessage(couldNotConfirmTryAgain.current());
        return false;
    }
    const QString message = result.message.trimmed();
    showMessage(message.isEmpty() ? actionFailed.current() : message);
    return false;
}

void AccountSecuritySectionState::showActionError(std::exception_ptr error)
{
    // This also covers the controller's own exception, raised when the window runs out between the
    // check in runAction and the call.
    if (isFreshSessionFailure(error)) {
        m_services.controller->clearConfirmation();
        showMessage(couldNotConfirmTryAgain.current());
        return;
    }
    showMessage(localizeAccountActionError(error));
}

// The flag is a reference to a member of this object, so it must not be touched once the guarded
// pointer is null.
QCoro::Task<> AccountSecuritySectionState::runAction(bool &flag, std::function<QCoro::Task<>()> body)
{
    // The flag doubles as a lock: a second press while the same action runs is ignored, while
    // other actions have flags of their own.
    if (flag || !isShown())
        co_return;
    const QPointer<AccountSecuritySectionState> self(this);
    setFlag(flag, true);
    const bool fresh = co_await ensureFreshSession();
    if (!self || !isShown())
        co_return;
    if (fresh) {
        // The body's lambda keeps its captures in the std::function, which lives in this
        // coroutine's frame until the body ends. Catching the failure as an outcome lets the flag
        // be lowered below.
        const Outcome<void> outcome = co_await outcomeOf(body());
        if (!self || !isShown())
            co_return;
        if (outcome.failure)
            showActionError(outcome.failure);
    }
    // Reached after success, failure and a declined confirmation alike, so the button becomes
    // usable again.
    setFlag(flag, false);
}

// Each body runs after a fresh session was ensured; a body returns quietly
// when the section is gone after a wait.

QCoro::Task<> AccountSecuritySectionState::requestEmailCode()
{
    co_await runAction(m_sendingCode, [this]() -> QCoro::Task<> {
        const QPointer<AccountSecuritySectionState> self(this);
        const AccountActionResult result = co_await m_services.controller->requestEmailLinkCode(m_email);
        // The order matters: the pointer is tested before any member is read, and the result is
        // handled last because that may show a message.
        if (!self || !isShown() || !handleActionResult(result))
            co_return;
        // Only a success sets this and nothing here clears it, so a later failed resend leaves it
        // on.
        setFlag(m_codeSent, true);
        const QString message = result.message.trimmed();
        showMessage(message.isEmpty() ? codeSentToEmail.current() : message);
    });
}

QCoro::Task<> AccountSecuritySectionState::confirmEmail()
{
    co_await runAction(m_confirmingEmail, [this]() -> QCoro::Task<> {
        const QPointer<AccountSecuritySectionState> self(this);
        const AccountActionResult result = co_await m_services.controller->confirmEmailLink(m_emailCode, m_email);
        if (!self || !isShown() || !handleActionResult(result))
            co_return;
        // The success message waits for the host's refresh; if the section closes during it, no
        // message appears.
        co_await refreshHost();
        if (!self || !isShown())
            co_return;
        const QString message = result.message.trimmed();
        showMessage(message.isEmpty() ? emailConfirmed.current() : message);
    });
}

QCoro::Task<> AccountSecuritySectionState::saveLoginPassword()
{
    co_await runAction(m_savingPassword, [this]() -> QCoro::Task<> {
        const QPointer<AccountSecuritySectionState> self(this);
        const AccountActionResult result = co_await m_services.controller->setLoginPassword(m_login, m_password);
        if (!self || !isShown() || !handleActionResult(result))
            co_return;
        // The password is dropped before the refresh, so it does not stay in the field while that
        // runs or if it fails. The setter also tells the bound field.
        setPassword(QString());
        co_await refreshHost();
        if (!self || !isShown())
            co_return;
        showMessage(loginSaved.current());
    });
}

QCoro::Task<> AccountSecuritySectionState::linkTelegram()
{
    co_await runAction(m_linkingTelegram, [this]() -> QCoro::Task<> {
        const QPointer<AccountSecuritySectionState> self(this);
        const ReauthSheetServices seams = reauthServices();
        // The handler holds a guarded pointer because the Telegram sheet may call it after the
        // section is gone.
        TelegramConfirmedHandler onConfirmed =
            [self](TelegramAuthChallenge challenge) -> QCoro::Task<std::optional<QString>> {
            if (!self)
                co_return couldNotLinkTelegram.current();
            co_return co_await self->completeTelegramLink(std::move(challenge));
        };
        const bool linked = co_await showAccountTelegramSheet(seams, std::move(onConfirmed));
        if (!self || !isShown() || !linked)
            co_return;
        // Not awaited, so the message below appears without waiting for the session.
        spawnLogged(m_services.session->refreshSession(), QStringLiteral("Session refresh after Telegram link"));
        showMessage(security_texts::telegramLinked.current());
    });
}

QCoro::Task<std::optional<QString>> AccountSecuritySectionState::completeTelegramLink(TelegramAuthChallenge challenge)
{
    const QPointer<AccountSecuritySectionState> self(this);
    // The controller is guarded separately: once the section is destroyed, m_services can no
    // longer be read, yet a stale confirmation must still be cleared on a living controller.
    const QPointer<AccountSecurityController> controller(m_services.controller);
    if (!controller)
        co_return couldNotLinkTelegram.current();
    AccountActionResult result;
    // The confirmation can expire while the Telegram sheet is open: confirmed at 12:00 and linked
    // at 12:11, linkTelegram throws before sending. The exception becomes the text the sheet
    // shows.
    try {
        result = co_await controller->linkTelegram(std::move(challenge));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (controller && isFreshSessionFailure(error))
            controller->clearConfirmation();
        co_return isFreshSessionFailure(error) ? couldNotConfirmTryAgain.current() : localizeAccountActionError(error);
    }
    if (!result.ok) {
        if (controller && isFreshSessionFailure(result))
            controller->clearConfirmation();
        const QString message = result.message.trimmed();
        co_return message.isEmpty() ? couldNotLinkTelegram.current() : message;
    }
    // The link already succeeded, so a closed section only skips the refresh and the answer is
    // still "no error".
    if (self && self->isShown())
        co_await self->refreshHost();
    co_return std::nullopt;
}

void AccountSecuritySectionState::requestEmailCodeAction()
{
    spawnLogged(requestEmailCode(), QStringLiteral("Account e-mail code request"));
}

void AccountSecuritySectionState::confirmEmailAction()
{
    spawnLogged(confirmEmail(), QStringLiteral("Account e-mail confirmation"));
}

void AccountSecuritySectionState::saveLoginPasswordAction()
{
    spawnLogged(saveLoginPassword(), QStringLiteral("Account login and password"));
}

void AccountSecuritySectionState::linkTelegramAction()
{
    spawnLogged(linkTelegram(), QStringLiteral("Account Telegram link"));
}

QCoro::Task<> showAccountSecuritySheet(AccountSecuritySectionServices services)
{
    // Taken before services is moved into the state below, since the pointer is needed to open the
    // sheet.
    UiHost *ui = services.ui;
    if (!ui || !services.session || !services.controller)
        co_return;
    const QPointer<AccountSecuritySectionState> state = new AccountSecuritySectionState(std::move(services));
    // The object has no parent here, and the QML engine could otherwise claim it and
    // garbage-collect it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    const RouteHandle route = ui->openWithState(accounts_routes::accountSecurity, QStringLiteral("section"), state,
                                                RouteOptions::resizableSheet());
    // A route that has already ended is not attached, so the section does not count as shown.
    if (!route.isFinished())
        state->attach(route);
    (void)co_await route.result();
    // The state may have been destroyed along with the route, hence the guarded pointer.
    if (state)
        state->dispose();
}

QCoro::Task<> showAccountSecuritySheet(UiHost &ui, SessionController &session, AccountSecurityController &controller,
                                       std::function<QCoro::Task<>()> refreshHost)
{
    // The references become plain pointers, so all three objects must outlive the sheet. The seams
    // left out keep their defaults, so showReauthSheet is used.
    return showAccountSecuritySheet(AccountSecuritySectionServices{&controller, &session, &ui, std::move(refreshHost)});
}

} // namespace tavin
