#pragma once

// What Qt Quick 6.4 leaves out of an item's accessible interface, or gets
// wrong: it reports a disabled item as enabled and knows no busy control;
// when an assistive tool starts listening a control puts its class's role and
// checked state back over what QML gave it and a password field loses its
// name; a password field gives its text in clear; a one-line field's word at
// the end of its text (a filled field's caret) never returns; an
// AbstractButton ignores the "Press" action, and an Accessible.onPressAction
// handler offers it twice; labels report focusable. Once installed, every accessible item also:
// - reports `disabled` while it is not enabled (its own flag or an
//   ancestor's) and `busy` while its `busy` property is true;
// - has the role of its `accessibleRole` property (Chip: a radio button), the
//   name of its `accessibleName` property where Qt gives none (a password
//   field's label), is checked as its `accessibleChecked` says (Chip), else a
//   checkable button as its `checked`, expanded or collapsed as
//   `accessibleExpanded`, and the value of its `accessibleValue` property (0
//   to 100: a progress bar's percent, which Qt gives no item of that role),
//   sent as it changes;
// - reads focused only while it is the control a tool should take as focused
//   (the focus item, or a control busy while the focus waits for it: see
//   RouteFocus), not as a focus scope around it;
// - as a one-line text field, editable or read-only, gives its text whole as
//   the line at its caret, and its words and characters (accessible_text.h);
//   in password echo mode only the mask, through its text, value and text
//   events;
// - sends checked (once the bindings settled, so with the new value, also for
//   the item that lost it) and enabled changes, and a text field the text it
//   gained or lost (character echo; Qt sends only a value change there); busy,
//   expanded and collapsed changes, which Qt 6.4's AT-SPI bridge passes on
//   for no item, go onto the bus on the bridge's connection (on Qt 6.4 only:
//   accessible_bus.h); focus events for anything else are not sent on;
// - offers each action once; "Press" (and "Toggle") on an AbstractButton acts
//   as a tap: its `activate()` (PressableFace), else toggle and click;
// - under the top route of its window's QuickUiHost, reports invisible (not
//   showing), not focusable, and offers and takes no action;
// - as a label or picture, is not focusable; as a scroll bar, is named.
// Nothing of it is made while no assistive tool is on (QAccessible::isActive()
// false): an item gets its interface and its event watcher (StateEvents) when
// a tool asks for it or turns on, when every installed tree is renewed.
// The parts: accessible_item.h (the interface), accessible_text.h (the text
// of fields), accessible_state_events.h (the events an item's changes send),
// accessible_bus.h (the states sent on the bus), accessible_update_filter.h
// (what goes on to the bridge).
// ThemeRoot installs it, so every window of the application and of the
// window tests has it.

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// Idempotent. While a tool is on (and once one turns on), interfaces Qt made
// under `root` before (an item's first state change makes one) are dropped,
// so the next query makes them anew.
void installAccessibleStates(QQuickItem *root);

// The interfaces and event watchers alive in this process.
struct AccessibleStatesCounts {
    int wrappers = 0;
    int stateEvents = 0;
};
AccessibleStatesCounts &accessibleStatesCounts();

// QML: AccessibleStates.install(root) (ThemeRoot does, once it is complete).
class AccessibleStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void install(QQuickItem *root) const { installAccessibleStates(root); }
    // Gives an item QML cannot reach the attached properties of (a popup's
    // own item) its role and name.
    Q_INVOKABLE void describe(QQuickItem *item, int role, const QString &name) const;
};

} // namespace tavin
