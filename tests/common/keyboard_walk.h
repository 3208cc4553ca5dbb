#pragma once

// The keyboard reachability walk of a window test: every actionable node the
// accessibility tree shows in the top route is a Tab stop with a visible focus
// ring, and a control acts on Space, Enter (and the Press action) as its click
// does. Real key clicks on the window; the nodes come from accessibility_walk.h.

#include "common/accessibility_walk.h"
#include "common/focus_checks.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavin::test {

// The focus ring of `control` shows: a FocusRing drawn for it is visible, or,
// with none, it has `visualFocus` (a control) or is a text field with the
// focus (its caret and its frame's edge show it).
inline bool focusRingShown(QQuickItem *control)
{
    if (control->inherits("QQuickTextInput") || control->inherits("QQuickTextEdit"))
        return control->hasActiveFocus();
    bool hasRing = false;
    std::function<bool(QQuickItem *)> ringIn = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("focusRing")
                && child->property("control").value<QObject *>() == control) {
                hasRing = true;
                if (child->isVisible() && child->opacity() > 0)
                    return true;
            }
            if (ringIn(child))
                return true;
        }
        return false;
    };
    if (ringIn(control))
        return true;
    return !hasRing && control->property("visualFocus").toBool();
}

struct KeyboardWalk {
    // The actionable, enabled nodes shown in the top route.
    std::vector<AccessibleNode> targets;
    // The items that took the focus, in Tab order (one cycle).
    std::vector<QQuickItem *> tabStops;
};

namespace detail {

inline bool reached(const AccessibleNode &node, const std::vector<QQuickItem *> &stops)
{
    QQuickItem *item = node.item();
    for (QQuickItem *stop : stops) {
        if (stop == item || (item && item->isAncestorOf(stop)))
            return true;
    }
    return false;
}

} // namespace detail

// Tabs through the top route of the window of `host` once round (until the
// focus comes back to the first stop) and asserts: every actionable, enabled
// node shown in the top route takes the focus, each stop shows its focus
// ring, and the focus never leaves the top route. `walk`, when given, gets the
// targets and the stops (their count: the screen's Tab stops).
inline ::testing::AssertionResult keyboardReachable(QQuickWindow *window, const QuickUiHost &host, const QString &where,
                                                    KeyboardWalk *walk = nullptr)
{
    KeyboardWalk found;
    for (const AccessibleNode &node : topRouteNodes(accessibleNodes(window), host)) {
        if (node.actionable() && !node.state.disabled)
            found.targets.push_back(node);
    }
    std::vector<std::string> faults;
    const int limit = int(found.targets.size()) * 2 + 8;
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focus = window->activeFocusItem();
        if (!found.tabStops.empty() && focus == found.tabStops.front())
            break;
        if (!focus) {
            faults.push_back("Tab " + std::to_string(press + 1) + " left no focus");
            continue;
        }
        if (std::find(found.tabStops.begin(), found.tabStops.end(), focus) != found.tabStops.end())
            continue; // a stop that keeps the focus (Tab taken by the control)
        found.tabStops.push_back(focus);
        if (!inTopRoute(host, focus))
            faults.push_back("Tab " + std::to_string(press + 1)
                             + " left the top route: " + describe(focus).toStdString());
        if (!focusRingShown(focus))
            faults.push_back("no visible focus ring on " + detail::objectPath(focus).toStdString());
    }
    for (const AccessibleNode &node : found.targets) {
        if (!detail::reached(node, found.tabStops))
            faults.push_back("not reached by Tab: " + node.describe());
    }
    if (walk)
        *walk = std::move(found);
    return detail::verdict(where, faults);
}

// Gives `control` the keyboard focus as a Tab does, presses `key` (Space,
// Enter or Return) on the window and answers whether `acted` (what the
// control's click does: a route opened, a state changed) holds within
// `limitMs`.
inline ::testing::AssertionResult keyActsAsClick(QQuickWindow *window, QQuickItem *control, Qt::Key key,
                                                 const std::function<bool()> &acted, int limitMs = 2000)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    keyFocus(control);
    if (!control->hasActiveFocus())
        return ::testing::AssertionFailure() << detail::objectPath(control).toStdString() << " takes no focus";
    QTest::keyClick(window, key);
    if (!QTest::qWaitFor(acted, limitMs))
        return ::testing::AssertionFailure() << QKeySequence(key).toString().toStdString() << " on "
                                             << detail::objectPath(control).toStdString() << " did not act";
    return ::testing::AssertionSuccess();
}

// The accessible "Press" action of `control`, as a screen reader invokes it:
// offered once, and `acted` holds within `limitMs` after it.
inline ::testing::AssertionResult pressActionActs(QQuickItem *control, const std::function<bool()> &acted,
                                                  int limitMs = 2000)
{
    QAccessible::setActive(true);
    QAccessibleInterface *node = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    QAccessibleActionInterface *actions = node ? node->actionInterface() : nullptr;
    if (!actions)
        return ::testing::AssertionFailure() << "no action interface";
    const QString press = QAccessibleActionInterface::pressAction();
    if (actions->actionNames().count(press) != 1)
        return ::testing::AssertionFailure() << detail::objectPath(control).toStdString() << " offers Press "
                                             << actions->actionNames().count(press) << " times";
    actions->doAction(press);
    if (!QTest::qWaitFor(acted, limitMs))
        return ::testing::AssertionFailure()
            << "Press on " << detail::objectPath(control).toStdString() << " did not act";
    return ::testing::AssertionSuccess();
}

} // namespace tavin::test
