/*
 * Registers a callback at construction that re-emits application language changes as
 * languageChanged.
 */
#include "settings/texts_face.h"

#include "settings/appearance_settings.h"

namespace tavin {

TextsFace::TextsFace(QObject *parent) : QObject(parent)
{
    onLanguageChange(this, [this] { emit languageChanged(); });
}

} // namespace tavin
