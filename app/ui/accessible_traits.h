#pragma once

// What the accessibility parts (accessible_states.h) ask of an item: whether
// it is a password or text field, how it reads as checked, whether a route
// covers it, which control a tool should take as focused.

#include <QString>

#include <optional>

class QObject;
class QQuickItem;

namespace tavin::accessible {

bool isPasswordField(const QObject *object);
// `length` mask characters: what the field shows of a password.
QString masked(const QObject *field, qsizetype length);
bool isButton(const QObject *object);
// A TextInput or TextEdit.
bool isTextField(const QObject *object);
// A TextInput: one line, whatever its width.
bool isSingleLineField(const QObject *object);
// Under the top route of its window's host.
bool covered(const QQuickItem *item);
// The control a screen reader should take as focused: the window's focus
// item, or, while the focus waits in its route for a control that turned
// busy, that control (so the reader's focus never lands on the unnamed pane
// that holds it meanwhile). None while a bare focus scope holds the focus.
const QQuickItem *accessibleFocus(const QQuickItem *item);
// Checked as a tool reads it: the item's `accessibleChecked` where it has
// one (a chip, a painted row), else a checkable button's own `checked`.
std::optional<bool> liveChecked(const QObject *item);
// Whether `item` is in its window's tree: an item taken apart (its ancestors
// unparented one by one as they are deleted) is not.
bool inWindowTree(const QQuickItem *item);

} // namespace tavin::accessible
