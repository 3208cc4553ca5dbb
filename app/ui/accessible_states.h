#pragma once

// What Qt Quick 6.4 leaves out of an item's accessible interface: it reports
// a disabled item as enabled, knows no busy control, and a control puts its
// class's role back over the one QML gave it whenever an assistive tool
// starts listening, and a password field loses its name. Once installed,
// every accessible item also reports
// `disabled` while it is not enabled (its own flag or an ancestor's), `busy`
// while its `busy` property is true (ActionButton's spinner), and the role
// in its `accessibleRole` property when it has one (Chip: a radio button);
// a field whose name Qt leaves empty has the `Accessible.name` QML gave it.
// ThemeRoot installs it, so every window of the application and of the window
// tests has it.

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// Idempotent. Interfaces Qt made under `root` before (an item's first state
// change makes one) are dropped, so the next query makes them anew.
void installAccessibleStates(QQuickItem *root);

// QML: AccessibleStates.install(root) (ThemeRoot does, once it is complete).
class AccessibleStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void install(QQuickItem *root) const { installAccessibleStates(root); }
};

} // namespace tavin
