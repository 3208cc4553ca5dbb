#pragma once

// The application's texts in one language, named by its code ("en", "ar").

#include "settings/app_localizations.h"

#include <QString>

namespace tavin::test {

inline const AppLocalizations &textsIn(const char *language)
{
    return lookupAppLocalizations(QString::fromLatin1(language));
}

} // namespace tavin::test
