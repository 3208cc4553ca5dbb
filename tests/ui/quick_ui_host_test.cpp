// The navigation host in a real window (Xvfb): route layers, input barriers,
// results, snack bars and the banner. Also run on the software scene graph.
#include "common/manual_clock.h"
#include "common/qt_printers.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"
#include "ui/quick_ui_host.h"
#include "ui/symbol_icon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

namespace tavin {
namespace {

const QString qmlDir = QStringLiteral(TAVIN_UI_TEST_QML);

bool waitFor(const std::function<bool()> &condition, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Awaits a route's result in the background, so the test can look at it later.
struct ResultProbe {
    bool done = false;
    RouteResult value;
};

QCoro::Task<> watch(RouteHandle handle, std::shared_ptr<ResultProbe> probe)
{
    probe->value = co_await handle.result();
    probe->done = true;
}

std::shared_ptr<ResultProbe> watched(const RouteHandle &handle)
{
    auto probe = std::make_shared<ResultProbe>();
    watch(handle, probe);
    return probe;
}

class HostWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRoute("color", QUrl::fromLocalFile(qmlDir + "/ColorRoute.qml"));
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(qmlDir + "/HostWindow.qml"));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->ready());
    }

    QImage grab()
    {
        QTest::qWait(250); // sheet animations settle
        return view->grabWindow();
    }

    QColor pixel(const QImage &image, int x, int y)
    {
        return image.pixelColor(x * image.width() / view->width(), y * image.height() / view->height());
    }

    int gateClicks() { return view->rootObject()->property("gateClicks").toInt(); }

    void click(int x, int y) { QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(x, y)); }

    // A mouse drag from (265, fromY) by `distance` (negative: up) in 10 px moves.
    void dragVertically(int fromY, int distance)
    {
        const int step = distance > 0 ? 10 : -10;
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(265, fromY));
        for (int dy = step; std::abs(dy) <= std::abs(distance); dy += step)
            QTest::mouseMove(view.get(), QPoint(265, fromY + dy), 5);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(265, fromY + distance));
    }

    std::unique_ptr<QQuickView> view;
    QuickUiHost *host = nullptr;
};

QVariantMap fill(const char *color, bool closeOnTap = false)
{
    return {{"fill", QColor(color)}, {"closeOnTap", closeOnTap}};
}

TEST_F(HostWindow, RoutesStackInOpeningOrderAcrossKindsAndBlockInputBelow)
{
    const RouteHandle lowSheet = host->open("color", fill("#ff0000"), RouteOptions::fixedSheet(0.88));
    const RouteHandle page = host->open("color", fill("#00ff00"));
    const RouteHandle topSheet = host->open("color", fill("#ffff00"), RouteOptions::fixedSheet(0.5));
    EXPECT_TRUE(host->isTopRoute(topSheet));
    EXPECT_FALSE(host->isTopRoute(page));
    EXPECT_FALSE(host->isTopRoute(RouteHandle{}));

    const QImage shot = grab();
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR) + "/ui_host_sheet_page_sheet.png");
    // Top half: the page (above the first sheet) under the second sheet's scrim.
    const QColor top = pixel(shot, 265, 150);
    EXPECT_LT(top.red(), 60) << top.name().toStdString();
    EXPECT_GT(top.green(), 80) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
    // Bottom: the second sheet itself.
    EXPECT_EQ(pixel(shot, 265, 700), QColor("#ffff00"));

    // A click on the page's area lands on the top sheet's barrier and dismisses it;
    // neither the page nor the gate sees it.
    auto topResult = watched(topSheet);
    click(265, 150);
    ASSERT_TRUE(waitFor([&] { return topResult->done; }));
    EXPECT_FALSE(topResult->value.has_value());
    EXPECT_EQ(host->contentOf(page)->property("clicks").toInt(), 0);
    EXPECT_EQ(gateClicks(), 0);

    // The page now lies on top: a click reaches the page, not the sheet below or the gate.
    EXPECT_TRUE(host->isTopRoute(page));
    click(265, 150);
    EXPECT_EQ(host->contentOf(page)->property("clicks").toInt(), 1);
    EXPECT_EQ(host->contentOf(lowSheet)->property("clicks").toInt(), 0);
    EXPECT_EQ(gateClicks(), 0);
}

// A page fills the window: what lies under it is hidden (and so stops its
// clocks) until the page goes; sheets and dialogs hide nothing.
TEST_F(HostWindow, APageHidesWhatItCoversUntilItCloses)
{
    QQuickItem *gate = view->rootObject()->findChild<QQuickItem *>("gate");
    ASSERT_NE(gate, nullptr);
    const RouteHandle sheet = host->open("color", fill("#ff0000"), RouteOptions::fixedSheet(0.88));
    const RouteHandle dialog = host->open("color", fill("#ff00ff"), RouteOptions::dialog());
    EXPECT_FALSE(host->pageOpen());
    EXPECT_TRUE(gate->isVisible());
    EXPECT_TRUE(host->contentOf(sheet)->isVisible());

    const RouteHandle page = host->open("color", fill("#00ff00"));
    const RouteHandle above = host->open("color", fill("#ffff00"), RouteOptions::fixedSheet(0.5));
    EXPECT_TRUE(host->pageOpen());
    EXPECT_FALSE(gate->isVisible());
    EXPECT_FALSE(host->contentOf(sheet)->isVisible());
    EXPECT_FALSE(host->contentOf(dialog)->isVisible());
    EXPECT_TRUE(host->contentOf(page)->isVisible());
    EXPECT_TRUE(host->contentOf(above)->isVisible());
    // Still what the window shows: the page under the top sheet's scrim.
    const QImage shot = grab();
    EXPECT_GT(pixel(shot, 265, 150).green(), 80);
    EXPECT_EQ(pixel(shot, 265, 700), QColor("#ffff00"));

    // The page goes while a sheet above it stays: everything shows again.
    host->removeRoute(page);
    EXPECT_FALSE(host->pageOpen());
    EXPECT_TRUE(gate->isVisible());
    EXPECT_TRUE(host->contentOf(sheet)->isVisible());
    EXPECT_TRUE(host->contentOf(dialog)->isVisible());
    EXPECT_TRUE(host->contentOf(above)->isVisible());

    // Two pages: closing the upper one keeps the lower one's cover.
    const RouteHandle first = host->open("color", fill("#00ff00"));
    const RouteHandle second = host->open("color", fill("#0000ff"));
    EXPECT_FALSE(host->contentOf(first)->isVisible());
    EXPECT_TRUE(host->contentOf(second)->isVisible());
    host->pop();
    EXPECT_TRUE(host->contentOf(first)->isVisible());
    EXPECT_FALSE(gate->isVisible());
    EXPECT_FALSE(host->contentOf(above)->isVisible());
    host->clearToRoot();
    EXPECT_TRUE(gate->isVisible());
}

TEST_F(HostWindow, CloseWithAValueCompletesTheAwaiterAndRemovalCountsAsDismissed)
{
    auto dialog = host->open("color", fill("#ff00ff", true), RouteOptions::dialog(false));
    auto dialogResult = watched(dialog);
    grab();
    // A non-dismissible dialog ignores a tap outside and Escape.
    click(20, 20);
    EXPECT_FALSE(host->escapePressed());
    QTest::qWait(50);
    EXPECT_FALSE(dialogResult->done);
    // Its content closes it with a value through `route.close`.
    click(265, 405);
    ASSERT_TRUE(waitFor([&] { return dialogResult->done; }));
    ASSERT_TRUE(dialogResult->value.has_value());
    EXPECT_EQ(dialogResult->value->toString(), "tapped");
    EXPECT_EQ(host->routeCount(), 0);

    // removeRoute in the middle and clearToRoot: every awaiter completes dismissed.
    auto opener = host->open("color", fill("#00ff00"));
    auto middle = host->open("color", fill("#ff0000"), RouteOptions::contentSheet(0.78));
    auto top = host->open("color", fill("#ffff00"), RouteOptions::fixedSheet(0.72));
    auto openerResult = watched(opener), middleResult = watched(middle), topResult = watched(top);
    host->removeRoute(middle);
    ASSERT_TRUE(waitFor([&] { return middleResult->done; }));
    EXPECT_FALSE(middleResult->value.has_value());
    EXPECT_TRUE(host->isTopRoute(top));
    host->clearToRoot();
    ASSERT_TRUE(waitFor([&] { return openerResult->done && topResult->done; }));
    EXPECT_FALSE(openerResult->value.has_value());
    EXPECT_FALSE(topResult->value.has_value());
    EXPECT_TRUE(host->isTopRoute(RouteHandle{}));

    // Closing a finished route again changes nothing; an unknown name completes dismissed.
    host->close(top, "late");
    const RouteResult unknown = test::runSync(host->open("no-such-route").result());
    EXPECT_FALSE(unknown.has_value());
}

// A closed route's frame waits for the next turn of the event loop to be
// deleted; a window destroyed before that takes the frame with it, while its
// engine still lives.
TEST_F(HostWindow, AClosedRoutesFrameGoesBeforeTheEngine)
{
    const RouteHandle route = host->open("color", fill("#00ff00"), RouteOptions::fixedSheet(0.5));
    QQuickItem *at = host->contentOf(route);
    while (at && at->parentItem() != host->routeLayer())
        at = at->parentItem();
    const QPointer<QQuickItem> frame = at;
    ASSERT_FALSE(frame.isNull());
    host->close(route);
    ASSERT_FALSE(frame.isNull());
    bool engineLived = false;
    QObject::connect(frame.data(), &QObject::destroyed,
                     [&, engine = QPointer<QQmlEngine>(view->engine())] { engineLived = !engine.isNull(); });
    view.reset();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(engineLived);
    host = nullptr;
}

TEST_F(HostWindow, AStateHandedToTheRouteOutlivesTheViewThatReadsIt)
{
    registerRoute("state", QUrl::fromLocalFile(qmlDir + "/StateRoute.qml"));
    QStringList warnings;
    QObject::connect(view->engine(), &QQmlEngine::warnings, view.get(), [&](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    });
    const QPointer<QObject> state = new QObject;
    state->setObjectName("shown");
    const RouteHandle route = host->openWithState("state", "state", state, RouteOptions::fixedSheet(0.5));
    const QPointer<QQuickItem> content = host->contentOf(route);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->property("label").toString(), "shown");

    // Closed outside any event loop: the view's deferred deletion waits for
    // one, while the awaiter resumes (and used to delete its state) at once.
    auto result = watched(route);
    host->clearToRoot();
    test::drainEvents();
    ASSERT_TRUE(result->done);
    EXPECT_TRUE(content.isNull() || !state.isNull());
    ASSERT_TRUE(waitFor([&] { return state.isNull(); }));
    EXPECT_TRUE(content.isNull());
    EXPECT_EQ(warnings, QStringList());

    // A route that is not open deletes it too.
    const QPointer<QObject> orphan = new QObject;
    host->deleteWithRoute(host->open("no-such-route"), orphan);
    ASSERT_TRUE(waitFor([&] { return orphan.isNull(); }));
}

// A route opened for a state (a sheet whose buttons call into the screen that
// opened it) goes with that state, on the window's host and on the scripted one.
void expectOwnedRoutesGoWithTheirOwner(UiHost &ui, const std::function<int()> &openCount)
{
    auto screen = std::make_unique<QObject>();
    auto other = std::make_unique<QObject>();
    const RouteHandle owned = ui.open("color", fill("#ff0000"), RouteOptions::contentSheet(0.5).ownedBy(screen.get()));
    const RouteHandle plain = ui.open("color", fill("#00ff00"), RouteOptions::page());
    const RouteHandle closedEarly = ui.open("color", fill("#0000ff"), RouteOptions::dialog().ownedBy(other.get()));
    auto ownedResult = watched(owned), plainResult = watched(plain);
    ASSERT_EQ(openCount(), 3);
    ui.close(closedEarly, "done");

    // Its owner goes: the route is removed wherever it lies and counts as dismissed.
    screen.reset();
    ASSERT_TRUE(waitFor([&] { return ownedResult->done; }));
    EXPECT_FALSE(ownedResult->value.has_value());
    EXPECT_FALSE(plainResult->done);
    EXPECT_EQ(openCount(), 1);
    // An owner whose route has already closed changes nothing when it goes.
    other.reset();
    QTest::qWait(20);
    EXPECT_FALSE(plainResult->done);
    ui.clearToRoot();
    ASSERT_TRUE(waitFor([&] { return plainResult->done; }));
}

TEST_F(HostWindow, ARouteGoesWithTheStateThatOwnsIt)
{
    {
        SCOPED_TRACE("window host");
        expectOwnedRoutesGoWithTheirOwner(*host, [this] { return host->routeCount(); });
    }
    {
        SCOPED_TRACE("scripted host");
        test::ScriptedUiHost scripted;
        scripted.hold("color");
        expectOwnedRoutesGoWithTheirOwner(scripted, [&] { return scripted.openCount(); });
    }
    // An owner that outlives its host: its connection went with the host.
    auto owner = std::make_unique<QObject>();
    {
        test::ScriptedUiHost scripted;
        scripted.hold("color");
        scripted.open("color", {}, RouteOptions::page().ownedBy(owner.get()));
    }
    owner.reset();
}

TEST_F(HostWindow, ContentSheetIsSizedToItsContentUpToItsMaximumAndEscapeDismisses)
{
    auto small = host->open("color", fill("#ff0000"), RouteOptions::contentSheet(0.78));
    grab();
    auto *panel = host->contentOf(small)->parentItem()->parentItem();
    // 200 px of content plus the drag handle.
    EXPECT_NEAR(panel->property("sheetHeight").toDouble(), 228, 1);
    host->contentOf(small)->setProperty("implicitHeight", 2000);
    EXPECT_NEAR(panel->property("sheetHeight").toDouble(), 810 * 0.78, 1);

    auto result = watched(small);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_FALSE(result->value.has_value());
}

TEST_F(HostWindow, ASheetFollowsADragDownAndGoesPastAQuarterOfItsHeight)
{
    auto sheet = host->open("color", fill("#ff0000"), RouteOptions::fixedSheet(0.5));
    auto result = watched(sheet);
    grab();
    // A short drag springs back.
    const int handleY = 405 + 14;
    auto drag = [&](int distance) { dragVertically(handleY, distance); };
    drag(60);
    QTest::qWait(300);
    EXPECT_FALSE(result->done);
    EXPECT_EQ(pixel(grab(), 265, 500), QColor("#ff0000"));
    drag(200);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_FALSE(result->value.has_value());
}

TEST_F(HostWindow, AResizableSheetOpensAtItsHeightAndIsDraggedWithinItsBounds)
{
    auto sheet = host->open("color", fill("#ff0000"), RouteOptions::resizableSheet());
    auto result = watched(sheet);
    grab();
    auto *panel = host->contentOf(sheet)->parentItem()->parentItem();
    const auto height = [&] { return panel->property("sheetHeight").toDouble(); };
    EXPECT_NEAR(height(), 810 * 0.88, 1);

    const auto drag = [&](int distance) {
        dragVertically(int(810 - height()) + 14, distance);
        QTest::qWait(250);
    };
    // Up past the maximum stops at 95 %; down to just above the minimum stays open there.
    drag(-200);
    EXPECT_NEAR(height(), 810 * 0.95, 1);
    drag(int(810 * (0.95 - 0.74)));
    EXPECT_FALSE(result->done);
    EXPECT_NEAR(height(), 810 * 0.74, 12);
    // Well below the minimum: dismissed.
    drag(300);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_FALSE(result->value.has_value());
}

TEST_F(HostWindow, ARouteMadeNonDismissibleWhileOpenIgnoresEscapeOutsideTapsAndDrags)
{
    auto sheet = host->open("color", fill("#ff0000"), RouteOptions::resizableSheet());
    auto result = watched(sheet);
    grab();
    host->setDismissible(sheet, false);
    EXPECT_FALSE(host->escapePressed());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    click(265, 40);
    dragVertically(int(810 * 0.12) + 14, 500);
    QTest::qWait(300);
    EXPECT_FALSE(result->done);
    EXPECT_EQ(host->routeCount(), 1);

    // Dismissible again: an outside tap dismisses.
    host->setDismissible(sheet, true);
    click(265, 40);
    ASSERT_TRUE(waitFor([&] { return result->done; }));
    EXPECT_FALSE(result->value.has_value());
}

TEST_F(HostWindow, SnackBarsQueueOrReplaceTheOneShown)
{
    host->showSnack("first", SnackOptions::seconds(2));
    host->showSnack("second", SnackOptions::seconds(2));
    host->showSnack("third", SnackOptions::seconds(2));
    EXPECT_EQ(host->snackText(), "first");
    EXPECT_EQ(host->queuedSnacks(), (QStringList{"second", "third"}));

    host->showSnack("urgent", SnackOptions::seconds(6, true, true));
    EXPECT_EQ(host->snackText(), "urgent");
    EXPECT_TRUE(host->snackError());
    EXPECT_EQ(host->queuedSnacks(), (QStringList{"second", "third"}));

    // The snack bar lies above every route.
    host->open("color", fill("#00ff00"));
    auto *bar = view->rootObject()->findChild<QQuickItem *>("snackBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(waitFor([&] { return bar->opacity() == 1.0; }));
    const QImage shot = grab();
    shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR) + "/ui_host_snack.png");
    EXPECT_EQ(pixel(shot, 265, 780), QColor(0x93, 0x00, 0x0A));

    // The queue is shown oldest first.
    host->hideSnack();
    ASSERT_TRUE(waitFor([&] { return host->snackVisible(); }));
    EXPECT_EQ(host->snackText(), "second");
    EXPECT_FALSE(host->snackError());
    host->hideSnack();
    ASSERT_TRUE(waitFor([&] { return host->snackVisible(); }));
    EXPECT_EQ(host->snackText(), "third");
    EXPECT_TRUE(host->queuedSnacks().isEmpty());
    // It goes away by itself after its duration.
    ASSERT_TRUE(waitFor([&] { return !host->snackVisible(); }, 4000));
}

TEST_F(HostWindow, TheBannerSitsAtTheTopOfTheGateUntilHidden)
{
    auto *slot = view->rootObject()->findChild<QQuickItem *>("bannerSlot");
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->isVisible());
    host->showBanner(
        {BannerStyle::warning, "warning", "Connection dropped. Tavin is restoring protection.", true, "OK"});
    ASSERT_TRUE(waitFor([&] { return slot->isVisible() && slot->height() >= 56; }));
    EXPECT_EQ(slot->mapToScene(QPointF(0, 0)), QPointF(0, 0));
    const QImage shot = grab();
    shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR) + "/ui_host_banner.png");
    EXPECT_EQ(pixel(shot, 265, 20), QColor(0x6B, 0x3A, 0x00));
    // Its hide button takes it away.
    click(500, int(slot->height() / 2));
    ASSERT_TRUE(waitFor([&] { return !host->bannerVisible(); }));
    EXPECT_FALSE(slot->isVisible());
    EXPECT_EQ(gateClicks(), 0);
}

TEST(SnackRepeatFilter, DropsTheSameTextWithinTwentySeconds)
{
    using namespace std::chrono_literals;
    test::ManualClock clock;
    SnackRepeatFilter filter(clock);
    EXPECT_TRUE(filter.admit("a"));
    clock.advance(19s);
    EXPECT_FALSE(filter.admit("a"));
    EXPECT_TRUE(filter.admit("b"));
    EXPECT_TRUE(filter.admit("a"));
    clock.advance(20s);
    EXPECT_TRUE(filter.admit("a"));
}

TEST(SymbolIcon, EveryNamedSymbolPaintsAndMirrorsItsArrows)
{
    const QStringList names{
        "arrow_back",  "close",         "language",    "login",         "logout",  "autorenew",  "shield",
        "devices",     "support",       "bug",         "send",          "warning", "info",       "check",
        "expand_more", "system_update", "tune",        "progress_arc",  "person",  "power_off",  "telegram",
        "apple",       "mail",          "password",    "key",           "timer",   "card",       "wallet",
        "crypto",      "star",          "open_in_new", "chevron_right", "error",   "data_usage", "content_copy",
        "link",        "redeem",        "group"};
    for (const QString &name : names) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(paintSymbol(painter, name, QRectF(0, 0, 48, 48), Qt::white)) << name.toStdString();
        painter.end();
        int lit = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                lit += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(lit, 20) << name.toStdString();
    }
    auto leftEnd = [](bool mirrored) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSymbol(painter, "arrow_back", QRectF(0, 0, 48, 48), Qt::white, mirrored);
        return qAlpha(image.pixel(15, 17)) + qAlpha(image.pixel(15, 31));
    };
    // The arrow head is on the left, and on the right when mirrored.
    EXPECT_GT(leftEnd(false), 0);
    EXPECT_EQ(leftEnd(true), 0);
    QImage image(8, 8, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_FALSE(paintSymbol(painter, "nothing", QRectF(0, 0, 8, 8), Qt::white));
}

} // namespace
} // namespace tavin
