#pragma once

// The settings screen's services for tests of its support section: stores
// that hold the defaults and drop writes, the language of AppearanceSettings,
// and a start-at-login entry that is never installed.

#include "frame/settings_screen_state.h"
#include "settings/appearance_settings.h"

namespace tavin::test {

class DefaultSettingsStores : public SettingsScreenStore, public SettingsScreenLanguage {
public:
    QCoro::Task<bool> readAutoStart() override { co_return false; }
    QCoro::Task<> saveAutoStart(bool) override { co_return; }
    QCoro::Task<bool> readAutoReconnect() override { co_return false; }
    QCoro::Task<> saveAutoReconnect(bool) override { co_return; }
    QCoro::Task<bool> readKillSwitch() override { co_return false; }
    QCoro::Task<> saveKillSwitch(bool) override { co_return; }
    QCoro::Task<std::optional<QString>> readLocale() override { co_return AppearanceSettings::instance().localeCode(); }
    std::optional<AppLanguage> current() const override { return AppearanceSettings::instance().locale(); }
    QCoro::Task<> choose(std::optional<QString>) override { co_return; }
};

inline SettingsScreenServices settingsServicesOver(UiHost *ui, DefaultSettingsStores &stores)
{
    SettingsScreenServices s;
    s.ui = ui;
    s.store = &stores;
    s.language = &stores;
    s.makeAutostart = [] {
        return std::make_shared<AutostartService>(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), QStringLiteral("/nonexistent")));
    };
    return s;
}

} // namespace tavin::test
