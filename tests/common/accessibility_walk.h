#pragma once

// The accessibility tree of a window as an assistive tool reads it, in
// process: QAccessible interfaces from the window (or an item) down, and the
// checks every screen's walk test makes on it. keyboard_walk.h walks the same
// nodes with the keyboard.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include "ui/quick_ui_host.h"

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
    // The actions an assistive tool can invoke ("Press", "Toggle", ...).
    QStringList actions;

    QQuickItem *item() const { return qobject_cast<QQuickItem *>(object); }

    // Something the user presses, types into or toggles, and a scroll bar:
    // it needs a name of its own. A focusable node of another role needs a
    // name unless its role speaks for it (a text, a picture).
    bool needsName() const
    {
        if (actionable())
            return true;
        switch (role) {
        case QAccessible::ScrollBar: return true;
        case QAccessible::StaticText:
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
    QAccessibleActionInterface *actions = node->actionInterface();
    out.push_back({node->text(QAccessible::Name), node->role(), node->state(), objectPath(node->object()),
                   node->object(), actions ? actions->actionNames() : QStringList()});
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

// Success, or one failure that lists every fault found on `where`.
inline ::testing::AssertionResult verdict(const QString &where, const std::vector<std::string> &faults)
{
    if (faults.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << where.toStdString() << ":";
    for (const std::string &fault : faults)
        failure << "\n  " << fault;
    return failure;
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

// A character that reads as a picture, not a word: arrows, chevrons, crosses
// and check marks, geometric shapes, and the symbol fonts' private-use glyphs.
inline bool isGlyph(char32_t c)
{
    return (c >= 0x2190 && c <= 0x21FF) // arrows: ← →
        || c == 0x2039 || c == 0x203A // ‹ ›
        || (c >= 0x2300 && c <= 0x23FF) // technical: ⏻ ⌫
        || (c >= 0x25A0 && c <= 0x25FF) // shapes: ▶ ◀ ▾
        || (c >= 0x2700 && c <= 0x27BF) // dingbats: ✕ ✓ ❯
        || (c >= 0x27F0 && c <= 0x27FF) // long arrows: ⟵
        || (c >= 0x2900 && c <= 0x297F) // more arrows
        || (c >= 0x2B00 && c <= 0x2BFF) // arrows and symbols: ⬅
        || (c >= 0xE000 && c <= 0xF8FF) // private use: symbol fonts
        || (c >= 0xF0000 && c <= 0x10FFFF) // supplementary private use
        || (c >= 0x1F300 && c <= 0x1FAFF); // pictographs
}

inline bool hasGlyph(const QString &name)
{
    for (const char32_t c : name.toUcs4()) {
        if (isGlyph(c))
            return true;
    }
    return false;
}

// What every screen must hold: no actionable or focusable node without a name
// or with a glyph in it ("← Back" reads "left arrow Back"); no two actionable
// nodes of one role with the same name (a repeated action names the row it
// acts on; a chip and a button that read alike are told apart by their
// roles); a button offers "Press" exactly once and every actionable node at
// most once; no label is focusable. `where` names the screen in the messages.
inline ::testing::AssertionResult accessibleTreeSound(const std::vector<AccessibleNode> &nodes, const QString &where)
{
    std::vector<std::string> faults;
    QHash<std::pair<int, QString>, const AccessibleNode *> byName;
    int actionable = 0;
    const QString press = QAccessibleActionInterface::pressAction();
    for (const AccessibleNode &node : nodes) {
        if (node.role == QAccessible::StaticText && node.state.focusable)
            faults.push_back("focusable label: " + node.describe());
        if (!node.needsName())
            continue;
        ++actionable;
        if (node.name.trimmed().isEmpty()) {
            faults.push_back("no name: " + node.describe());
            continue;
        }
        if (hasGlyph(node.name))
            faults.push_back("glyph in name: " + node.describe());
        if (!node.actionable())
            continue;
        const qsizetype presses = node.actions.count(press);
        if (presses > 1)
            faults.push_back("Press offered " + std::to_string(presses) + " times: " + node.describe());
        else if (presses == 0 && node.role == QAccessible::Button && !node.state.disabled)
            faults.push_back("no Press: " + node.describe());
        const std::pair<int, QString> key{int(node.role), node.name};
        if (const AccessibleNode *first = byName.value(key))
            faults.push_back("same name: " + first->describe() + " and " + node.describe());
        else
            byName.insert(key, &node);
    }
    if (actionable == 0)
        faults.push_back("no actionable node at all");
    return detail::verdict(where, faults);
}

inline ::testing::AssertionResult accessibleTreeSound(QObject *object, const QString &where)
{
    return accessibleTreeSound(accessibleNodes(object), where);
}

// Nothing the top route of `host` covers is shown to an assistive tool: every
// shown node lies in the top route or above the routes (the snack bar).
inline ::testing::AssertionResult coveredNotShowing(const std::vector<AccessibleNode> &nodes, const QuickUiHost &host,
                                                    const QString &where)
{
    std::vector<std::string> faults;
    for (const AccessibleNode &node : nodes) {
        if (host.covers(node.item()))
            faults.push_back("covered but showing: " + node.describe());
    }
    return detail::verdict(where, faults);
}

// `item` lies in the top route of `host` (with none open: anywhere in the window).
inline bool inTopRoute(const QuickUiHost &host, const QQuickItem *item)
{
    if (!item || host.covers(item))
        return false;
    return host.routeCount() == 0 || host.routeIdOf(item) != 0;
}

inline std::vector<AccessibleNode> topRouteNodes(const std::vector<AccessibleNode> &nodes, const QuickUiHost &host)
{
    std::vector<AccessibleNode> top;
    for (const AccessibleNode &node : nodes) {
        if (inTopRoute(host, node.item()))
            top.push_back(node);
    }
    return top;
}

// The shown nodes of the window with `accessibleTreeSound` and, with a
// route open, `coveredNotShowing`: the whole check of one screen.
inline ::testing::AssertionResult screenTreeSound(QQuickWindow *window, const QuickUiHost &host, const QString &where)
{
    const std::vector<AccessibleNode> nodes = accessibleNodes(window);
    if (auto covered = coveredNotShowing(nodes, host, where); !covered)
        return covered;
    return accessibleTreeSound(topRouteNodes(nodes, host), where);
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
