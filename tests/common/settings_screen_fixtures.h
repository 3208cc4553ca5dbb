#pragma once

// The settings screen's services for tests of its support section: stores
// that hold the defaults and drop writes, the language of AppearanceSettings,
// a start-at-login entry that is never installed, and the support area's
// states over the window's host.

#include "core/screen_services.h"
#include "frame/settings_screen_state.h"
#include "settings/appearance_settings.h"
#include "support/contacts/support_section_state.h"
#include "support/report/support_reports_state.h"

#include <functional>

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

// The settings screen's support section (the built-in contacts: no backend)
// and report actions (the given services; null: the process-wide ones) for
// the screens QML makes while this lives. `host` is asked when a screen is made.
class SettingsSupportServices {
public:
    explicit SettingsSupportServices(std::function<UiHost *()> host, DebugReportService *reports = nullptr,
                                     BugReportService *bugReports = nullptr)
        : m_section([host] {
              SupportSectionServices s;
              s.ui = host();
              return s;
          }),
          m_reports([host, reports, bugReports] {
              SupportReportsServices s;
              s.ui = host();
              s.reports = reports;
              s.bugReports = bugReports;
              return s;
          })
    {
    }

private:
    ScopedScreenServices<SupportSectionServices> m_section;
    ScopedScreenServices<SupportReportsServices> m_reports;
};

} // namespace tavin::test
