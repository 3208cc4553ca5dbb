#pragma once

// What Qt Quick 6.4 leaves out of an item's accessible interface: it reports
// a disabled item as enabled and knows no busy control, and when an
// assistive tool starts listening a control puts its class's role back over
// the one QML gave it and a password field loses its name. Once installed,
// every accessible item also reports `disabled` while it is not enabled (its
// own flag or an ancestor's) and `busy` while its `busy` property is true
// (ActionButton's spinner); an item with an `accessibleRole` property has
// that role (Chip: a radio button), and one with an `accessibleName`
// property that name where Qt gives none (a password field's label).
// ThemeRoot installs it, so every window of the application and of the
// window tests has it.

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
