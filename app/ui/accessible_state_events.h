#pragma once

// Sends the events Qt Quick 6.4 leaves out or sends too early for one item,
// as its properties change: checked (after every binding has settled, so the
// value sent is the new one, for the item that gained the state and the one
// that lost it) and enabled; busy and `accessibleExpanded` (as expanded and
// collapsed, each with its value), which the bridge drops, on the bus itself;
// a new `accessibleValue`; and the text a text field gained or lost (Qt sends
// only a value change there, which the bridge drops), from which a screen
// reader echoes what is typed and deleted. A child of the item, made once a
// tool is on (never while none is).

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>

#include <vector>

namespace tavin::accessible {

class StateEvents : public QObject {
public:
    // The item's watcher, made if it has none yet.
    static StateEvents *ensure(QQuickItem *item);
    // Not findChild: with no meta object of its own, any child would match.
    static StateEvents *of(const QObject *item);

    ~StateEvents() override;

    // Qt's own checked event comes while the bindings still change: ours
    // follows once they settled.
    void checkedLater();

    // Signals are connected by their index to the slots `watch` numbers (the
    // item's properties are known only at run time), as QSignalSpy does.
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    using Slot = void (*)(StateEvents *);

    explicit StateEvents(QQuickItem *item);

    void watchAll(QQuickItem *item);
    bool watch(const char *name, Slot slot);
    void sendChanged(const QAccessible::State &changed);
    void sendExpanded();
    void valueChanged();
    void textChanged();

    QPointer<QQuickItem> m_item;
    QString m_text;
    QVariant m_value;
    bool m_checkedPending = false;
    std::vector<Slot> m_slots;
};

} // namespace tavin::accessible
