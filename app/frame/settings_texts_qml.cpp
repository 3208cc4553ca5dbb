/*
 * Passes the parent on to TextsFace; the getters are inline in the header.
 */
#include "frame/settings_texts_qml.h"

namespace tavin {

SettingsTexts::SettingsTexts(QObject *parent) : TextsFace(parent) {}

} // namespace tavin
