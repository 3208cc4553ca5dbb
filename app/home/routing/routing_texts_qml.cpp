/*
 * Builds the singleton by handing its parent on to TextsFace.
 */
#include "home/routing/routing_texts_qml.h"

namespace tavin {

RoutingTexts::RoutingTexts(QObject *parent) : TextsFace(parent) {}

} // namespace tavin
