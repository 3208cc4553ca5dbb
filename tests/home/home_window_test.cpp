// The home page in a real window under Xvfb: the four connect states, the
// picker sheet, the loading and the empty card, in the four languages, and the
// two-column layout; screenshots go to build/artifacts/.
#include "home/home_page_state.h"
#include "home/home_painted_items.h"
#include "home/home_routes.h"
#include "home/home_texts.h"
#include "settings/appearance_settings.h"
#include "settings/screen_hooks.h"
#include "settings/shared_texts.h"
#include "ui/quick_ui_host.h"

#include "home_window_rig.h"
#include "common/accessibility_walk.h"
#include "common/focus_checks.h"
#include "common/keyboard_walk.h"
#include "common/quick_item_checks.h"
#include "common/run_sync.h"
#include "common/shown_texts.h"
#include "common/quick_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <iostream>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)

namespace tavin {
namespace {

using namespace std::chrono_literals;

// The objects the main thread delivers timer events to over `ms`, after a
// short settling time (Qt's own one-shot after a hide): every QTimer, QML
// Timer, animation clock and frame ticker goes through here. Left out: timers
// of plain QObjects, which only Qt itself runs (its font cache cleans up on
// one for a while after new fonts were loaded; no code of ours calls startTimer).
std::vector<std::string> timerEventsOver(int ms)
{
    QTest::qWait(300);
    struct Recorder : QObject {
        std::vector<std::string> receivers;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            if (event->type() != QEvent::Timer || receiver->metaObject() == &QObject::staticMetaObject)
                return false;
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (const auto *timer = qobject_cast<const QTimer *>(receiver))
                name += QStringLiteral(" %1 ms").arg(timer->interval());
            if (receiver->parent())
                name += QStringLiteral(" of ") + QString::fromLatin1(receiver->parent()->metaObject()->className());
            receivers.push_back(name.toStdString());
            return false;
        }
    } recorder;
    qApp->installEventFilter(&recorder);
    QTest::qWait(ms);
    qApp->removeEventFilter(&recorder);
    return recorder.receivers;
}

class HomeWindow : public ::testing::TestWithParam<const char *>, protected test::HomeWindowRig {
protected:
    void SetUp() override { ASSERT_TRUE(openHome(GetParam(), QStringLiteral(TAVIN_HOME_TEST_QML "/HomeWindow.qml"))); }

    void TearDown() override { closeHome(); }

    QQuickItem *find(const char *name) { return test::findItem(view->contentItem(), QLatin1String(name)); }

    QPointF centreOf(const char *name)
    {
        QQuickItem *item = find(name);
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
    }

    // Saves the window and returns what it showed.
    QImage shoot(const QString &what)
    {
        EXPECT_TRUE(test::layoutSettles(view.get())) << what.toStdString();
        const QImage shot = view->grabWindow();
        const QString name =
            QStringLiteral("home_%1_%2").arg(language, what) + qEnvironmentVariable("TAVIN_SHOT_SUFFIX");
        QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + ".png"));
        test::expectNothingCut(view->contentItem(), name);
        return shot;
    }

    // The disc's colour a little below its centre (the mascot sits in the middle).
    QColor discColour(const QImage &shot)
    {
        const QPointF c = centreOf("connectButtonHalo");
        const qreal ratio = shot.width() / qreal(view->width());
        return shot.pixelColor(int(c.x() * ratio), int((c.y() + 56) * ratio));
    }

    QString labelText(const char *name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }

    // What the screen shows in the language under test.
    QString expected(const char *key) const
    {
        static const QHash<QString, QStringList> texts{
            // en, ru, zh, ar
            {"tap", {"Tap to connect", "Нажмите, чтобы подключиться", "点击连接", "اضغط للاتصال"}},
            {"connecting", {"Connecting...", "Подключение...", "正在连接...", "جارٍ الاتصال..."}},
            {"france", {"France", "Франция", "法国", "فرنسا"}},
            {"choose", {"Choose location", "Выберите локацию", "选择位置", "اختر الموقع"}},
            {"panelTitle", {"Choose location", "Выбрать локацию", "选择位置", "اختيار الموقع"}},
        };
        const int index = QStringList{"en", "ru", "zh", "ar"}.indexOf(language);
        return texts.value(QString::fromLatin1(key)).value(index);
    }
};

bool near(const QColor &a, QRgb b, int tolerance = 10)
{
    const QColor e(b);
    return std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance
        && std::abs(a.blue() - e.blue()) <= tolerance;
}

TEST_P(HomeWindow, FourConnectStates)
{
    makeState();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->selectedLocation() && state->selectedLocation()->latencyMs; }, 3000));
    const bool arabic = language == QLatin1String("ar");

    // Idle: translucent disc over the red card, "Tap to connect".
    QImage shot = shoot(QStringLiteral("idle"));
    EXPECT_EQ(labelText("homeStatusLabel"), expected("tap"));
    EXPECT_FALSE(find("disconnectButton")->isVisible());
    EXPECT_FALSE(find("sessionTime")->isVisible());
    const QColor idleDisc = discColour(shot);
    EXPECT_GT(idleDisc.red(), 200) << idleDisc.name().toStdString();
    EXPECT_GT(idleDisc.green(), 80) << idleDisc.name().toStdString();
    // The title row reads from the start: settings and profile at its end.
    const qreal settingsX = centreOf("homeSettingsButton").x();
    if (arabic)
        EXPECT_LT(settingsX, 200);
    else
        EXPECT_GT(settingsX, 330);

    // Connecting: amber disc, the control disabled.
    fakes.engine.connectHold = SharedResult<>::create();
    state->toggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->connecting(); }, 2000));
    shot = shoot(QStringLiteral("connecting"));
    EXPECT_TRUE(near(discColour(shot), 0xF59E0B)) << discColour(shot).name().toStdString();
    EXPECT_FALSE(find("connectButton")->isEnabled());
    EXPECT_EQ(labelText("connectionStatusLineText"), expected("connecting"));

    // Connected: green disc, session time, Disconnect, speed meter.
    view->rootObject()->setProperty("trafficStats", QVariantMap{{"downloadMbps", 12.4}, {"uploadMbps", 0.25}});
    view->rootObject()->setProperty("trafficQuota",
                                    QVariantMap{{"hasData", true}, {"balanceBytes", 12.5 * 1073741824.0}});
    fakes.engine.connectHold->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->connected() && !state->connecting(); }, 2000));
    shot = shoot(QStringLiteral("connected"));
    EXPECT_TRUE(near(discColour(shot), 0x22C55E)) << discColour(shot).name().toStdString();
    EXPECT_TRUE(find("disconnectButton")->isVisible());
    EXPECT_TRUE(find("sessionTime")->isVisible());
    EXPECT_TRUE(find("speedPingMeter")->isVisible());
    EXPECT_TRUE(find("trafficBadge")->isVisible());
    // A pulse frame moves and fades the ring layers; nothing is drawn again.
    auto *painted = qobject_cast<ConnectButtonHalo *>(find("connectButtonHalo"));
    ASSERT_NE(painted, nullptr);
    const auto drawings = [&] {
        int n = painted->glowLayer()->paintCount() + painted->discLayer()->paintCount();
        for (PaintedLayer *ring : painted->ringLayers())
            n += ring->paintCount();
        return n;
    };
    const int drawn = drawings();
    const qreal ringScale = painted->ringLayers()[0]->scale();
    painted->advance(0.35);
    view->grabWindow();
    EXPECT_NE(painted->ringLayers()[0]->scale(), ringScale);
    EXPECT_EQ(drawings(), drawn);
    // The pulse and the mascot tick only while the window is shown.
    QQuickItem *halo = find("connectButtonHalo");
    QQuickItem *mascot = find("connectMascot");
    EXPECT_TRUE(halo->property("ticking").toBool());
    EXPECT_TRUE(mascot->property("ticking").toBool());
    view->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !halo->property("ticking").toBool(); }, 2000));
    EXPECT_FALSE(mascot->property("ticking").toBool());
    EXPECT_FALSE(find("homePage")->property("animate").toBool());
    EXPECT_FALSE(state->sessionTimerTicking());
    // Hidden and connected, nothing of the home runs a timer (the health probe
    // is the process monitor's, a fake here).
    EXPECT_EQ(timerEventsOver(1200), std::vector<std::string>());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return halo->property("ticking").toBool(); }, 2000));
    EXPECT_TRUE(state->sessionTimerTicking());
    // Under a full-window page (the settings, say) nothing of the home ticks either.
    registerRoute(QStringLiteral("testCoverPage"),
                  QUrl::fromLocalFile(QStringLiteral(TAVIN_HOME_TEST_QML "/CoverPage.qml")));
    const RouteHandle cover = host->open(QStringLiteral("testCoverPage"));
    EXPECT_FALSE(halo->property("ticking").toBool());
    EXPECT_FALSE(mascot->property("ticking").toBool());
    EXPECT_FALSE(state->sessionTimerTicking());
    EXPECT_EQ(timerEventsOver(1200), std::vector<std::string>());
    host->removeRoute(cover);
    EXPECT_TRUE(halo->property("ticking").toBool());
    EXPECT_TRUE(mascot->property("ticking").toBool());
    EXPECT_TRUE(state->sessionTimerTicking());
    // A sheet over it leaves the home in view, still moving.
    const RouteHandle sheet = host->open(QStringLiteral("testCoverPage"), {}, RouteOptions::fixedSheet(0.5));
    EXPECT_TRUE(halo->property("ticking").toBool());
    EXPECT_TRUE(state->sessionTimerTicking());
    host->removeRoute(sheet);

    // Disconnecting: red disc, the session time gone at once.
    fakes.engine.disconnectHold = SharedResult<>::create();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("disconnectButton").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->disconnecting(); }, 2000));
    shot = shoot(QStringLiteral("disconnecting"));
    EXPECT_TRUE(near(discColour(shot), 0xEF4444)) << discColour(shot).name().toStdString();
    EXPECT_FALSE(find("sessionTime")->isVisible());
    EXPECT_TRUE(find("disconnectButton")->isVisible());
    EXPECT_FALSE(find("disconnectButton")->isEnabled());
    EXPECT_TRUE(find("disconnectingIcon")->isVisible());
    fakes.engine.disconnectHold->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->connecting() && !state->connected(); }, 2000));
    // "Disconnected" is not repeated under the panel.
    EXPECT_FALSE(find("homeStatusMessage")->isVisible());

    // A tap on the disc connects again.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("connectButtonHalo").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->connected() && !state->connecting(); }, 2000));
    EXPECT_EQ(fakes.engine.configs.size(), 2u);
}

TEST_P(HomeWindow, PickerSheetPicksALocation)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("locationCard").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 2000));
    EXPECT_TRUE(state->locationPickerOpen());
    shoot(QStringLiteral("picker"));
    QQuickItem *list = find("locationPickerList");
    ASSERT_NE(list, nullptr);
    // The third row: France.
    QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
    QQuickItem *third = nullptr;
    for (QQuickItem *row : contentItem->childItems()) {
        if (row->property("view").toMap().value("id").toLongLong() == 3)
            third = row;
    }
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      third->mapToScene(QPointF(third->width() / 2, third->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 2000));
    EXPECT_FALSE(state->locationPickerOpen());
    ASSERT_TRUE(state->selectedLocation());
    EXPECT_EQ(state->selectedLocation()->id, 3);
    EXPECT_EQ(labelText("locationCardTitle"), expected("france"));
}

// The home and its location picker as an assistive tool reads them: the
// painted connect control is a button named for its action, and every
// control, the picker's rows among them and those of the routing cards
// opened (Configure beside the header's Settings), has a name of its own.
TEST_P(HomeWindow, AnAssistiveToolReadsTheHomeAndThePicker)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
    state->routingPanel().toggleExceptionsSection();
    state->routingPanel().toggleAppRoutingSection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("configureExceptions")->isVisible(); }, 2000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    const auto home = test::accessibleNodes(view.get());
    ASSERT_NE(test::nodeOf(home, "configureExceptions"), nullptr);
    EXPECT_TRUE(test::accessibleTreeSound(home, "home " + language));
    const test::AccessibleNode *connect = test::nodeOf(home, "connectButton");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->role, QAccessible::Button);
    EXPECT_EQ(connect->name, shared_texts::connect.current());

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("locationCard").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 2000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(test::accessibleTreeSound(find("locationPickerList"), "location picker " + language));
}

// Keyboard only: every control a mouse can use on the home and in its
// location picker is a Tab stop with its focus ring, in reading order
// (mirrored in Arabic), and Space, Enter and Return act as its click does:
// the circle connects and disconnects, the card opens the picker, a row picks
// its location. The Tab stops of each screen are printed for the record.
TEST_P(HomeWindow, KeyboardAloneReachesAndPressesEveryControl)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const bool arabic = language == QLatin1String("ar");
    test::KeyboardWalk walk;
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "home " + language, &walk));
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "home " + language));
    std::cout << "Tab stops on the home (" << language.toStdString() << "): " << walk.tabStops.size() << "\n";
    // The title row's buttons first, from the reading start; the circle before the card.
    const auto stopAt = [&](const char *name) {
        const auto at = std::find(walk.tabStops.begin(), walk.tabStops.end(), find(name));
        return at == walk.tabStops.end() ? -1 : int(at - walk.tabStops.begin());
    };
    ASSERT_GE(walk.tabStops.size(), 4u);
    EXPECT_EQ(stopAt("homeSettingsButton"), 0);
    EXPECT_EQ(stopAt("homeProfileButton"), 1);
    EXPECT_EQ(stopAt("connectButton"), 2);
    EXPECT_EQ(stopAt("locationCard"), 3);
    const qreal settingsX = centreOf("homeSettingsButton").x();
    const qreal profileX = centreOf("homeProfileButton").x();
    EXPECT_TRUE(arabic ? settingsX > profileX : settingsX < profileX);

    QQuickItem *circle = find("connectButton");
    test::keyFocus(circle);
    shoot(QStringLiteral("focus_connect"));
    EXPECT_TRUE(test::keyActsAsClick(view.get(), circle, Qt::Key_Space,
                                     [&] { return state->connected() && !state->connecting(); }));
    EXPECT_TRUE(test::keyActsAsClick(view.get(), circle, Qt::Key_Enter,
                                     [&] { return !state->connected() && !state->connecting(); }));
    EXPECT_TRUE(test::keyActsAsClick(view.get(), circle, Qt::Key_Return,
                                     [&] { return state->connected() && !state->connecting(); }));
    test::runSync(state->disconnect());

    ASSERT_TRUE(test::keyActsAsClick(view.get(), find("locationCard"), Qt::Key_Return,
                                     [&] { return host->routeCount() == 1; }));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    test::KeyboardWalk picker;
    EXPECT_TRUE(test::keyboardReachable(view.get(), *host, "location picker " + language, &picker));
    EXPECT_TRUE(test::screenTreeSound(view.get(), *host, "location picker " + language));
    std::cout << "Tab stops in the location picker (" << language.toStdString() << "): " << picker.tabStops.size()
              << "\n";
    QQuickItem *france = nullptr;
    for (QQuickItem *row : find("locationPickerList")->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (row->property("view").toMap().value("id").toLongLong() == 3)
            france = row;
    }
    ASSERT_NE(france, nullptr);
    test::keyFocus(france);
    shoot(QStringLiteral("focus_location_row"));
    EXPECT_TRUE(test::keyActsAsClick(view.get(), france, Qt::Key_Space, [&] { return host->routeCount() == 0; }));
    ASSERT_TRUE(state->selectedLocation());
    EXPECT_EQ(state->selectedLocation()->id, 3);
}

// The picker's locations are a choice: Up and Down move to the row before and
// after (from wherever the focus is, not from the list's current row), Home
// and End to the first and the last; the focus stays at either end, and
// nothing is picked.
TEST_P(HomeWindow, ArrowsHomeAndEndMoveBetweenLocations)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("locationCard").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 2000));
    QQuickItem *list = find("locationPickerList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 4);
    const auto rowAt = [&](int index) {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    };
    EXPECT_TRUE(test::rowKeysMove(view.get(), rowAt,
                                  {{0, Qt::Key_Down, 1},
                                   {2, Qt::Key_Down, 3},
                                   {3, Qt::Key_Down, 3},
                                   {2, Qt::Key_Up, 1},
                                   {0, Qt::Key_Up, 0},
                                   {1, Qt::Key_End, 3},
                                   {3, Qt::Key_Home, 0}}));
    EXPECT_EQ(host->routeCount(), 1);
}

// The location panel's heading and the picker's are one heading, the status
// label a prompt: in Russian "Выбрать локацию" above "Выберите локацию".
TEST_P(HomeWindow, TheHeadingsAndTheStatusLabelReadApart)
{
    fakes.servers.lists = {{}};
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->locationsLoading(); }, 2000));
    EXPECT_EQ(labelText("homeStatusLabel"), expected("choose"));
    EXPECT_EQ(labelText("locationPanelTitle"), expected("panelTitle"));
    fakes.servers.lists = {test::sampleLocations()};
    test::runSync(state->loadLocations());
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("locationCard").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 2000));
    EXPECT_EQ(labelText("locationPickerTitle"), expected("panelTitle"));
}

// Switching the language with the home and its picker built reads as starting
// in that language.
TEST_P(HomeWindow, ALiveLanguageSwitchReadsAsAFreshStart)
{
    if (language == "en")
        GTEST_SKIP() << "switches from English";
    const auto texts = [&](bool switchLive) {
        AppearanceSettings::instance().publishLocale(
            normalizeAppLanguage(switchLive ? QStringLiteral("en") : language));
        makeState();
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("locationCard").toPoint());
        EXPECT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 1; }, 2000));
        EXPECT_TRUE(test::layoutSettles(view.get()));
        if (switchLive)
            AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        const QStringList shown = test::settledShownTexts(view->contentItem());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 2000));
        view->rootObject()->setProperty("home", QVariant());
        state.reset();
        return shown;
    };
    const QStringList switched = texts(true);
    const QStringList fresh = texts(false);
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_EQ(switched.join(u'\n').toStdString(), fresh.join(u'\n').toStdString());
}

TEST_P(HomeWindow, LoadingAndEmptyCards)
{
    fakes.servers.loadHold = SharedResult<>::create();
    fakes.servers.lists = {{}};
    makeState();
    shoot(QStringLiteral("loading"));
    EXPECT_TRUE(find("locationsSpinner")->isVisible());
    EXPECT_FALSE(find("locationsEmptyCard")->isVisible());
    fakes.servers.loadHold->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->locationsLoading(); }, 2000));
    shoot(QStringLiteral("empty"));
    EXPECT_TRUE(find("locationsEmptyCard")->isVisible());
    EXPECT_FALSE(find("heroLocationRow")->isVisible());
    EXPECT_EQ(labelText("homeStatusLabel"), expected("choose"));
    EXPECT_FALSE(find("locationsLoadError")->isVisible());

    // With the backend down: the reload shows its ring in the card, then the card says it failed.
    fakes.servers.loadError = std::make_exception_ptr(StateError(QStringLiteral("UNAVAILABLE: down")));
    fakes.servers.loadHold = SharedResult<>::create();
    const int loads = fakes.servers.loads;
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf("reloadLocationsButton").toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.servers.loads == loads + 1; }, 2000));
    EXPECT_TRUE(state->locationsReloading());
    EXPECT_TRUE(find("locationsEmptyCard")->isVisible());
    EXPECT_TRUE(find("reloadLocationsSpinner")->isVisible());
    EXPECT_FALSE(find("reloadLocationsButton")->isEnabled());
    shoot(QStringLiteral("empty_reloading"));
    fakes.servers.loadHold->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->locationsReloading(); }, 3000));
    EXPECT_TRUE(find("locationsLoadError")->isVisible());
    EXPECT_EQ(labelText("locationsLoadError"), state->locationsLoadError());
    EXPECT_FALSE(find("reloadLocationsSpinner")->isVisible());
    EXPECT_TRUE(find("reloadLocationsButton")->isEnabled());
    shoot(QStringLiteral("empty_reload_failed"));

    // The failure's line follows a live language switch.
    const QString before = labelText("locationsLoadError");
    AppearanceSettings::instance().publishLocale(
        normalizeAppLanguage(language == QLatin1String("en") ? QStringLiteral("ru") : QStringLiteral("en")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return labelText("locationsLoadError") != before; }, 2000));
    EXPECT_EQ(labelText("locationsLoadError"), state->locationsLoadError());
}

TEST_P(HomeWindow, TwoColumnsFromSevenHundredSixty)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->locationsLoading(); }, 3000));
    view->resize(960, 760);
    QQuickItem *hero = find("heroCard");
    QQuickItem *panel = find("locationPanel");
    // The window manager applies the resize when it gets to it: wait for the new width's layout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return hero->mapToScene(QPointF(0, 0)).y() == panel->mapToScene(QPointF(0, 0)).y(); }, 3000));
    const QPointF heroAt = hero->mapToScene(QPointF(0, 0));
    const QPointF panelAt = panel->mapToScene(QPointF(0, 0));
    EXPECT_EQ(heroAt.y(), panelAt.y());
    EXPECT_NEAR(hero->width(), panel->width(), 1);
    if (language == QLatin1String("ar"))
        EXPECT_LT(panelAt.x(), heroAt.x());
    else
        EXPECT_GT(panelAt.x(), heroAt.x() + hero->width());
    shoot(QStringLiteral("wide"));
}

// A snack bar over the home lies over no control and moves nothing: the
// header (the title, Settings, Profile and the status line) stays in view at
// the top, and the page's scroller ends above the bar; scrolled to its end,
// the page's last control shows whole above the bar.
TEST_P(HomeWindow, ASnackCoversNoControlAndKeepsTheHeaderInView)
{
    makeState();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->locations().value(2).latencyKnown; }, 3000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    host->showSnack(home_texts::networkRestored.current(), SnackOptions::seconds(60));
    const QRectF barRect = test::shownSnackBar(*host);
    ASSERT_FALSE(barRect.isEmpty());
    QQuickItem *scroller = find("homeScroller");
    ASSERT_NE(scroller, nullptr);
    EXPECT_LE(test::sceneRectOf(scroller).bottom(), barRect.top() + 0.5);
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);
    for (const char *name : {"homeTitle", "homeSettingsButton", "homeProfileButton", "connectionStatusLine"}) {
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_TRUE(test::insideViewport(find(name), scroller)) << name;
    }
    EXPECT_EQ(test::controlsUnderSnack(view.get(), *host), QStringList());
    shoot(QStringLiteral("snack"));

    const double end = scroller->property("contentHeight").toDouble() - scroller->height();
    ASSERT_GT(end, 0);
    scroller->setProperty("contentY", end);
    QQuickItem *last = test::findItem(find("routingPanel"), QStringLiteral("appRoutingSection"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(test::insideViewport(last, scroller));
    EXPECT_LE(test::sceneRectOf(last).bottom(), barRect.top());
    EXPECT_EQ(test::controlsUnderSnack(view.get(), *host), QStringList());
    shoot(QStringLiteral("snack_end"));
}

TEST(ConnectButtonHaloClock, KeepsItsPhaseAcrossAPeriodChange)
{
    ConnectButtonHalo halo;
    halo.setConnecting(true);
    EXPECT_EQ(halo.pulsePeriod(), 1400);
    halo.advance(0.7);
    EXPECT_NEAR(halo.phase(), 0.5, 1e-9);
    // Connecting to connected without a new control: the period changes at once, the phase stays.
    halo.setConnecting(false);
    halo.setConnected(true);
    EXPECT_EQ(halo.pulsePeriod(), 2800);
    EXPECT_NEAR(halo.phase(), 0.5, 1e-9);
    halo.advance(1.4);
    EXPECT_NEAR(halo.phase(), 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
