/*
 * Fills the default hooks; the language tag is looked up at each call, so it follows a language
 * switch.
 */
#include "home/home_services.h"

#include "settings/app_localizations.h"
#include "settings/screen_hooks.h"

namespace tavin {

HomeSeams HomeSeams::defaults()
{
    HomeSeams seams;
    seams.tapFeedback = [] { return tavin::tapFeedback(); };
    seams.localeTag = [] { return currentAppLocalizations().localeName(); };
    return seams;
}

} // namespace tavin
