#pragma once

// What Qt Quick 6.4 leaves out of an item's accessible interface, or gets
// wrong: it reports a disabled item as enabled and knows no busy control;
// when an assistive tool starts listening a control puts its class's role and
// checked state back over what QML gave it and a password field loses its
// name; a password field gives its text in clear; an AbstractButton ignores
// the "Press" action, and an Accessible.onPressAction handler offers it twice;
// labels report focusable. Once installed, every accessible item also:
// - reports `disabled` while it is not enabled (its own flag or an
//   ancestor's) and `busy` while its `busy` property is true;
// - has the role of its `accessibleRole` property (Chip: a radio button), the
//   name of its `accessibleName` property where Qt gives none (a password
//   field's label), and is checked as its `accessibleChecked` says (Chip);
// - in password echo mode, gives only the mask through its text and value;
// - offers each action once; "Press" (and "Toggle") on an AbstractButton acts
//   as a tap: its `activate()` (PressableFace), else toggle and click;
// - under the top route of its window's QuickUiHost, reports invisible (not
//   showing), not focusable, and offers and takes no action;
// - as a label or picture, is not focusable; as a scroll bar, is named.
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
