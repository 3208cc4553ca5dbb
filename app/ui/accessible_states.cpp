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

// Whether a tool is on, as Qt tells its activation observers (its bridge, or
// a test that reads the tree as a tool does). Watched from the library's
// load, before any window: a tool may turn on before the first tree is
// installed. Turning on renews the installed trees.
class ToolWatch : public QAccessible::ActivationObserver {
public:
    ToolWatch() { QAccessible::installActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override;
    bool on = false;
};
ToolWatch toolWatch;

// What is installed: the factory, the filter, the trees to renew once a tool
// turns on. Made by the first install and kept for the process's life (Qt
// keeps the factory until it ends).
class Installation {
public:
    static Installation &instance()
    {
        static auto *installation = new Installation;
        return *installation;
    }
    // The installation, once the first install made it.
    static inline Installation *made = nullptr;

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

    void renewRoots()
    {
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

private:
    Installation()
    {
        made = this;
        // Qt Quick installs its factory once its module is loaded; the last
        // one installed is asked first, so ours goes after it.
        QAccessible::installFactory(
            [](const QString &className, QObject *object) { return instance().make(className, object); });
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

void ToolWatch::accessibilityActiveChanged(bool active)
{
    on = active;
    if (active && Installation::made)
        Installation::made->renewRoots();
}

} // namespace

AccessibleStatesCounts &accessibleStatesCounts()
{
    static AccessibleStatesCounts counts;
    return counts;
}

void AccessibleStates::describe(QQuickItem *item, int role, const QString &name) const
{
    if (!item)
        return;
    item->setProperty("accessibleRole", role);
    item->setProperty("accessibleName", name);
}

void installAccessibleStates(QQuickItem *root) { Installation::instance().install(root); }

} // namespace tavin
