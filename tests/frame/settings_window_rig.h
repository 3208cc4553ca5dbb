#pragma once

// The settings screen's window rig: the settings route on the host of
// qml/ScreenWindow.qml over stores in memory (auto-recovery on, leak
// protection on except in the settled look), a start-at-login service in the
// look the test picks, the built-in contacts and no report service, and the
// devices panel over the process's session (signed out here).

#include "billing/devices/devices_panel_state.h"
#include "core/screen_services.h"
#include "frame/settings_screen_state.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include "common/settings_screen_fixtures.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace tavin::test {

// Start at login as the screen reads it: on, on with every change held
// (busy), or unreadable (needs a repair).
enum class AutostartLook { settled, busy, repair };

inline const char *lookName(AutostartLook look)
{
    switch (look) {
    case AutostartLook::settled: return "settled";
    case AutostartLook::busy: return "busy";
    case AutostartLook::repair: return "repair";
    }
    return "";
}

class ScriptedAutostart : public AutostartService {
public:
    explicit ScriptedAutostart(AutostartLook look)
        : AutostartService(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), QStringLiteral("/nonexistent"))),
          m_look(look)
    {
    }
    QCoro::Task<AutostartResult> readState() override
    {
        if (m_look == AutostartLook::repair)
            co_return AutostartResult{false, false, QStringLiteral("Exception: Permission denied")};
        co_return AutostartResult{true, true, {}};
    }
    QCoro::Task<AutostartResult> setEnabled(bool) override
    {
        auto never = SharedResult<>::create();
        co_await never->wait();
        co_return AutostartResult{};
    }

private:
    AutostartLook m_look;
};

struct SettingsScreenRig {
    // Opens the screen in `code` and `look` once its switches have read their
    // values (the busy look also starts a held start-at-login change); its
    // state, or null.
    SettingsScreenState *openScreen(const QString &code, AutostartLook look, QQuickItem **screenOut = nullptr)
    {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(code));
        shownLook = look;
        QQuickItem *screen = host->contentOf(host->open(ui_routes::settings));
        auto *state = screen ? screen->property("state").value<SettingsScreenState *>() : nullptr;
        if (screenOut)
            *screenOut = screen;
        if (!state
            || !QTest::qWaitFor([&] { return state->switchState(settings_switches::autoReconnect)->checked(); }, 3000))
            return nullptr;
        if (look == AutostartLook::busy)
            state->toggleAutostart(false);
        return state;
    }

    QuickUiHost *host = nullptr;
    AutostartLook shownLook = AutostartLook::settled;
    MemorySettingsStores stores;
    ScopedScreenServices<SettingsScreenServices> services{[this] {
        stores.autoReconnect = true;
        stores.killSwitch = shownLook != AutostartLook::settled;
        SettingsScreenServices s = settingsServicesOver(host, stores);
        s.makeAutostart = [look = shownLook] { return std::make_shared<ScriptedAutostart>(look); };
        return s;
    }};
    SettingsSupportServices support{[this] { return host; }};
    ScopedScreenServices<DevicesPanelServices> devices{[this] { return DevicesPanelServices::process(host); }};
};

} // namespace tavin::test
