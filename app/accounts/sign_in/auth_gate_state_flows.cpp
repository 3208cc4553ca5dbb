// The authentication gate's sign-in flows: the Telegram sheet and the
// device-limit dialog.
#include "accounts/sign_in/auth_gate_flows.h"

#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/session/session_controller.h"

#include "core/clock.h"
#include "ui/ui_host.h"

namespace tavin {

// ---- Telegram and the device limit ----

QCoro::Task<bool> AuthGateState::openTelegramSheet(bool isRegistration)
{
    // Works on a copy of the configured Telegram services, so the session, UI host and clock
    // filled in below do not change m_services.
    TelegramSheetServices services = m_services.flows.telegram;
    services.session = &session();
    services.ui = ui();
    services.clock = &clock();
    TelegramSheetOptions options;
    options.isRegistration = isRegistration;
    co_return co_await showTelegramSignInSheet(std::move(services), std::move(options));
}

QCoro::Task<bool> AuthGateState::showDeviceLimitDialogIfPending()
{
    // Held by value in the coroutine's frame, so the limit is still there when the dialog is
    // awaited.
    const SessionController::PendingLimit pending = session().pendingDeviceLimit();
    // False here means that no dialog was shown.
    if (!pending)
        co_return false;
    co_return co_await showDeviceLimitDialog(*pending);
}

QCoro::Task<bool> AuthGateState::showDeviceLimitDialog(PendingDeviceLimit pending)
{
    // The qualified name reaches the free function; a plain one would find this member first and
    // stop there.
    co_return co_await tavin::showDeviceLimitDialog(session(), ui(), std::move(pending));
}

} // namespace tavin
