#pragma once

// The accessibility tree of a window as an assistive tool reads it, in
// process: QAccessible interfaces from the window (or an item) down, and the
// checks every screen's walk test makes on it.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace tavin::test {

struct AccessibleNode {
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    QAccessible::State state;
    // The object names of the node's object and its named ancestors, for messages.
    QString path;
    QObject *object = nullptr;

    // Something the user presses, types into or toggles: it needs a name of
    // its own. A focusable node of another role (a text, a scroll bar) needs
    // a name unless its role speaks for it.
    bool needsName() const
    {
        if (actionable())
            return true;
        switch (role) {
        case QAccessible::StaticText:
        case QAccessible::ScrollBar:
        case QAccessible::Indicator:
        case QAccessible::Graphic: return false;
        default: return state.focusable;
        }
    }

    bool actionable() const
    {
        switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::MenuItem:
        case QAccessible::Link:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::PageTab:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown: return true;
        default: return false;
        }
    }

    std::string describe() const
    {
        return QStringLiteral("%1 '%2' at %3")
            .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role)))
            .arg(name)
            .arg(path)
            .toStdString();
    }
};

namespace detail {

inline QString objectPath(QObject *object)
{
    QStringList names;
    for (QObject *o = object; o; o = o->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(o); item && !item->parentItem() && o != object)
            break;
        if (!o->objectName().isEmpty())
            names.prepend(o->objectName());
    }
    if (names.isEmpty() && object)
        names << QString::fromLatin1(object->metaObject()->className());
    return names.join(QLatin1Char('/'));
}

inline void collectNodes(QAccessibleInterface *node, std::vector<AccessibleNode> &out)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    out.push_back(
        {node->text(QAccessible::Name), node->role(), node->state(), objectPath(node->object()), node->object()});
    for (int i = 0; i < node->childCount(); ++i)
        collectNodes(node->child(i), out);
}

// The nodes of the accessible items at and under `item` (a route's content
// may itself have no node).
inline void collectItems(QQuickItem *item, std::vector<AccessibleNode> &out)
{
    if (!item->isVisible())
        return;
    if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item)) {
        collectNodes(node, out);
        return;
    }
    for (QQuickItem *child : item->childItems())
        collectItems(child, out);
}

} // namespace detail

// The shown nodes under `object` (a window or an item), in tree order. First
// tells every control that an assistive tool listens (as one does when it
// starts), so controls made since the last walk give their roles and names.
inline std::vector<AccessibleNode> accessibleNodes(QObject *object)
{
    QAccessible::setActive(true);
    std::vector<AccessibleNode> nodes;
    if (auto *item = qobject_cast<QQuickItem *>(object))
        detail::collectItems(item, nodes);
    else
        detail::collectNodes(QAccessible::queryAccessibleInterface(object), nodes);
    return nodes;
}

// The node of the object of that name, or none (hidden or not accessible).
inline const AccessibleNode *nodeOf(const std::vector<AccessibleNode> &nodes, const QString &objectName)
{
    for (const AccessibleNode &node : nodes) {
        if (node.object && node.object->objectName() == objectName)
            return &node;
    }
    return nullptr;
}

// What every screen must hold: no actionable or focusable node without a name,
// and no two actionable nodes of one role with the same name (a repeated
// action names the row it acts on; a chip and a button that read alike are
// told apart by their roles). `where` names the screen in the messages.
inline ::testing::AssertionResult accessibleTreeSound(const std::vector<AccessibleNode> &nodes, const QString &where)
{
    std::vector<std::string> faults;
    QHash<std::pair<int, QString>, const AccessibleNode *> byName;
    int actionable = 0;
    for (const AccessibleNode &node : nodes) {
        if (!node.needsName())
            continue;
        ++actionable;
        if (node.name.trimmed().isEmpty()) {
            faults.push_back("no name: " + node.describe());
            continue;
        }
        if (!node.actionable())
            continue;
        const std::pair<int, QString> key{int(node.role), node.name};
        if (const AccessibleNode *first = byName.value(key))
            faults.push_back("same name: " + first->describe() + " and " + node.describe());
        else
            byName.insert(key, &node);
    }
    if (actionable == 0)
        faults.push_back("no actionable node at all");
    if (faults.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << where.toStdString() << ":";
    for (const std::string &fault : faults)
        failure << "\n  " << fault;
    return failure;
}

inline ::testing::AssertionResult accessibleTreeSound(QObject *object, const QString &where)
{
    return accessibleTreeSound(accessibleNodes(object), where);
}

// The node of `objectName` is shown and reports `disabled` as given.
inline ::testing::AssertionResult reportsDisabled(const std::vector<AccessibleNode> &nodes, const QString &objectName,
                                                  bool disabled = true)
{
    const AccessibleNode *node = nodeOf(nodes, objectName);
    if (!node)
        return ::testing::AssertionFailure() << objectName.toStdString() << " has no shown node";
    if (bool(node->state.disabled) != disabled)
        return ::testing::AssertionFailure()
            << node->describe() << (disabled ? " reports enabled" : " reports disabled");
    return ::testing::AssertionSuccess();
}

} // namespace tavin::test
