#pragma once

// The application's own texts exist in English, Russian, Chinese and Arabic.
// An AppLocalizations object stands for one language; the language of the
// object selects the version of a text where it is shown: Chinese, Russian and
// English pick their own, anything else (Arabic) the Arabic one.

#include <QString>
#include <QStringList>

#include <optional>

namespace tavin {

enum class AppLanguage { en, ru, zh, ar };

// "en", "ru", "zh", "ar".
QString languageCodeOf(AppLanguage language);

class AppLocalizations {
public:
    AppLanguage language() const { return m_language; }
    // "ar", "en", "ru" or "zh": the language the object was made for.
    QString localeName() const { return languageCodeOf(m_language); }

    bool isChinese() const { return m_language == AppLanguage::zh; }
    bool isRussian() const { return m_language == AppLanguage::ru; }
    bool isEnglish() const { return m_language == AppLanguage::en; }
    bool isArabic() const { return m_language == AppLanguage::ar; }
    bool isRightToLeft() const { return isArabic(); }

    QString logOut() const;
    QString sendReport() const;
    QString support() const;
    QString update() const;
    QString updateApp() const;
    QString reportSentToSupport() const;
    QString reportSendFailed() const;

private:
    explicit AppLocalizations(AppLanguage language) : m_language(language) {}
    friend const AppLocalizations &lookupAppLocalizations(AppLanguage language);
    AppLanguage m_language;
};

// The shared object of a supported language.
const AppLocalizations &lookupAppLocalizations(AppLanguage language);
// By locale text ("ru", "zh-Hant-TW", "ar_EG"); throws StateError
// "AppLocalizations.delegate failed to load unsupported locale ..." for any other language.
const AppLocalizations &lookupAppLocalizations(const QString &locale);

// The language subtag in its current form: a deprecated subtag is replaced
// by its preferred value ("iw" -> "he", "in" -> "id"), lower case.
QString canonicalLanguageCode(const QString &languageSubtag);

// Trimmed, "_" read as "-"; the lower-cased part before the first "-" when it
// is en, ru, zh or ar (script and region dropped), else none.
std::optional<AppLanguage> normalizeAppLanguage(const std::optional<QString> &tag);

// The supported application locale for a locale's language, or none.
std::optional<AppLanguage> supportedLocaleOf(const std::optional<QString> &locale);

// The first locale whose language is supported, else English.
AppLanguage firstSupportedLocale(const std::optional<QStringList> &locales);

// The chosen locale when supported, else the first supported preferred one, else English.
AppLanguage resolveAppLocale(std::optional<AppLanguage> chosen, const QStringList &preferred);

// The system's preferred UI languages, most preferred first (from LANGUAGE, LC_*, LANG).
QStringList systemPreferredLocales();

// For code outside the UI tree: the language of AppearanceSettings' locale or
// of the system, computed afresh at every call.
const AppLocalizations &currentAppLocalizations();

// "Тавин VPN" in Russian, "Tavin VPN" in every other language.
QString applicationTitle(const AppLocalizations &localizations);

// The toolkit-facing side of the localisation: which locales load, and loading them.
struct AppLocalizationsDelegate {
    static bool isSupported(const QString &locale);
    static const AppLocalizations &load(const QString &locale) { return lookupAppLocalizations(locale); }
    static bool shouldReload() { return false; }
};

// The supported locales in the order the application declares them.
inline const QStringList &supportedAppLocales()
{
    static const QStringList locales{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("zh"),
                                     QStringLiteral("ar")};
    return locales;
}

} // namespace tavin
