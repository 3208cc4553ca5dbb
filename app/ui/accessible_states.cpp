#include "ui/accessible_states.h"

#include "ui/accessible_item.h"
#include "ui/accessible_state_events.h"
#include "ui/accessible_update_filter.h"

#include <QAccessible>
#include <QPointer>

#include <vector>

namespace tavin {

namespace {

using accessible::StateEvents;
using accessible::StatefulItem;

// Whether a tool said it turned on. Watched from the library's load, before
// any window: what turns one on may come first (a test that reads the tree as
// a tool does says so at its start; Qt's own bridge is asked directly).
class ToolWatch : public QAccessible::ActivationObserver {
public:
    ToolWatch() { QAccessible::installActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { on = active; }
    bool on = false;
};
ToolWatch toolWatch;

// What is installed: the factory, the filter, the trees to renew once a tool
// turns on. Made once and kept for the process's life (Qt keeps the
// activation observer until it ends).
class Installation : public QAccessible::ActivationObserver {
public:
    static Installation &instance()
    {
        static auto *installation = new Installation;
        return *installation;
    }

    void install(QQuickItem *root)
    {
        accessible::UpdateFilter::instance().install();
        if (!root)
            return;
        std::erase_if(m_roots, [](const QPointer<QQuickItem> &kept) { return kept.isNull(); });
        if (std::find(m_roots.begin(), m_roots.end(), root) == m_roots.end())
            m_roots.emplace_back(root);
        if (on())
            renew(root);
    }

    // Qt tells its observers when a tool turns on (its bridge, or a test that
    // reads the tree as one) or off.
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        for (const QPointer<QQuickItem> &root : m_roots) {
            if (root)
                renew(root);
        }
    }

    QAccessibleInterface *make(const QString &className, QObject *object)
    {
        // Once per object, for its own class (the query walks up the class chain).
        if (m_nestedQuery || !object || className != QLatin1String(object->metaObject()->className()))
            return nullptr;
        // Qt asks for an item's interface as the item is made, tool or not:
        // with none on, its own is enough (it is replaced once one turns on).
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item || !on())
            return nullptr;
        m_nestedQuery = true;
        QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
        m_nestedQuery = false;
        StateEvents::ensure(item);
        return inner ? new StatefulItem(item, inner) : nullptr;
    }

    AccessibleStatesCounts counts;

private:
    Installation()
    {
        // Qt Quick installs its factory once its module is loaded; the last
        // one installed is asked first, so ours goes after it.
        QAccessible::installFactory(
            [](const QString &className, QObject *object) { return instance().make(className, object); });
        QAccessible::installActivationObserver(this);
    }

    static void renew(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        StateEvents::ensure(item);
        if (iface && !dynamic_cast<StatefulItem *>(iface)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
            QAccessible::queryAccessibleInterface(item);
        }
        for (QQuickItem *child : item->childItems())
            renew(child);
    }

    static bool on() { return toolWatch.on || QAccessible::isActive(); }

    bool m_nestedQuery = false;
    std::vector<QPointer<QQuickItem>> m_roots;
};

} // namespace

AccessibleStatesCounts &accessibleStatesCounts() { return Installation::instance().counts; }

void AccessibleStates::describe(QQuickItem *item, int role, const QString &name) const
{
    if (!item)
        return;
    item->setProperty("accessibleRole", role);
    item->setProperty("accessibleName", name);
}

void installAccessibleStates(QQuickItem *root) { Installation::instance().install(root); }

} // namespace tavin
