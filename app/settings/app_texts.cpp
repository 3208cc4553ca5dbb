/*
 * Passes each localeChanged signal of AppearanceSettings on as languageChanged, on which QML
 * bindings re-read the texts.
 */
#include "settings/app_texts.h"

#include "settings/appearance_settings.h"
#include "settings/texts.h"

namespace tavin {

AppTexts::AppTexts(QObject *parent) : QObject(parent)
{
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, &AppTexts::languageChanged);
}

} // namespace tavin
