#pragma once

// Text tables. A Tr4 holds the four versions of one text (UTF-8 literals) and
// is picked by an AppLocalizations at the point of use; Tr2 holds the texts
// that exist in English and Russian only (Russian for the Russian object,
// English for every other one).

#include "settings/app_localizations.h"

#include <QString>

namespace tavin {

// The text-choice rule: Chinese, Russian and English pick their own version,
// any other language the Arabic one.
template <typename T>
const T &chooseByLanguage(const AppLocalizations &l, const T &en, const T &ru, const T &zh, const T &ar)
{
    switch (l.language()) {
    case AppLanguage::zh: return zh;
    case AppLanguage::ru: return ru;
    case AppLanguage::en: return en;
    case AppLanguage::ar: break;
    }
    return ar;
}

struct Tr4 {
    const char *en;
    const char *ru;
    const char *zh;
    const char *ar;

    QString in(const AppLocalizations &l) const { return QString::fromUtf8(chooseByLanguage(l, en, ru, zh, ar)); }
    QString operator()(const AppLocalizations &l) const { return in(l); }
    QString current() const { return in(currentAppLocalizations()); }
};

struct Tr2 {
    const char *en;
    const char *ru;

    QString in(const AppLocalizations &l) const { return QString::fromUtf8(l.isRussian() ? ru : en); }
    QString operator()(const AppLocalizations &l) const { return in(l); }
    QString current() const { return in(currentAppLocalizations()); }
};

} // namespace tavin
