#pragma once

// Theme and language of the application as observable values. The theme is
// always dark; the locale is the chosen application language, none meaning
// that the system's languages decide. Filled from the settings store before
// the first frame (preloadAppearanceSettings) and changed only through setLocale.

#include "settings/app_localizations.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tavin {

class AppearanceSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    // The chosen language code ("en", "ru", "zh", "ar"), empty when following the system.
    Q_PROPERTY(QString localeCode READ localeCode NOTIFY localeChanged)

public:
    enum class ThemeMode { dark };

    static AppearanceSettings &instance();

    ThemeMode theme() const { return ThemeMode::dark; }
    QString themeMode() const { return QStringLiteral("dark"); }
    std::optional<AppLanguage> locale() const { return m_locale; }
    QString localeCode() const { return m_locale ? languageCodeOf(*m_locale) : QString(); }

    // Normalises the code, stores it (none removes the stored choice), then
    // publishes it. A store failure reaches the caller and publishes nothing.
    QCoro::Task<> setLocale(std::optional<QString> code);

    // Sets the values without storing them (preload).
    void publishThemeMode(ThemeMode mode);
    void publishLocale(std::optional<AppLanguage> locale);

signals:
    void themeModeChanged();
    void localeChanged();

private:
    AppearanceSettings() = default;
    std::optional<AppLanguage> m_locale;
};

// Calls `f` after each change of the application language, while `context`
// lives. States whose properties hold texts use it to announce them anew, so
// that a built screen follows a live switch as a fresh start would read.
template <typename F>
QMetaObject::Connection onLanguageChange(QObject *context, F &&f)
{
    return QObject::connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, context,
                            std::forward<F>(f));
}

// Reads the theme and the stored locale and publishes them; run before the root view.
QCoro::Task<> preloadAppearanceSettings(AppearanceSettings &appearance);

} // namespace tavin
