#pragma once

// The settings screen's services for its tests: stores and a language in
// memory, a start-at-login entry that is never installed, and the support
// area's states over the window's host.

#include "core/app_exception.h"
#include "core/screen_services.h"
#include "frame/settings_screen_state.h"
#include "settings/appearance_settings.h"
#include "support/contacts/support_section_state.h"
#include "support/report/support_reports_state.h"

#include <functional>
#include <map>
#include <string>

namespace tavin::test {

// The switches read what the test set (all off unless it says); a write is
// dropped unless `keepWrites`, and fails where the test asks.
class MemorySettingsStores : public SettingsScreenStore, public SettingsScreenLanguage {
public:
    enum class Language {
        // What AppearanceSettings shows; a choice is dropped.
        shown,
        // A choice is kept in `locale` and published at once; the current
        // language is the published one.
        publishedChoice,
        // A choice is kept in `locale` (as the code of the language it names)
        // and is the current language; nothing is published.
        keptChoice,
    };

    Language language = Language::shown;
    bool keepWrites = false;
    bool autoStart = false;
    bool autoReconnect = false;
    bool killSwitch = false;
    std::optional<QString> locale;
    bool failAutoStartWrite = false;
    bool failSwitchWrites = false;
    bool failLocaleWrite = false;
    int autoStartWrites = 0;

    QCoro::Task<bool> readAutoStart() override { co_return autoStart; }
    QCoro::Task<> saveAutoStart(bool on) override
    {
        ++autoStartWrites;
        if (failAutoStartWrite)
            throw AppException(QStringLiteral("disk full"));
        if (keepWrites)
            autoStart = on;
        co_return;
    }
    QCoro::Task<bool> readSwitch(const SettingsSwitch &row) override { co_return valueOf(row); }
    QCoro::Task<> saveSwitch(const SettingsSwitch &row, bool on) override
    {
        if (failSwitchWrites)
            throw AppException(QStringLiteral("read-only preferences"));
        if (keepWrites)
            valueOf(row) = on;
        co_return;
    }
    QCoro::Task<std::optional<QString>> readLocale() override
    {
        if (language == Language::shown)
            co_return AppearanceSettings::instance().localeCode();
        co_return locale;
    }

    std::optional<AppLanguage> current() const override
    {
        if (language == Language::keptChoice)
            return normalizeAppLanguage(locale);
        return AppearanceSettings::instance().locale();
    }
    QCoro::Task<> choose(std::optional<QString> code) override
    {
        if (failLocaleWrite)
            throw AppException(QStringLiteral("read-only preferences"));
        switch (language) {
        case Language::shown: break;
        case Language::publishedChoice:
            locale = code;
            AppearanceSettings::instance().publishLocale(normalizeAppLanguage(code));
            break;
        case Language::keptChoice: {
            const std::optional<AppLanguage> named = normalizeAppLanguage(code);
            locale = named ? std::optional(languageCodeOf(*named)) : std::nullopt;
            break;
        }
        }
        co_return;
    }

private:
    bool &valueOf(const SettingsSwitch &row)
    {
        if (&row == &settings_switches::autoReconnect)
            return autoReconnect;
        if (&row == &settings_switches::killSwitch)
            return killSwitch;
        return m_otherSwitches.try_emplace(row.key, row.defaultValue).first->second;
    }
    std::map<std::string, bool> m_otherSwitches;
};

inline SettingsScreenServices settingsServicesOver(UiHost *ui, MemorySettingsStores &stores)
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
