#include "ui/accessible_state_events.h"

#include "ui/accessible_bus.h"
#include "ui/accessible_states.h"
#include "ui/accessible_traits.h"
#include "ui/accessible_update_filter.h"

#include <QAccessible>
#include <QMetaProperty>
#include <QTimer>

#include <utility>

namespace tavin::accessible {

StateEvents *StateEvents::ensure(QQuickItem *item)
{
    if (!item)
        return nullptr;
    StateEvents *events = of(item);
    return events ? events : new StateEvents(item);
}

StateEvents *StateEvents::of(const QObject *item)
{
    for (QObject *child : item->children()) {
        if (auto *events = dynamic_cast<StateEvents *>(child))
            return events;
    }
    return nullptr;
}

// The watching starts on the next turn of the event loop, with the item
// complete: a property declared where the item is used joins its meta
// object after the item's own type made it (and maybe asked for its
// interface already).
StateEvents::StateEvents(QQuickItem *item) : QObject(item), m_item(item)
{
    ++accessibleStatesCounts().stateEvents;
    QTimer::singleShot(0, this, [this] {
        if (m_item)
            watchAll(m_item);
    });
}

StateEvents::~StateEvents() { --accessibleStatesCounts().stateEvents; }

void StateEvents::checkedLater()
{
    if (m_checkedPending)
        return;
    m_checkedPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkedPending = false;
        QAccessible::State checked;
        checked.checked = true;
        sendChanged(checked);
    });
}

int StateEvents::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < int(m_slots.size()))
        m_slots[size_t(id)](this);
    return id - int(m_slots.size());
}

void StateEvents::watchAll(QQuickItem *item)
{
    const bool ownChecked = watch("accessibleChecked", [](StateEvents *self) { self->checkedLater(); });
    if (!ownChecked && item->inherits("QQuickAbstractButton"))
        watch("checked", [](StateEvents *self) { self->checkedLater(); });
    watch("enabled", [](StateEvents *self) {
        QAccessible::State disabled;
        disabled.disabled = true;
        self->sendChanged(disabled);
    });
    watch("busy", [](StateEvents *self) {
        if (self->m_item)
            sendBusState(self->m_item, QStringLiteral("busy"), self->m_item->property("busy").toBool());
    });
    watch("accessibleExpanded", [](StateEvents *self) { self->sendExpanded(); });
    if (isTextField(item)) {
        m_text = item->property("text").toString();
        watch("text", [](StateEvents *self) { self->textChanged(); });
    }
    m_value = item->property("accessibleValue");
    if (m_value.isValid())
        watch("accessibleValue", [](StateEvents *self) { self->valueChanged(); });
}

bool StateEvents::watch(const char *name, Slot slot)
{
    const QMetaObject *meta = m_item->metaObject();
    const int index = meta->indexOfProperty(name);
    const QMetaMethod notify = index < 0 ? QMetaMethod() : meta->property(index).notifySignal();
    if (!notify.isValid())
        return false;
    const int slotIndex = QObject::staticMetaObject.methodCount() + int(m_slots.size());
    if (!QMetaObject::connect(m_item, notify.methodIndex(), this, slotIndex, Qt::DirectConnection))
        return false;
    m_slots.push_back(slot);
    return true;
}

void StateEvents::sendChanged(const QAccessible::State &changed)
{
    if (!m_item)
        return;
    QAccessibleStateChangeEvent event(m_item, changed);
    UpdateFilter::instance().sendSettled(&event);
}

// Both states, collapsed first: a screen reader keeps each state as its own
// event last said, and reads the pair when expanded changes, so a collapsed
// left set would be heard over the new expanded.
void StateEvents::sendExpanded()
{
    if (!m_item)
        return;
    const bool expanded = m_item->property("accessibleExpanded").toBool();
    sendBusState(m_item, QStringLiteral("collapsed"), !expanded);
    sendBusState(m_item, QStringLiteral("expanded"), expanded);
}

// Its notifier may fire with the value unchanged (a progress in finer steps).
void StateEvents::valueChanged()
{
    const QVariant now = m_item->property("accessibleValue");
    if (now == std::exchange(m_value, now))
        return;
    QAccessibleValueChangeEvent event(m_item, now);
    UpdateFilter::instance().sendSettled(&event);
}

// What the text gained and lost: the one changed run between the unchanged
// start and end.
void StateEvents::textChanged()
{
    const QString now = m_item->property("text").toString();
    const QString before = std::exchange(m_text, now);
    if (now == before)
        return;
    qsizetype head = 0;
    while (head < now.size() && head < before.size() && now[head] == before[head])
        ++head;
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < before.size() - head
           && now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
        ++tail;
    const QString removed = before.mid(head, before.size() - head - tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(m_item, int(head), removed);
        UpdateFilter::instance().sendSettled(&event);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(m_item, int(head), inserted);
        UpdateFilter::instance().sendSettled(&event);
    }
}

} // namespace tavin::accessible
