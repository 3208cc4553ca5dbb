// How Tab walks a list in a route, in a real window with real key clicks: a
// ListView that makes its rows in part and reuses them is walked header,
// rows by index (each of a row's controls, rows with none passed over) and
// footer, each control in view, between the controls before and after it,
// and back the same way with Shift+Tab; a focused row scrolled away hands
// the focus to a row in sight.
// Also on the software scene graph.
#include "common/focus_checks.h"
#include "common/layout_settles.h"
#include "common/quick_item_checks.h"
#include "common/wait_until.h"
#include "ui/quick_ui_host.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tavin {
namespace {

using namespace test;

// The plugins are imported by route_focus_test.cpp, in the same binary.
const QString listRouteQml = QStringLiteral(TAVIN_UI_TEST_QML "/ListRoute.qml");
const QString listWindowQml = QStringLiteral(TAVIN_UI_TEST_QML "/FocusWindow.qml");

// The names of the controls Tab (or Shift+Tab) reaches from `start` in
// `presses` presses, and how many of those inside `list` were not wholly in view.
std::pair<QStringList, int> tabWalk(QQuickWindow *window, QQuickItem *start, QQuickItem *list, bool forward,
                                    int presses)
{
    keyFocus(start);
    QStringList reached;
    int hidden = 0;
    for (int press = 0; press < presses; ++press) {
        QQuickItem *before = window->activeFocusItem();
        QTest::keyClick(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        if (!waitUntil([&] { return window->activeFocusItem() != before; }, 2000))
            break;
        QQuickItem *focused = window->activeFocusItem();
        reached << describe(focused);
        if (list->isAncestorOf(focused) && !insideViewport(focused, list))
            ++hidden;
    }
    return {reached, hidden};
}

TEST(ListWalkWindow, TabWalksHeaderRowsByIndexAndFooterBetweenTheControlsAround)
{
    registerRoute(QStringLiteral("list"), QUrl::fromLocalFile(listRouteQml));
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl::fromLocalFile(listWindowQml));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto *host = qobject_cast<QuickUiHost *>(view.rootObject()->property("host").value<QObject *>());
    ASSERT_NE(host, nullptr);
    host->open(QStringLiteral("list"), {}, RouteOptions::fixedSheet(0.9));
    ASSERT_TRUE(waitUntil(
        [&] { return host->routeCount() == 1 && findItem(view.contentItem(), QStringLiteral("Before")); }, 3000));
    QQuickItem *list = findItem(view.contentItem(), QStringLiteral("walkedList"));
    ASSERT_NE(list, nullptr);

    QStringList expected{QStringLiteral("Header")};
    for (int row = 0; row < 60; ++row) {
        if (row % 5 == 0)
            continue;
        expected << QStringLiteral("Row %1").arg(row);
        if (row % 3 == 0)
            expected << QStringLiteral("More %1").arg(row);
    }
    expected << QStringLiteral("Footer") << QStringLiteral("After");
    const auto [forth, hiddenForth] =
        tabWalk(&view, findItem(view.contentItem(), QStringLiteral("Before")), list, true, int(expected.size()));
    EXPECT_EQ(forth.join(u", ").toStdString(), expected.join(u", ").toStdString());
    EXPECT_EQ(hiddenForth, 0);

    QStringList reversed(expected.crbegin() + 1, expected.crend());
    reversed << QStringLiteral("Before");
    const auto [back, hiddenBack] =
        tabWalk(&view, findItem(view.contentItem(), QStringLiteral("After")), list, false, int(reversed.size()));
    EXPECT_EQ(back.join(u", ").toStdString(), reversed.join(u", ").toStdString());
    EXPECT_EQ(hiddenBack, 0);

    // The focused row scrolled out of sight by hand and let go of (pooled and
    // hidden, or deleted with no pool): the focus lands on a row in sight,
    // the list staying where it was scrolled to.
    for (const bool reusing : {true, false}) {
        list->setProperty("reuseItems", reusing);
        list->setProperty("contentY", 0.0);
        QQuickItem *row = findItem(view.contentItem(), QStringLiteral("Row 2"));
        ASSERT_NE(row, nullptr);
        keyFocus(row);
        list->setProperty("contentY", 1000.0);
        const std::string where = reusing ? "pooled" : "deleted";
        EXPECT_TRUE(waitUntil(
            [&] {
                QQuickItem *focused = view.activeFocusItem();
                return focused && focused->objectName() != QLatin1String("Row 2") && list->isAncestorOf(focused)
                    && insideViewport(focused, list);
            },
            3000))
            << where << ": " << describe(view.activeFocusItem()).toStdString();
        EXPECT_EQ(list->property("contentY").toReal(), 1000.0) << where;
        // Scrolled back to the top by hand: the rows made again from the pool
        // (Row 2's among them) never take the focus back; it goes on from the
        // row it had landed on to the first control in sight.
        list->setProperty("contentY", list->property("originY").toReal());
        EXPECT_TRUE(waitUntil(
            [&] {
                QQuickItem *focused = view.activeFocusItem();
                return focused && focused->objectName() == QLatin1String("Header");
            },
            3000))
            << where << ": " << describe(view.activeFocusItem()).toStdString();
        EXPECT_TRUE(holdsStill(&view, [&] { return view.activeFocusItem(); })) << where;
        EXPECT_EQ(describe(view.activeFocusItem()).toStdString(), "Header") << where;
        EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal()) << where;
    }
    host->clearToRoot();
    drainEvents();
}

} // namespace
} // namespace tavin
