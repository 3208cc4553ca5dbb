// The form's steps into the Telegram sheet, the device-limit dialog and the
// recovery-phrase cells: the routes are opened by name and awaited; their
// screens are registered with the navigation host.
#include "accounts/auth_gate_state.h"

#include "accounts/accounts_build_settings.h"
#include "accounts/session_controller.h"
#include "accounts/sign_in_texts.h"

#include "ui/ui_host.h"

namespace tavin {

namespace {
// A route that ended without a result counts as no session, the same as an explicit false.
bool endedWithSession(const RouteResult &result) { return result && result->toBool(); }
} // namespace

QCoro::Task<bool> AuthGateState::openTelegramSheet()
{
    UiHost *host = ui();
    if (!host)
        co_return false;
    // The flow is read once, when the sheet opens; a later change of m_flow does not reach the
    // open sheet through these properties.
    QVariantMap properties;
    properties.insert(QStringLiteral("isRegistration"), m_flow == Flow::Registration);
    properties.insert(QStringLiteral("botName"), QString::fromUtf8(accounts_build::telegramBotName));
    const RouteHandle route = host->open(QStringLiteral("telegramSignIn"), properties,
                                         RouteOptions::fullScreenDialogPage());
    const RouteResult result = co_await route.result();
    co_return endedWithSession(result);
}

// Returns false at once when the session holds no pending device limit, so a caller can run it
// without checking first. Otherwise it suspends until the dialog closes.
QCoro::Task<bool> AuthGateState::showDeviceLimitDialogIfPending()
{
    UiHost *host = ui();
    if (!host || !session().pendingDeviceLimit())
        co_return false;
    const RouteHandle route = host->open(QStringLiteral("deviceLimit"), {}, RouteOptions::dialog(false));
    const RouteResult result = co_await route.result();
    co_return endedWithSession(result);
}

void AuthGateState::applyRecoveryPhrase(const QString &text)
{
    m_recovery.apply(text);
    emit recoveryPhraseChanged();
}

// The phrase is copied out before the signal goes out, so a slot that changes the cells cannot
// alter the returned text.
QString AuthGateState::collectRecoveryPhrase()
{
    const QString phrase = m_recovery.collect();
    emit recoveryPhraseChanged();
    return phrase;
}

// A rejected phrase ends the busy state before the message shows, so the form can be used again. A
// valid one leaves the busy state as it was for the caller's next step.
bool AuthGateState::checkRecoveryPhrase(const QString &phrase)
{
    if (isValidRecoveryPhrase(phrase))
        return true;
    setBusy(false);
    showMessage(sign_in_texts::invalidRecoveryPhrase.current(), true);
    return false;
}

} // namespace tavin
