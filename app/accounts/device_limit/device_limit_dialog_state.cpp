/*
 * Lets the user remove one of the account's other devices and so finish a refused sign-in.
 * showDeviceLimitDialog() creates the state, opens the route, attaches it and waits for the
 * result. confirm() runs removeAndContinue(), which closes the route with true on success and
 * stays open with an error text on failure. m_busy blocks a second removal, and m_shown stops
 * actions before attach() and after detach().
 */
#include "accounts/device_limit/device_limit_dialog_state.h"

#include "accounts/session/session_controller.h"
#include "accounts/accounts_routes.h"
#include "accounts/device_limit/device_limit_texts.h"
#include "settings/shared_texts.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/json_readers.h"
#include "settings/appearance_settings.h"

#include <QPointer>
#include <QQmlEngine>

namespace tavin {

DeviceLimitDialogState::DeviceLimitDialogState(SessionController &session, UiHost *ui,
                                               const PendingDeviceLimit &pending, QObject *parent)
    : QObject(parent), m_session(session), m_ui(ui)
{
    m_effectiveLimit = pending.deviceLimitState.effective_limit();
    for (const auto &device : pending.deviceLimitState.devices()) {
        if (device.current())
            continue;
        // Names are trimmed here, so a name of blanks becomes empty and devices() shows the
        // unknown-device text for it.
        m_rows.push_back({fromStd(device.device_id()), fromStd(device.device_name()).trimmed(),
                          fromStd(device.platform()).trimmed()});
    }
    onLanguageChange(this, [this] { emit textsChanged(); });
}

// Built anew on each read from the stored rows, so after textsChanged the titles and subtitles
// come out in the new language.
QVariantList DeviceLimitDialogState::devices() const
{
    const AppLocalizations &l = currentAppLocalizations();
    QVariantList devices;
    for (const Row &row : m_rows)
        devices.append(QVariantMap{
            {QStringLiteral("deviceId"), row.id},
            {QStringLiteral("title"), row.name.isEmpty() ? device_limit_texts::dlUnknownDevice(l) : row.name},
            {QStringLiteral("subtitle"), shared_texts::platformName(row.platform)},
        });
    return devices;
}

QString DeviceLimitDialogState::bodyText() const
{
    return deviceLimitBodyText(currentAppLocalizations(), m_effectiveLimit);
}

void DeviceLimitDialogState::select(const QString &deviceId)
{
    // The selection stays fixed while a removal is running, so the row shown as chosen is the one
    // being removed.
    if (!m_busy)
        setIfChanged(this, m_selectedId, deviceId, &DeviceLimitDialogState::changed);
}

void DeviceLimitDialogState::confirm() { spawnLogged(removeAndContinue(), QStringLiteral("Device limit resolution")); }

void DeviceLimitDialogState::cancel()
{
    if (m_busy || !m_shown || !m_ui)
        return;
    m_ui->close(m_route, false);
}

QCoro::Task<> DeviceLimitDialogState::removeAndContinue()
{
    if (m_selectedId.isEmpty() || m_busy || !m_shown)
        co_return;
    const QPointer<DeviceLimitDialogState> self(this);
    m_busy = true;
    m_errorText.reset();
    emit changed();
    const bool ok = co_await m_session.resolveDeviceLimit(m_selectedId);
    // The dialog may have been closed or destroyed during the await; a late answer is then
    // dropped.
    if (!self || !m_shown)
        co_return;
    // m_busy stays true on success, so nothing can be confirmed again while the route closes.
    if (ok) {
        if (m_ui)
            m_ui->close(m_route, true);
        co_return;
    }
    m_busy = false;
    m_errorText = m_session.lastError().value_or(device_limit_texts::dlFailed.current());
    emit changed();
}

QCoro::Task<bool> showDeviceLimitDialog(SessionController &session, UiHost *ui, PendingDeviceLimit pending)
{
    if (!ui)
        co_return false;
    const QPointer<DeviceLimitDialogState> state = new DeviceLimitDialogState(session, ui, pending);
    // Keeps the QML garbage collector from deleting the object while this coroutine still uses it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    const RouteHandle route =
        ui->openWithState(accounts_routes::deviceLimit, QStringLiteral("dialog"), state, RouteOptions::dialog(false));
    // Until this call m_shown is false, and neither confirm() nor cancel() has an effect.
    state->attach(route);
    const RouteResult result = co_await route.result();
    // The state may already be deleted when the route ends, so the QPointer is checked first.
    if (state)
        state->detach();
    co_return result && result->toBool();
}

} // namespace tavin
