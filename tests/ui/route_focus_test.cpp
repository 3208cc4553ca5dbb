// The focus model of the navigation host in a real window, with real key
// clicks: an opened route takes the focus, Tab stays inside the topmost route
// (multi-line fields included), keys never reach what a route covers, closing
// gives the focus back to the opener, a control that goes leaves the focus in
// its route (waiting on the screen's items, never on frames), the focus never
// rests on a closing route, the focused control is scrolled into view and
// kept there clear of the snack bar, and the snack bar takes only its own
// clicks and lies over no control of the top route.
// Also on the software scene graph.
#include "common/focus_checks.h"
#include "common/qt_printers.h"
#include "common/quick_item_checks.h"
#include "common/run_sync.h"
#include "common/wait_until.h"
#include "ui/next_frame.h"
#include "ui/quick_ui_host.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

namespace tavin {
namespace {

using namespace test;

const QString qmlDir = QStringLiteral(TAVIN_UI_TEST_QML);

// A view whose receivers can be counted: what the focus connects to its frames.
class CountingView : public QQuickView {
public:
    int frameConnections() const
    {
        return receivers(SIGNAL(afterAnimating())) + receivers(SIGNAL(beforeSynchronizing()))
            + receivers(SIGNAL(beforeRendering())) + receivers(SIGNAL(afterRendering()))
            + receivers(SIGNAL(frameSwapped()));
    }
};

class FocusWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRoute("focus", QUrl::fromLocalFile(qmlDir + "/FocusRoute.qml"));
        registerRoute("drop", QUrl::fromLocalFile(qmlDir + "/DropRoute.qml"));
        registerRoute("snack", QUrl::fromLocalFile(qmlDir + "/SnackRoute.qml"));
        registerRoute("swap", QUrl::fromLocalFile(qmlDir + "/SwapRoute.qml"));
        view = std::make_unique<CountingView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(qmlDir + "/FocusWindow.qml"));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        if (host)
            host->clearToRoot();
        drainEvents();
    }

    QQuickItem *item(const char *name) const { return findItem(view->contentItem(), QString::fromLatin1(name)); }
    QQuickItem *inRoute(const RouteHandle &route, const char *name) const
    {
        return findItem(host->contentOf(route), QString::fromLatin1(name));
    }
    int rootCount(const char *property) const { return view->rootObject()->property(property).toInt(); }

    // Clicking `opener` (by key or mouse) opens a "focus" route, as a screen's button does.
    void opensRoute(QQuickItem *opener, RouteOptions options)
    {
        auto *relay = new QTimer(opener);
        relay->setSingleShot(true);
        relay->setInterval(0);
        QObject::connect(opener, SIGNAL(clicked()), relay, SLOT(start()));
        QObject::connect(relay, &QTimer::timeout, relay,
                         [this, options] { opened.push_back(host->open("focus", {}, options)); });
    }

    void click(QQuickItem *target)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    // The frame around a route's content.
    QQuickItem *frameOf(const RouteHandle &route) const
    {
        QQuickItem *at = host->contentOf(route);
        while (at && at->parentItem() != host->routeLayer())
            at = at->parentItem();
        return at;
    }

    std::unique_ptr<CountingView> view;
    QuickUiHost *host = nullptr;
    std::vector<RouteHandle> opened;
};

TEST_F(FocusWindow, AnOpenedRouteTakesTheKeysTabStaysInsideAndClosingReturnsToTheOpener)
{
    QQuickItem *opener = item("gateOpener");
    opensRoute(opener, RouteOptions::fixedSheet(0.6));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_EQ(focusedItem(view.get()), opener);

    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1; }, 3000));
    const RouteHandle sheet = opened.front();
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet.id());
    // The frame holds the focus, the route's node named by its title (and renamed with it).
    QAccessible::setActive(true);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(focusedItem(view.get()));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), "Focus route");
    EXPECT_TRUE(node->state().focused);
    host->contentOf(sheet)->setProperty("title", "Notes");
    EXPECT_EQ(node->text(QAccessible::Name), "Notes");
    // The opener lies under the sheet: Space and Enter press nothing there.
    pressActivationKeys(view.get());
    QTest::qWait(100);
    EXPECT_EQ(rootCount("openerClicks"), 1);
    EXPECT_EQ(host->routeCount(), 1);
    EXPECT_EQ(host->contentOf(sheet)->property("clicks").toInt(), 0);

    // Both ways round, the field's KeyNavigation kept, and no tab typed into it.
    const QSet<QQuickItem *> visited = expectTabCyclesInside(view.get(), *host, sheet.id());
    QQuickItem *notes = inRoute(sheet, "routeNotes");
    EXPECT_TRUE(visited.contains(inRoute(sheet, "routeButton0")));
    EXPECT_TRUE(visited.contains(notes));
    EXPECT_TRUE(visited.contains(inRoute(sheet, "routeLast")));
    keyFocus(notes);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedItem(view.get()), inRoute(sheet, "routeLast"));
    EXPECT_EQ(notes->property("text").toString(), QString());
    // Without a KeyNavigation target the field's Shift+Tab takes the chain.
    keyFocus(notes);
    QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusedItem(view.get()), inRoute(sheet, "routeOpener"));

    // A covered control that takes the focus from code still gets no key: the route takes it back.
    keyFocus(item("gateFirst"));
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet.id());

    // Escape closes the dismissible sheet; the opener has the focus again, with its ring.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 3000));
    EXPECT_EQ(focusedItem(view.get()), opener);
    EXPECT_TRUE(opener->property("visualFocus").toBool());
}

TEST_F(FocusWindow, NestedRoutesGiveTheFocusBackStepByStep)
{
    QQuickItem *opener = item("gateOpener");
    opensRoute(opener, RouteOptions::page());
    keyFocus(opener);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 1; }, 3000));
    const RouteHandle page = opened.front();
    QQuickItem *pageOpener = inRoute(page, "routeOpener");
    opensRoute(pageOpener, RouteOptions::dialog(false));
    keyFocus(pageOpener);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 2; }, 3000));
    const RouteHandle dialog = opened.back();
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), dialog.id());
    expectTabCyclesInside(view.get(), *host, dialog.id(), 12);

    // A held dialog ignores Escape; it keeps the focus.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(host->routeCount(), 2);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), dialog.id());

    host->close(dialog);
    EXPECT_EQ(focusedItem(view.get()), pageOpener);
    host->close(page);
    EXPECT_EQ(focusedItem(view.get()), opener);

    // A route removed from under the top one leaves the focus where it is.
    const RouteHandle lower = host->open("focus", {}, RouteOptions::fixedSheet(0.8));
    const RouteHandle upper = host->open("focus", {}, RouteOptions::fixedSheet(0.5));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QQuickItem *inUpper = focusedItem(view.get());
    ASSERT_EQ(host->routeIdOf(inUpper), upper.id());
    host->removeRoute(lower);
    EXPECT_EQ(focusedItem(view.get()), inUpper);
    // Closed by a mouse click on its barrier with its opener gone: the gate's Tab works again.
    host->close(upper);
    EXPECT_EQ(host->routeCount(), 0);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_NE(focusedItem(view.get()), nullptr);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), 0u);
}

// The focused control goes while it has the focus (turns busy, hides itself,
// is deleted): the focus stays in its route and the next Tab or Shift+Tab
// continues from where the control was; a busy control enabled again while
// the focus still waits gets it back, with its ring. With no route open (the
// gate) as in a sheet.
// A focused control that turns busy keeps the keyboard's place and stays the
// control a screen reader takes as focused, so the focus never rests on an
// unnamed item; one that hides or goes hands the focus to the next control
// from where it was, once the screen has settled.
TEST_F(FocusWindow, TheFocusOfAControlThatGoesStaysInItsRoute)
{
    // A busy button, Tab and Shift+Tab from where it was, then back once its work ends.
    const auto busyTurns = [&](quint64 route, QQuickItem *busy, QObject *owner, const char *flag, QQuickItem *before,
                               QQuickItem *after) {
        for (const auto &[tab, next] : {std::pair{Qt::KeyboardModifiers(), after}, {Qt::ShiftModifier, before}}) {
            keyFocus(busy);
            QTest::keyClick(view.get(), Qt::Key_Space);
            drainEvents();
            ASSERT_FALSE(busy->isEnabled());
            QQuickItem *waiting = focusedItem(view.get());
            EXPECT_EQ(host->routeIdOf(waiting), route) << describe(waiting).toStdString();
            EXPECT_NE(waiting, view->contentItem());
            EXPECT_EQ(host->accessibleFocus(), busy);
            QTest::keyClick(view.get(), Qt::Key_Tab, tab);
            EXPECT_EQ(describe(focusedItem(view.get())), describe(next));
            EXPECT_EQ(host->accessibleFocus(), focusedItem(view.get()));
            owner->setProperty(flag, false);
        }
        keyFocus(busy);
        QTest::keyClick(view.get(), Qt::Key_Space);
        owner->setProperty(flag, false);
        EXPECT_EQ(focusedItem(view.get()), busy);
        EXPECT_TRUE(busy->property("visualFocus").toBool());
    };
    busyTurns(0, item("gateBusy"), view->rootObject(), "gateBusy", item("gateLast"), item("gateAfterBusy"));

    const RouteHandle sheet = host->open("drop", {}, RouteOptions::fixedSheet(0.9));
    QTest::qWait(250);
    busyTurns(sheet.id(), inRoute(sheet, "dropBusy"), host->contentOf(sheet), "busy", inRoute(sheet, "dropBefore"),
              inRoute(sheet, "dropAfter"));

    // Hidden: the next control takes the focus, and gives it back should the control return first.
    QQuickItem *hiding = inRoute(sheet, "dropHiding");
    keyFocus(hiding);
    QTest::keyClick(view.get(), Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(describe(focusedItem(view.get())), describe(inRoute(sheet, "dropDeleted")));
    EXPECT_TRUE(focusedItem(view.get())->property("visualFocus").toBool());
    hiding->setVisible(true);
    EXPECT_EQ(focusedItem(view.get()), hiding);
    // Gone for good: the next control keeps it.
    keyFocus(inRoute(sheet, "dropDeleted"));
    QTest::keyClick(view.get(), Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(describe(focusedItem(view.get())), "dropOpener");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(describe(focusedItem(view.get())), "dropLast");
}

// A screen replaced through a stage with no control (a splash before the
// next screen): the focus waits in the route, and the next screen's control
// takes it once it is there; so too when the control was busy first.
TEST_F(FocusWindow, AFocusWithNowhereToGoLandsOnTheNextScreensControl)
{
    const RouteHandle sheet = host->open("swap", {}, RouteOptions::fixedSheet(0.5));
    QTest::qWait(250);
    keyFocus(inRoute(sheet, "swapContinue"));
    const int frameConnections = view->frameConnections();
    QTest::keyClick(view.get(), Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet.id());
    // The wait is the items' own changes: nothing runs with the frames meanwhile.
    EXPECT_EQ(host->focus().waiting(), RouteFocus::Wait::screen);
    QTest::qWait(100);
    EXPECT_EQ(view->frameConnections(), frameConnections);
    QObject *content = host->contentOf(sheet);
    content->setProperty("stage", 2);
    EXPECT_TRUE(waitUntil([&] { return describe(focusedItem(view.get())) == "swapConnect"; }, 3000))
        << describe(focusedItem(view.get())).toStdString();

    // Busy first (the focus waits for it), then gone with its screen.
    content->setProperty("stage", 0);
    drainEvents();
    keyFocus(inRoute(sheet, "swapContinue"));
    content->setProperty("busy", true);
    drainEvents();
    EXPECT_EQ(host->accessibleFocus(), inRoute(sheet, "swapContinue"));
    content->setProperty("stage", 1);
    drainEvents();
    content->setProperty("stage", 2);
    EXPECT_TRUE(waitUntil([&] { return describe(focusedItem(view.get())) == "swapConnect"; }, 3000))
        << describe(focusedItem(view.get())).toStdString();
}

// A button that turns busy before its route opens (a sign-in page opened once
// a check has passed) is still the route's opener: closing the route gives it
// the focus back once its work ends, with its ring.
TEST_F(FocusWindow, AnOpenerThatTurnedBusyFirstGetsTheFocusBackFromItsRoute)
{
    QQuickItem *busy = item("gateBusy");
    keyFocus(busy);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_FALSE(busy->isEnabled());
    const RouteHandle page = host->open("focus", {}, RouteOptions::page());
    QTest::qWait(50);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 3000));
    EXPECT_EQ(host->accessibleFocus(), busy);
    view->rootObject()->setProperty("gateBusy", false);
    EXPECT_EQ(focusedItem(view.get()), busy);
    EXPECT_TRUE(busy->property("visualFocus").toBool());
    (void)page;
}

// A route closes while the control that opened it is hidden or gone (the page
// that hides its opener while it shows, a dialog whose opener went): the focus
// goes to the first control of the covered route, with its ring when the
// keyboard had opened it. An opener that is only busy gets the focus back once
// enabled.
TEST_F(FocusWindow, ClosingARouteWhoseOpenerWentFocusesTheCoveredRoutesFirstControl)
{
    // The gate's opener hidden by a page while the page shows.
    QQuickItem *opener = item("gateOpener");
    keyFocus(opener);
    const RouteHandle page = host->open("focus", {}, RouteOptions::page());
    opener->setVisible(false);
    host->close(page);
    EXPECT_EQ(describe(focusedItem(view.get())), "gateFirst");
    EXPECT_TRUE(item("gateFirst")->property("visualFocus").toBool());
    opener->setVisible(true);

    const RouteHandle sheet = host->open("drop", {}, RouteOptions::fixedSheet(0.9));
    QTest::qWait(250);
    QQuickItem *content = host->contentOf(sheet);
    QQuickItem *first = inRoute(sheet, "dropFirst");
    const auto openDialogFrom = [&](QQuickItem *from) {
        keyFocus(from);
        return host->open("focus", {}, RouteOptions::dialog(false));
    };

    // Hidden.
    QQuickItem *hiding = inRoute(sheet, "dropHiding");
    RouteHandle dialog = openDialogFrom(hiding);
    hiding->setVisible(false);
    host->close(dialog);
    EXPECT_EQ(describe(focusedItem(view.get())), describe(first));

    // Deleted.
    dialog = openDialogFrom(inRoute(sheet, "dropDeleted"));
    content->setProperty("deletedShown", false);
    host->close(dialog);
    EXPECT_EQ(describe(focusedItem(view.get())), describe(first));

    // Busy: the focus waits in the sheet, the Tab goes on from the opener, and
    // the opener enabled again takes it back.
    QQuickItem *routeBusy = inRoute(sheet, "dropBusy");
    dialog = openDialogFrom(routeBusy);
    content->setProperty("busy", true);
    host->close(dialog);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet.id());
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedItem(view.get()), inRoute(sheet, "dropAfter"));
    content->setProperty("busy", false);
    dialog = openDialogFrom(routeBusy);
    content->setProperty("busy", true);
    host->close(dialog);
    content->setProperty("busy", false);
    EXPECT_EQ(focusedItem(view.get()), routeBusy);
    EXPECT_TRUE(routeBusy->property("visualFocus").toBool());
}

// A menu lies outside the route (in the window's overlay): while it is open
// its keys are its own, and it gives the focus back to the route.
// Calls `seen` as its object takes the focus: when Qt tells assistive tools.
class FocusInProbe : public QObject {
public:
    explicit FocusInProbe(std::function<void()> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_seen();
        return false;
    }

private:
    std::function<void()> m_seen;
};

// A dialog's button turns busy, then the dialog closes over a screen with no
// control yet (a sign-in finished from a dialog, a splash behind it): the
// dialog's frame, which Qt gives the focus as the button is disabled, is never
// what assistive tools take as focused, the focus never passes through the
// closing dialog, hidden and nameless, and the next screen's control takes it
// once built. A route with no title gives the focus to the control its
// content marks.
TEST_F(FocusWindow, TheFocusNeverRestsOnAClosingRoute)
{
    const RouteHandle page = host->open("swap", {}, RouteOptions::page());
    QTest::qWait(50);
    QObject *screen = host->contentOf(page);
    screen->setProperty("stage", 1);
    drainEvents();
    const RouteHandle dialog = host->open("drop", {}, RouteOptions::dialog(false));
    QTest::qWait(50);
    const QPointer<QQuickItem> frame = frameOf(dialog);
    ASSERT_NE(frame, nullptr);
    QStringList toldFocused;
    FocusInProbe probe([&] { toldFocused << describe(host->accessibleFocus()); });
    frame->installEventFilter(&probe);
    keyFocus(inRoute(dialog, "dropBusy"));
    QTest::keyClick(view.get(), Qt::Key_Space);
    drainEvents();
    frame->removeEventFilter(&probe);
    ASSERT_EQ(host->accessibleFocus(), inRoute(dialog, "dropBusy"));
    EXPECT_EQ(toldFocused, QStringList{"dropBusy"});

    QStringList inClosing;
    const auto record = [&] {
        QQuickItem *focus = host->accessibleFocus();
        if (frame && focus && (focus == frame || frame->isAncestorOf(focus)))
            inClosing << describe(focus);
    };
    const QMetaObject::Connection focusWatch =
        QObject::connect(view.get(), &QQuickWindow::activeFocusItemChanged, record);
    const QMetaObject::Connection hideWatch = QObject::connect(frame.data(), &QQuickItem::visibleChanged, record);
    host->close(dialog);
    record();
    drainEvents();
    record();
    QObject::disconnect(focusWatch);
    QObject::disconnect(hideWatch);
    EXPECT_EQ(inClosing, QStringList());
    screen->setProperty("stage", 2);
    EXPECT_TRUE(waitUntil([&] { return describe(focusedItem(view.get())) == "swapConnect"; }, 3000))
        << describe(focusedItem(view.get())).toStdString();

    const RouteHandle marked = host->open("snack", {{"rows", 6}, {"marked", 3}}, RouteOptions::fixedSheet(0.5));
    QTest::qWait(50);
    EXPECT_EQ(focusedItem(view.get()), inRoute(marked, "snackRow3"));
}

TEST_F(FocusWindow, AnOpenMenuOfTheTopRouteTakesItsKeys)
{
    const RouteHandle sheet = host->open("focus", {}, RouteOptions::fixedSheet(0.9));
    QTest::qWait(250);
    QQuickItem *button = inRoute(sheet, "routeMenuButton");
    keyFocus(button);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return item("languageMenuEntry1") != nullptr; }, 2000));
    // The menu focuses its current row ("a"); Tab and Down move inside it.
    ASSERT_TRUE(waitUntil([&] { return focusedItem(view.get()) == item("languageMenuEntry0"); }, 2000));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedItem(view.get()), item("languageMenuEntry1"));
    QTest::keyClick(view.get(), Qt::Key_Up);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(focusedItem(view.get()), item("languageMenuEntry1"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(host->contentOf(sheet)->property("chosen").toString(), "b");
    ASSERT_TRUE(waitUntil([&] { return item("languageMenuEntry1") == nullptr; }, 2000));
    // Closed: the keys are the route's again.
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(host->routeIdOf(focusedItem(view.get())), sheet.id());
    EXPECT_EQ(host->routeCount(), 1);
}

TEST_F(FocusWindow, AMultiLineFieldWithNoRouteOpenPassesTabOn)
{
    QQuickItem *notes = item("gateNotes");
    keyFocus(notes);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedItem(view.get()), item("gateLast"));
    keyFocus(notes);
    QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focusedItem(view.get()), item("gateOpener"));
    EXPECT_EQ(notes->property("text").toString(), QString());
    // Enter still breaks the line.
    keyFocus(notes);
    QTest::keyClick(view.get(), 'a');
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), 'b');
    EXPECT_EQ(notes->property("text").toString(), "a\nb");
}

TEST_F(FocusWindow, TheFocusedControlIsScrolledIntoViewClearOfTheSnackBar)
{
    const RouteHandle sheet = host->open("focus", {}, RouteOptions::fixedSheet(0.5));
    QTest::qWait(250);
    QQuickItem *scroller = inRoute(sheet, "routeScroller");
    auto *bar = view->rootObject()->findChild<QQuickItem *>("snackBar");
    ASSERT_NE(bar, nullptr);
    const auto clearOfSnack = [&](QQuickItem *focus) {
        EXPECT_TRUE(insideViewport(focus, scroller)) << describe(focus).toStdString();
        if (host->snackVisible()) {
            const double barTop = bar->mapToScene(QPointF(0, 0)).y();
            EXPECT_LE(focus->mapToScene(QPointF(0, focus->height())).y(), barTop) << describe(focus).toStdString();
        }
    };
    expectTabCyclesInside(view.get(), *host, sheet.id(), 14, clearOfSnack);

    // While a snack shows, the content ends above it: the focused control at
    // the content's bottom (the one just pressed) is scrolled back above the bar.
    const double restHeight = scroller->height();
    QQuickItem *pressed = inRoute(sheet, "routeMenuButton");
    keyFocus(pressed);
    ASSERT_TRUE(insideViewport(pressed, scroller));
    host->showSnack("Saved.", SnackOptions::seconds(6));
    ASSERT_TRUE(waitUntil([&] { return scroller->height() < restHeight; }, 1000));
    EXPECT_LE(scroller->mapToScene(QPointF(0, scroller->height())).y(), bar->mapToScene(QPointF(0, 0)).y());
    EXPECT_TRUE(waitUntil([&] { return insideViewport(pressed, scroller); }, 1000));
    clearOfSnack(pressed);
    expectTabCyclesInside(view.get(), *host, sheet.id(), 14, clearOfSnack);
    QQuickItem *last = inRoute(sheet, "routeLast");
    keyFocus(last);
    clearOfSnack(last);
    host->hideSnack();
    EXPECT_TRUE(waitUntil([&] { return scroller->height() == restHeight; }, 2000));
}

TEST_F(FocusWindow, TheSnackBarTakesOnlyItsOwnClicks)
{
    host->showSnack("Report sent to support", SnackOptions::seconds(6));
    auto *bar = view->rootObject()->findChild<QQuickItem *>("snackBar");
    ASSERT_TRUE(waitUntil([&] { return bar->opacity() == 1.0; }, 2000));
    // The gate ends above it: its buttons at the bottom take their clicks.
    EXPECT_EQ(controlsUnderSnack(view.get(), *host), QStringList());
    click(item("aboveSnack"));
    click(item("underSnack"));
    EXPECT_EQ(rootCount("aboveSnackClicks"), 1);
    EXPECT_EQ(rootCount("underSnackClicks"), 1);
    // Above the bar, a click reaches the gate.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(8, int(bar->mapToScene(QPointF(0, -24)).y())));
    EXPECT_EQ(rootCount("gateClicks"), 1);
    EXPECT_TRUE(host->snackVisible());

    // A click on the bar takes it away and reaches nothing under it.
    click(bar);
    EXPECT_FALSE(host->snackVisible());
    EXPECT_EQ(rootCount("gateClicks"), 1);
}

// However the top route lays out its controls, the snack bar lies over none
// of them and moves none of its content: the route ends above it (its fixed
// controls rise, a Flickable's view gets shorter and keeps its place, so a
// header stays in view), also when the layout changes under it, and gets its
// room back when it goes.
TEST_F(FocusWindow, TheSnackBarNeverLiesOverAControlOfTheTopRoute)
{
    auto *bar = view->rootObject()->findChild<QQuickItem *>("snackBar");
    ASSERT_NE(bar, nullptr);
    const struct {
        const char *name;
        RouteOptions options;
        int rows;
        bool footer;
        int height;
    } cases[] = {
        {"a page of rows past its end", RouteOptions::page(), 16, false, 360},
        {"a sheet with a footer button", RouteOptions::fixedSheet(0.7), 12, true, 360},
        {"a sheet sized to a short content", RouteOptions::contentSheet(0.9), 2, false, 360},
        {"a dialog", RouteOptions::dialog(), 3, false, 360},
        // Centred, it would reach under the bar: it moves up.
        {"a dialog nearly the window's height", RouteOptions::dialog(), 14, false, 700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RouteHandle route =
            host->open("snack", {{"rows", c.rows}, {"footer", c.footer}, {"implicitHeight", c.height}}, c.options);
        QTest::qWait(250);
        QQuickItem *scroller = inRoute(route, "snackScroller");
        QQuickItem *first = inRoute(route, "snackRow0");
        // A route with no title to be announced by gives the focus to its first control.
        EXPECT_EQ(focusedItem(view.get()), first);
        const QPointF firstAt = first->mapToScene(QPointF(0, 0));
        host->showSnack("BUG-77 created", SnackOptions::seconds(6));
        ASSERT_TRUE(waitUntil([&] { return bar->opacity() == 1.0; }, 2000));
        EXPECT_EQ(controlsUnderSnack(view.get(), *host), QStringList());
        EXPECT_EQ(scroller->property("contentY").toDouble(), 0);
        // A page's and a fixed sheet's top stays where it was: its header in view.
        if (c.options.kind == RouteKind::page || c.options.heightFraction > 0)
            EXPECT_EQ(first->mapToScene(QPointF(0, 0)).y(), firstAt.y());
        host->hideSnack();
        host->close(route);
    }

    // Rows added under a showing snack, and a footer shown: still clear of it.
    const RouteHandle page = host->open("snack", {{"rows", 3}}, RouteOptions::page());
    QTest::qWait(250);
    host->showSnack("Could not complete sign-in. Try again.", SnackOptions::seconds(6, true));
    ASSERT_TRUE(waitUntil([&] { return bar->opacity() == 1.0; }, 2000));
    host->contentOf(page)->setProperty("rows", 16);
    EXPECT_TRUE(waitUntil([&] { return controlsUnderSnack(view.get(), *host).isEmpty(); }, 1000))
        << controlsUnderSnack(view.get(), *host).join(", ").toStdString();
    host->contentOf(page)->setProperty("footer", true);
    EXPECT_TRUE(waitUntil([&] { return controlsUnderSnack(view.get(), *host).isEmpty(); }, 1000))
        << controlsUnderSnack(view.get(), *host).join(", ").toStdString();

    // The host writes nothing of the screen's own: content the user scrolled stays where they left it
    // (once the focus has landed on the rebuilt first row, which comes into view).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
    QQuickItem *scroller = inRoute(page, "snackScroller");
    const double margin = scroller->property("bottomMargin").toDouble();
    scroller->setProperty("contentY", 120.0);
    host->showSnack("Saved.", SnackOptions::seconds(6, false, true));
    QTest::qWait(50);
    EXPECT_EQ(scroller->property("contentY").toDouble(), 120.0);
    EXPECT_EQ(scroller->property("bottomMargin").toDouble(), margin);
    host->hideSnack();
    EXPECT_EQ(scroller->property("contentY").toDouble(), 120.0);
}

// A QQuickWindow whose receivers can be counted.
class CountingWindow : public QQuickWindow {
public:
    int connectionsOf(const char *signal) const { return receivers(signal); }
};

TEST(NextFrame, LeavesNoConnectionBehindAndEndsWhenTheWindowGoes)
{
    auto window = std::make_unique<CountingWindow>();
    window->resize(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const int destroyedBefore = window->connectionsOf(SIGNAL(destroyed(QObject *)));
    const int swappedBefore = window->connectionsOf(SIGNAL(frameSwapped()));
    for (int i = 0; i < 5; ++i)
        runSync(nextFrameOf(window.get()));
    EXPECT_EQ(window->connectionsOf(SIGNAL(destroyed(QObject *))), destroyedBefore);
    EXPECT_EQ(window->connectionsOf(SIGNAL(frameSwapped())), swappedBefore);

    // The window goes before its frame: the wait ends.
    bool ended = false;
    auto wait = [](QPointer<QQuickWindow> w, bool *done) -> QCoro::Task<> {
        co_await nextFrameOf(w);
        *done = true;
    };
    auto task = wait(window.get(), &ended);
    window.reset();
    ASSERT_TRUE(waitUntil([&] { return ended; }, 2000));
}

} // namespace
} // namespace tavin
