#include "ui/accessible_item.h"

#include "ui/accessible_states.h"
#include "ui/accessible_traits.h"
#include "ui/ui_texts.h"

#include <QMetaObject>

namespace tavin::accessible {

StatefulItem::StatefulItem(QQuickItem *item, QAccessibleInterface *inner)
    : m_item(item), m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
{
    ++accessibleStatesCounts().wrappers;
}

StatefulItem::~StatefulItem()
{
    --accessibleStatesCounts().wrappers;
    if (QAccessible::accessibleInterface(m_innerId) == m_inner)
        QAccessible::deleteAccessibleInterface(m_innerId);
}

QString StatefulItem::text(QAccessible::Text t) const
{
    const QString text = m_inner->text(t);
    if (t == QAccessible::Value && isPasswordField(m_item))
        return masked(m_item, text.size());
    if (t != QAccessible::Name || !text.isEmpty() || !m_item)
        return text;
    if (role() == QAccessible::ScrollBar)
        return ui_texts::scrollPosition.current();
    // Qt Quick clears a password field's name when a tool starts listening.
    return m_item->property("accessibleName").toString();
}

QAccessible::Role StatefulItem::role() const
{
    const QVariant own = m_item ? m_item->property("accessibleRole") : QVariant();
    return own.isValid() ? QAccessible::Role(own.toInt()) : m_inner->role();
}

void *StatefulItem::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return m_inner->interface_cast(type) ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    if (type == QAccessible::ValueInterface && m_item && m_item->property("accessibleValue").isValid())
        return static_cast<QAccessibleValueInterface *>(this);
    QAccessibleTextInterface *inner = type == QAccessible::TextInterface ? innerText() : nullptr;
    if (inner && isPasswordField(m_item)) {
        if (!m_masked)
            m_masked = std::make_unique<MaskedText>(m_item, inner);
        return static_cast<QAccessibleTextInterface *>(m_masked.get());
    }
    // A one-line field, read-only too, is read whole (accessible_text.h).
    if (inner && isSingleLineField(m_item)) {
        if (!m_fieldText)
            m_fieldText = std::make_unique<FieldText>(m_item, inner);
        return static_cast<QAccessibleTextInterface *>(m_fieldText.get());
    }
    return m_inner->interface_cast(type);
}

QAccessible::State StatefulItem::state() const
{
    QAccessible::State state = m_inner->state();
    if (!m_item)
        return state;
    if (!m_item->isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    if (m_item->property("busy").toBool())
        state.busy = true;
    if (const std::optional<bool> checked = liveChecked(m_item)) {
        state.checkable = true;
        state.checked = *checked;
    }
    if (const QVariant expanded = m_item->property("accessibleExpanded"); expanded.isValid()) {
        state.expandable = true;
        state.expanded = expanded.toBool();
        state.collapsed = !state.expanded;
    }
    // Only the control that has the focus: a focus scope around it (the
    // root stack, a route's frame) has the active focus too, and would
    // read as focused beside it.
    const bool focused = accessibleFocus(m_item) == m_item;
    state.focused = focused;
    if (focused)
        state.focusable = true;
    if (isPasswordField(m_item))
        state.passwordEdit = true;
    // A text or a picture is read, never focused; a scroll bar moves with
    // its view and is no stop of its own.
    switch (role()) {
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Indicator:
    case QAccessible::ScrollBar: state.focusable = m_item->activeFocusOnTab(); break;
    default: break;
    }
    if (covered(m_item)) {
        state.invisible = true;
        state.focusable = false;
    }
    return state;
}

QStringList StatefulItem::actionNames() const
{
    if (covered(m_item))
        return {};
    QStringList names = innerActions()->actionNames();
    names.removeDuplicates();
    return names;
}

void StatefulItem::doAction(const QString &name)
{
    if (!m_item || covered(m_item) || !actionNames().contains(name))
        return;
    const bool press = name == pressAction();
    if (isButton(m_item) && (press || name == toggleAction())) {
        // Qt Quick 6.4 presses no AbstractButton for a tool: act as a tap does.
        if (!m_item->isEnabled())
            return;
        if (m_item->metaObject()->indexOfMethod("activate()") >= 0) {
            QMetaObject::invokeMethod(m_item, "activate");
            return;
        }
        if (m_item->property("checkable").toBool()) {
            QMetaObject::invokeMethod(m_item, "toggle");
            QMetaObject::invokeMethod(m_item, "toggled");
        }
        QMetaObject::invokeMethod(m_item, "clicked");
        return;
    }
    innerActions()->doAction(name);
}

QStringList StatefulItem::keyBindingsForAction(const QString &name) const
{
    return innerActions()->keyBindingsForAction(name);
}

QVariant StatefulItem::currentValue() const { return m_item ? m_item->property("accessibleValue") : QVariant(0); }

} // namespace tavin::accessible
