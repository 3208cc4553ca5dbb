// The sign-in form's flows: the Telegram sheet and the device-limit dialog.
#include "accounts/sign_in/sign_in_form_state.h"

#include "accounts/device_limit/device_limit_dialog_state.h"
#include "accounts/session/session_controller.h"
#include "accounts/telegram/telegram_sheet_state.h"

#include "core/clock.h"
#include "ui/ui_host.h"

namespace tavin {

QCoro::Task<bool> SignInFormState::openTelegramSheet(bool isRegistration)
{
    // The sheet gets its own copy of the configured services, completed with the session, UI host
    // and clock that this form already uses.
    TelegramSheetServices services = m_flows.telegram;
    services.session = m_session;
    services.ui = m_ui;
    services.clock = m_clock;
    TelegramSheetOptions options;
    options.isRegistration = isRegistration;
    co_return co_await showTelegramSignInSheet(std::move(services), std::move(options));
}

QCoro::Task<bool> SignInFormState::showDeviceLimitDialogIfPending()
{
    const SessionController::PendingLimit pending = session().pendingDeviceLimit();
    // reportFailure() relies on this false: with no dialog to show, it falls back to a message.
    if (!pending)
        co_return false;
    // The argument copies the limit, so the dialog does not depend on the session keeping it.
    co_return co_await showDeviceLimitDialog(*pending);
}

QCoro::Task<bool> SignInFormState::showDeviceLimitDialog(PendingDeviceLimit pending)
{
    // Qualified to call the free function, as the member of the same name would hide it.
    co_return co_await tavin::showDeviceLimitDialog(session(), m_ui, std::move(pending));
}

} // namespace tavin
