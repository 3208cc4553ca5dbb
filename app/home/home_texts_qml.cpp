/*
 * Creates the texts singleton together with its looks object, whose Qt parent it is.
 */
#include "home/home_texts_qml.h"

namespace tavin {

HomeTexts::HomeTexts(QObject *parent) : TextsFace(parent), m_looks(new HomeLooks(this)) {}

} // namespace tavin
