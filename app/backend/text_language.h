/*
 * Picks one of four UTF-8 texts by the language of an AppLocalizations, which
 * currentAppLocalizations supplies with the language left at English.
 */
#pragma once
// Interim stand-in for the frame's localisation object; replaced by
// frame/app_localizations.h once it lands.

#include <QString>

namespace tavin {

struct AppLocalizations {
    enum class Language { en, ru, zh, ar };
    Language language = Language::en;
};

inline const AppLocalizations &currentAppLocalizations()
{
    static AppLocalizations english;
    return english;
}

// Holds bare pointers without owning them, so the texts must outlive it, as string literals do.
struct Tr4 {
    const char *en;
    const char *ru;
    const char *zh;
    const char *ar;
    QString operator()(const AppLocalizations &l10n) const
    {
        switch (l10n.language) {
        case AppLocalizations::Language::zh:
            return QString::fromUtf8(zh);
        case AppLocalizations::Language::ru:
            return QString::fromUtf8(ru);
        case AppLocalizations::Language::en:
            return QString::fromUtf8(en);
        // Arabic has no case of its own and is handled here.
        default:
            return QString::fromUtf8(ar);
        }
    }
};

} // namespace tavin
