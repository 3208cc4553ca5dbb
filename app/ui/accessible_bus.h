#pragma once

// A state change sent on the AT-SPI bus by the application itself: Qt 6.4's
// bridge passes on only checked, active, enabled and focused changes, so
// busy, expanded and collapsed changes go out here, on the bridge's own
// connection, at the object path the bridge gave the item. That connection
// and path are the bridge's, not Qt's API: they are used only on the Qt
// version they were checked on (6.4), elsewhere nothing is sent (see
// docs/toolchain-pitfalls.md for the test that checks them).

#include <QString>

class QQuickItem;

namespace tavin::accessible {

// Whether this build of Qt is the one the bridge's connection was checked on.
bool busStatesSupported();

// Sends `state` (an AT-SPI state name: "busy", "expanded") of `item` turned
// `on`; nothing while no tool listens.
void sendBusState(QQuickItem *item, const QString &state, bool on);

} // namespace tavin::accessible
