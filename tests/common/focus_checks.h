#pragma once

// Keyboard checks of the focus model in a window test: real key clicks on the
// window, and where the active focus item lies (in which route).

#include "common/layout_settles.h"
#include "common/quick_item_checks.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tavin::test {

inline QQuickItem *focusedItem(QQuickWindow *window) { return window->activeFocusItem(); }

inline QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("(none)");
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

// The keyboard moves to `item` as a Tab would (its ring shows).
inline void keyFocus(QQuickItem *item) { item->forceActiveFocus(Qt::TabFocusReason); }

// The route (its id) whose frame holds the item named `objectName`.
inline quint64 routeHolding(const QQuickWindow *window, const QuickUiHost &host, const QString &objectName)
{
    return host.routeIdOf(findItem(window->contentItem(), objectName));
}

// Presses Tab `presses` times, then Shift+Tab as often; after every press the
// active focus lies inside the route `routeId` (never on what it covers), and
// `check`, when given, holds for the focused item. Answers the items visited.
inline QSet<QQuickItem *> expectTabCyclesInside(QQuickWindow *window, const QuickUiHost &host, quint64 routeId,
                                                int presses = 20, const std::function<void(QQuickItem *)> &check = {})
{
    QSet<QQuickItem *> visited;
    for (const bool forward : {true, false}) {
        for (int press = 0; press < presses; ++press) {
            QTest::keyClick(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QQuickItem *focus = focusedItem(window);
            EXPECT_EQ(host.routeIdOf(focus), routeId)
                << (forward ? "Tab " : "Shift+Tab ") << press + 1 << " reached " << describe(focus).toStdString();
            if (focus) {
                visited.insert(focus);
                if (check)
                    check(focus);
            }
        }
    }
    return visited;
}

// Space, Enter and Return on whatever has the focus, each followed until the
// window holds still (what a key opens has opened).
inline void pressActivationKeys(QQuickWindow *window)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Enter, Qt::Key_Return}) {
        QTest::keyClick(window, key);
        EXPECT_TRUE(layoutSettles(window));
    }
}

// The enabled controls (Tab stops and buttons) of the top route, the gate's
// when none is open, that the showing snack bar lies over, by name; none when
// no snack shows. A control counts where it shows: inside its clipping
// ancestors.
inline QStringList controlsUnderSnack(QQuickWindow *window, const QuickUiHost &host)
{
    QStringList covered;
    QQuickItem *bar = host.snackBar();
    if (!host.snackVisible() || !bar)
        return covered;
    const auto sceneRect = [](const QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const QRectF barRect = sceneRect(bar);
    const quint64 top = host.topRouteId();
    const std::function<void(QQuickItem *, QRectF)> walk = [&](QQuickItem *item, QRectF clip) {
        if (!item->isVisible() || item == bar->parentItem())
            return;
        const QRectF rect = sceneRect(item);
        const bool control = item->isEnabled() && (item->activeFocusOnTab() || item->inherits("QQuickAbstractButton"));
        if (control && host.routeIdOf(item) == top && (rect & clip).intersects(barRect)) {
            const QString text = item->property("text").toString();
            covered << (text.isEmpty() ? describe(item) : describe(item) + QStringLiteral(" \"") + text + '"');
        }
        if (item->clip())
            clip &= rect;
        for (QQuickItem *child : item->childItems())
            walk(child, clip);
    };
    walk(window->contentItem(), QRectF(QPointF(0, 0), window->size()));
    return covered;
}

inline QRectF sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Waits until the snack bar shows whole (faded in, the routes laid out above
// its inset); its scene rectangle then, else an empty one.
inline QRectF shownSnackBar(const QuickUiHost &host, int limitMs = 15000)
{
    const auto shown = [&] {
        const QQuickItem *bar = host.snackBar();
        return bar && bar->opacity() == 1.0 && host.snackInset() > 0;
    };
    if (!QTest::qWaitFor(shown, limitMs) || !layoutSettles(host.snackBar()->window(), limitMs))
        return {};
    return sceneRectOf(host.snackBar());
}

// A key pressed on a row of a choice list (the focus on row `from`, its ring
// showing) that leaves the focus on row `to`.
struct RowKeyCase {
    int from;
    Qt::Key key;
    int to;
};

inline const char *keyName(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Up: return "Up";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Home: return "Home";
    case Qt::Key_End: return "End";
    default: return "another key";
    }
}

// Presses each case's key on its row (`rowAt` answers the row of an index)
// and answers whether the focus went to the case's row with its ring.
inline ::testing::AssertionResult rowKeysMove(QQuickWindow *window, const std::function<QQuickItem *(int)> &rowAt,
                                              std::initializer_list<RowKeyCase> cases)
{
    for (const RowKeyCase &move : cases) {
        QQuickItem *from = rowAt(move.from);
        if (!from)
            return ::testing::AssertionFailure() << "no row " << move.from;
        keyFocus(from);
        QTest::keyClick(window, move.key);
        QQuickItem *to = nullptr;
        const bool moved = QTest::qWaitFor(
            [&] {
                to = rowAt(move.to);
                return to && window->activeFocusItem() == to;
            },
            2000);
        if (!moved)
            return ::testing::AssertionFailure()
                << keyName(move.key) << " on row " << move.from << " left the focus on "
                << describe(window->activeFocusItem()).toStdString() << ", not row " << move.to;
        if (!to->property("visualFocus").toBool())
            return ::testing::AssertionFailure()
                << keyName(move.key) << " on row " << move.from << " reached row " << move.to << " with no ring";
    }
    return ::testing::AssertionSuccess();
}

// True when `item` lies wholly inside the viewport of `flickable` (scene coordinates).
inline bool insideViewport(const QQuickItem *item, const QQuickItem *flickable)
{
    const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
    return view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown);
}

} // namespace tavin::test
