#include "ui/accessible_states.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace tavin {

namespace {

// Qt Quick's own interface of an item, with the states it leaves out added.
// The inner interface stays registered in Qt's cache (it is made by the
// nested query below) and is deleted with this one.
class StatefulItem : public QAccessibleInterface {
public:
    StatefulItem(QQuickItem *item, QAccessibleInterface *inner)
        : m_item(item), m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
    {
    }

    ~StatefulItem() override
    {
        if (QAccessible::accessibleInterface(m_innerId) == m_inner)
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    bool isValid() const override { return m_item && m_inner->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_inner->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_inner->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_inner->indexOfChild(child); }
    QString text(QAccessible::Text t) const override
    {
        const QString text = m_inner->text(t);
        if (t != QAccessible::Name || !text.isEmpty() || !m_item)
            return text;
        // Qt Quick clears a password field's name when a tool starts listening.
        return m_item->property("accessibleName").toString();
    }

    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override
    {
        const QVariant own = m_item ? m_item->property("accessibleRole") : QVariant();
        return own.isValid() ? QAccessible::Role(own.toInt()) : m_inner->role();
    }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_inner->interface_cast(type); }

    QAccessible::State state() const override
    {
        QAccessible::State state = m_inner->state();
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        if (m_item && m_item->property("busy").toBool())
            state.busy = true;
        return state;
    }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

bool nestedQuery = false;

QAccessibleInterface *statefulItemFactory(const QString &className, QObject *object)
{
    // Once per object, for its own class (the query walks up the class chain).
    if (nestedQuery || !object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item)
        return nullptr;
    nestedQuery = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    nestedQuery = false;
    return inner ? new StatefulItem(item, inner) : nullptr;
}

void renewInterfaces(QQuickItem *item)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    if (iface && !dynamic_cast<StatefulItem *>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(item);
    }
    for (QQuickItem *child : item->childItems())
        renewInterfaces(child);
}

} // namespace

void installAccessibleStates(QQuickItem *root)
{
    // Qt Quick installs its factory once its module is loaded; the last one
    // installed is asked first, so ours goes after it.
    static const bool installed = [] {
        QAccessible::installFactory(statefulItemFactory);
        return true;
    }();
    (void)installed;
    if (root)
        renewInterfaces(root);
}

} // namespace tavin
