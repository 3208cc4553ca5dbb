#include "ui/accessible_update_filter.h"

#include "ui/accessible_state_events.h"
#include "ui/accessible_traits.h"

#include <QAccessibleInterface>
#include <QQuickItem>

namespace tavin::accessible {

UpdateFilter &UpdateFilter::instance()
{
    static UpdateFilter filter;
    return filter;
}

void UpdateFilter::install()
{
    if (const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(handle); previous != handle)
        m_next = previous;
}

void UpdateFilter::handle(QAccessibleEvent *event) { instance().filter(event); }

namespace {

QObject *sourceOf(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    return iface ? iface->object() : event->object();
}

} // namespace

void UpdateFilter::sendSettled(QAccessibleEvent *event)
{
    if (QAccessible::isActive())
        pass(event, sourceOf(event));
}

void UpdateFilter::pass(QAccessibleEvent *event, QObject *source)
{
    if (isPasswordField(source))
        deliverMasked(event, source);
    else
        deliver(event);
}

void UpdateFilter::deliver(QAccessibleEvent *event)
{
    if (m_next) {
        m_next(event);
        return;
    }
    // Qt 6.4 reaches its platform bridge only from updateAccessibility with
    // no handler installed (the bridge, QPlatformAccessibility, is private
    // API whose headers are not installed): the handler steps aside for this
    // one event, and whatever was installed is put back.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

void UpdateFilter::deliverMasked(QAccessibleEvent *event, QObject *field)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent mask(field, inserted->changePosition(),
                                        masked(field, inserted->textInserted().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent mask(field, removed->changePosition(), masked(field, removed->textRemoved().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent mask(field, updated->changePosition(), masked(field, updated->textRemoved().size()),
                                        masked(field, updated->textInserted().size()));
        deliver(&mask);
        return;
    }
    case QAccessible::ValueChanged: return; // the value is the text
    default: deliver(event); return;
    }
}

void UpdateFilter::filter(QAccessibleEvent *event)
{
    QObject *object = sourceOf(event);
    auto *item = qobject_cast<QQuickItem *>(object);
    switch (event->type()) {
    case QAccessible::ObjectCreated: StateEvents::ensure(item); break;
    case QAccessible::Focus:
        // Qt names the nearest accessible item around whatever took the
        // focus: for a focus scope that holds it, the unnamed pane around it.
        if (item && item->window() && accessibleFocus(item) != item)
            return;
        break;
    case QAccessible::StateChanged:
        if (item && static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked && liveChecked(item)) {
            StateEvents::ensure(item)->checkedLater();
            return;
        }
        break;
    case QAccessible::ValueChanged:
        if (isTextField(object)) {
            StateEvents::ensure(item);
            return;
        }
        break;
    default: break;
    }
    pass(event, object);
}

} // namespace tavin::accessible
