/*
 * Keeps the chosen language in one shared object, filled at start-up from the settings store and
 * later changed by storing first and publishing second. Both paths normalise the code and end in
 * publishLocale.
 */
#include "settings/appearance_settings.h"

#include "core/changed_value.h"
#include "settings/settings_store.h"

namespace tavin {

AppearanceSettings &AppearanceSettings::instance()
{
    // The object is never deleted, so code running at shutdown can still reach it.
    static AppearanceSettings *settings = new AppearanceSettings;
    return *settings;
}

void AppearanceSettings::publishThemeMode(ThemeMode) {}

void AppearanceSettings::publishLocale(std::optional<AppLanguage> locale)
{
    setIfChanged(this, m_locale, locale, &AppearanceSettings::localeChanged);
}

QCoro::Task<> AppearanceSettings::setLocale(std::optional<QString> code)
{
    const std::optional<AppLanguage> locale = normalizeAppLanguage(code);
    std::optional<QString> stored;
    if (locale)
        stored = languageCodeOf(*locale);
    co_await SettingsStore::instance().saveLocale(std::move(stored));
    publishLocale(locale);
}

QCoro::Task<> preloadAppearanceSettings(AppearanceSettings &appearance)
{
    auto &store = SettingsStore::instance();
    // If a read throws, neither publish below runs and the locale keeps its earlier value.
    co_await store.readThemeMode();
    const std::optional<QString> stored = co_await store.readLocale();
    appearance.publishThemeMode(AppearanceSettings::ThemeMode::dark);
    appearance.publishLocale(normalizeAppLanguage(stored));
}

} // namespace tavin
