#include "settings/app_texts.h"

#include "settings/appearance_settings.h"
#include "settings/texts.h"

namespace tavin {

AppTexts::AppTexts(QObject *parent) : QObject(parent)
{
    connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this, &AppTexts::languageChanged);
}

QString AppTexts::pick(const QString &en, const QString &ru, const QString &zh, const QString &ar) const
{
    return chooseByLanguage(l(), en, ru, zh, ar);
}

QString AppTexts::pick2(const QString &en, const QString &ru) const { return l().isRussian() ? ru : en; }

} // namespace tavin
