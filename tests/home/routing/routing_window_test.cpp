// The routing panel, the Exceptions sheet and the app selection screen in a
// real window under Xvfb, in English, Arabic and Russian; screenshots go to
// build/artifacts/.
#include "home/home_page_state.h"
#include "home/routing/app_icon_cache.h"
#include "home/routing/app_selection_screen_state.h"
#include "home/home_routes.h"
#include "home/routing/routing_service_adapters.h"

#include "settings/appearance_settings.h"
#include "settings/preferences_store.h"
#include "settings/settings_store.h"
#include "ui/quick_ui_host.h"

#include "frame/frame_test_support.h"
#include "home/routing/app_tree.h"
#include "home/home_fakes.h"
#include "common/accessibility_walk.h"
#include "common/control_checks.h"
#include "common/focus_checks.h"
#include "common/keyboard_walk.h"
#include "common/quick_window.h"
#include "common/shown_texts.h"
#include "common/run_sync.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <iostream>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)

namespace tavin {
namespace {

using namespace tavin::test;

// The discovery, with the third page failing once: the list then ends with "Load more".
class FlakyThirdPage : public DiscoveryAppCatalog {
public:
    using DiscoveryAppCatalog::DiscoveryAppCatalog;
    QCoro::Task<InstalledAppPage> loadPage(int page, QString query) override
    {
        if (page == 3 && !failedOnce) {
            failedOnce = true;
            throw StateError(QStringLiteral("scan interrupted"));
        }
        co_return co_await DiscoveryAppCatalog::loadPage(page, query);
    }
    bool failedOnce = false;
};

void writeNamedEntry(const QString &prefix, const QString &id, const QString &name, const QByteArray &icon = {})
{
    if (!icon.isEmpty())
        writeFile(prefix + "/usr/share/pixmaps/" + id + ".png", icon);
    writeFile(prefix + "/usr/share/applications/" + id + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + id.toUtf8() + "\n"
                  + (icon.isEmpty() ? QByteArray() : "Icon=" + id.toUtf8() + "\n"));
}

QQuickItem *itemNamed(QQuickItem *root, const QString &objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

// The first item in the visual tree whose property `name` holds an object.
QQuickItem *itemWith(QQuickItem *root, const char *name)
{
    if (root->property(name).value<QObject *>())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemWith(child, name))
            return found;
    }
    return nullptr;
}

class RoutingWindow : public ::testing::TestWithParam<const char *>, protected test::QuickWindow {
protected:
    void SetUp() override
    {
        TAVIN_REQUIRE_HARNESS();
        ASSERT_TRUE(tree.isValid());
        writeAppTree(tree.path(), generatedApps);
        // Sorted first: category fallbacks, an oversized and a broken icon.
        writeNamedEntry(tree.path(), "abchuge", "Abc Huge", hugeDeclaredPng());
        writeNamedEntry(tree.path(), "abdbroken", "Abd Broken", truncatedPng());
        writeNamedEntry(tree.path(), "aerotickets", "Aero Билеты");
        writeNamedEntry(tree.path(), "alfabank", "Alfa Банк");
        writeNamedEntry(tree.path(), "amediatv", "Amedia ТВ");
        catalog = std::make_unique<FlakyThirdPage>(
            InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, tree.path())));

        SettingsStore &store = SettingsStore::instance();
        runSync(store.saveExcludedApps({"app000", "app007", "ghost-app"}));
        runSync(store.saveAppBypassMode(QStringLiteral("vpnOnlySelected")));
        runSync(store.saveBypassCountries({"ru"}));
        runSync(store.saveBypassServiceIds({"telegram"}));
        runSync(store.saveBypassDomains({"example.com", "*.example.org"}));
        runSync(store.saveBypassIpRules({}));

        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(GetParam())));
        registerHomeRoutes();
        create();
        installAppIconProvider(*view->engine(), icons);
    }

    void TearDown() override
    {
        home.reset();
        // Closed routes' frames go before the view's engine.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    void show()
    {
        // The home needs the window's host, the window the home: set it once both exist.
        view->rootContext()->setContextProperty(QStringLiteral("homeState"), nullptr);
        ASSERT_TRUE(setSource(QStringLiteral(TAVIN_ROUTING_TEST_QML "/RoutingWindow.qml")));
        ASSERT_NE(host(), nullptr);
        HomeServices services = stubs.services(*host(), routing, *catalog);
        services.appIcons = &icons;
        home = std::make_unique<HomePageState>(services);
        view->rootContext()->setContextProperty(QStringLiteral("homeState"), home.get());
        ASSERT_TRUE(QuickWindow::show());
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->routingPanel().routing().installedAppsLoaded; }, 5000));
    }

    QuickUiHost *host() { return qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>()); }

    // "Choose apps" opens the app selection screen; its content item.
    QQuickItem *openAppSelection()
    {
        home->routingPanel().tapChooseApps();
        if (!QTest::qWaitFor([&] { return host()->routeCount() == 1; }, 5000))
            return nullptr;
        return itemWith(view->contentItem(), "screen");
    }

    void shot(const QString &what)
    {
        EXPECT_TRUE(test::layoutSettles(view.get())) << what.toStdString();
        const QString name = QStringLiteral("routing_%1_%2").arg(what, QString::fromLatin1(GetParam()))
            + qEnvironmentVariable("TAVIN_SHOT_SUFFIX");
        QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
        ASSERT_TRUE(view->grabWindow().save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + ".png"));
    }

    void scrollPanel(bool toEnd)
    {
        QObject *flick = view->rootObject()->property("flick").value<QObject *>();
        ASSERT_NE(flick, nullptr);
        const qreal end = std::max(0.0, flick->property("contentHeight").toReal() - flick->property("height").toReal());
        flick->setProperty("contentY", toEnd ? end : 0.0);
    }

    int generatedApps = 250;
    HomeFakes stubs;
    AppIconCache icons;
    StoreRoutingSettings routing{SettingsStore::instance()};
    QTemporaryDir tree;
    std::unique_ptr<FlakyThirdPage> catalog;
    std::unique_ptr<HomePageState> home;
};

TEST_P(RoutingWindow, PanelSheetAndSelectionScreen)
{
    const QString language = QString::fromLatin1(GetParam());
    show();
    home->routingPanel().toggleExceptionsSection();
    home->routingPanel().toggleAppRoutingSection();
    shot("panel_disconnected_top");
    scrollPanel(true);
    shot("panel_disconnected_end");

    runSync(home->connect(false));
    ASSERT_TRUE(home->connected());
    scrollPanel(false);
    shot("panel_connected_top");
    scrollPanel(true);
    shot("panel_connected_end");
    auto *choose = itemNamed(view->contentItem(), QStringLiteral("chooseApps"));
    ASSERT_NE(choose, nullptr);
    EXPECT_FALSE(choose->isEnabled());
    runSync(home->disconnect());
    ASSERT_FALSE(home->connected());

    QuickUiHost *quick = host();
    home->routingPanel().tapConfigureExceptions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, 3000));
    shot("exceptions");
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));

    QQuickItem *screenItem = openAppSelection();
    ASSERT_NE(screenItem, nullptr);
    auto *screen = screenItem->property("screen").value<AppSelectionScreenState *>();
    // 100 entries and the saved id no entry provides.
    EXPECT_EQ(screen->loadedApps().size(), 101);
    if (language == "en") {
        EXPECT_EQ(screen->counterText(), "3 selected - 101/255");
    }
    shot("apps");

    // Near the end the next page comes without a tap.
    auto *list = screenItem->findChild<QQuickItem *>(QStringLiteral("appList"));
    if (!list)
        list = itemNamed(screenItem, "appList");
    ASSERT_NE(list, nullptr);
    auto toEnd = [&] { list->setProperty("contentY", list->property("contentHeight").toReal() - list->height()); };
    toEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->loadedApps().size() == 201; }, 5000));
    // The third page fails once: "Load more" stays at the end.
    ASSERT_TRUE(test::layoutSettles(view.get()));
    toEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catalog->failedOnce && !screen->loadingMore(); }, 5000));
    toEnd();
    shot("apps_load_more");
    auto *loadMore = itemNamed(screenItem, QStringLiteral("loadMore"));
    ASSERT_NE(loadMore, nullptr);
    EXPECT_TRUE(loadMore->isVisible());
    // The list's footer comes between its last row and Reset.
    keyFocus(itemNamed(screenItem, QStringLiteral("resetSelection")));
    QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->activeFocusItem() == loadMore; }, 2000));
    QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
    const QString lastApp = screen->loadedApps().constLast().id;
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->activeFocusItem()->property("appId").toString() == lastApp; }, 2000))
        << describe(view->activeFocusItem()).toStdString();
    EXPECT_TRUE(insideViewport(view->activeFocusItem(), list));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->activeFocusItem() == loadMore; }, 2000));

    screen->onQueryChanged(QStringLiteral("zzzz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->empty() && !screen->searching(); }, 5000));
    shot("apps_nothing_found");
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));
}

// The panel, the exceptions sheet and the app selection screen as an
// assistive tool reads them: every control named (the per-app switch by its
// row, the fields by their labels), the locked ones disabled while connected.
TEST_P(RoutingWindow, AnAssistiveToolReadsEveryRoutingScreen)
{
    const QString language = QString::fromLatin1(GetParam());
    show();
    home->routingPanel().toggleExceptionsSection();
    home->routingPanel().toggleAppRoutingSection();
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(test::accessibleTreeSound(view.get(), "routing panel " + language));
    runSync(home->connect(false));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    const auto connected = test::accessibleNodes(view.get());
    EXPECT_TRUE(test::reportsDisabled(connected, "chooseApps"));
    EXPECT_TRUE(test::reportsDisabled(connected, "perAppSwitch"));
    runSync(home->disconnect());

    QuickUiHost *quick = host();
    home->routingPanel().tapConfigureExceptions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, 3000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(test::accessibleTreeSound(itemWith(view->contentItem(), "sheet"), "exceptions " + language));
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));

    QQuickItem *screenItem = openAppSelection();
    ASSERT_NE(screenItem, nullptr);
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(test::accessibleTreeSound(screenItem, "app selection " + language));
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));
}

// Tab reaches both section headers, each showing the focus ring; Space and
// Return toggle the section under the ring.
TEST_P(RoutingWindow, TabReachesTheSectionHeadersWithTheFocusRing)
{
    const QString language = QString::fromLatin1(GetParam());
    show();
    view->requestActivate();
    QStringList reached;
    for (int step = 0; step < 30 && reached.size() < 2; ++step) {
        QQuickItem *left = view->activeFocusItem();
        QTest::keyClick(view.get(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->activeFocusItem() != left; }, 15000)) << step;
        ASSERT_TRUE(test::layoutSettles(view.get()));
        QQuickItem *focused = view->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (focused->objectName() != QLatin1String("routingSectionHeader"))
            continue;
        const QString section = focused->parentItem()->objectName();
        if (reached.contains(section))
            break;
        reached << section;
        const QString where =
            QStringLiteral("routing_tab_%1_%2%3").arg(section, language, qEnvironmentVariable("TAVIN_SHOT_SUFFIX"));
        const QImage shot = view->grabWindow();
        shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + where + ".png");
        test::expectFocusRingShown(shot, focused, where);

        const bool exceptions = section == QLatin1String("exceptionsSection");
        auto expanded = [&] {
            const RoutingPanelView panel = home->routingPanel().view();
            return exceptions ? panel.exceptionsExpanded : panel.appRoutingExpanded;
        };
        const bool before = expanded();
        QTest::keyClick(view.get(), Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return expanded() != before; }, 2000)) << where.toStdString();
        QTest::keyClick(view.get(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return expanded() == before; }, 2000)) << where.toStdString();
    }
    EXPECT_EQ(reached, (QStringList{QStringLiteral("exceptionsSection"), QStringLiteral("appRoutingSection")}));
}

// The panel, the Exceptions sheet and the app selection screen after a live
// switch read as they do when built in that language.
TEST_P(RoutingWindow, ALiveLanguageSwitchReadsAsAFreshStart)
{
    const QString language = QString::fromLatin1(GetParam());
    if (language == "en")
        GTEST_SKIP() << "switches from English";
    const auto texts = [&](bool switchLive) {
        std::vector<QStringList> out;
        AppearanceSettings::instance().publishLocale(
            normalizeAppLanguage(switchLive ? QStringLiteral("en") : language));
        show();
        home->routingPanel().toggleExceptionsSection();
        home->routingPanel().toggleAppRoutingSection();
        QuickUiHost *quick = host();
        const auto settle = [&] {
            EXPECT_TRUE(test::layoutSettles(view.get()));
            if (switchLive)
                AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        };
        settle();
        out.push_back(test::settledShownTexts(view->contentItem()));
        // Opens a route, switches back to English and live again, reads it and closes it.
        const auto readRoute = [&](const std::function<void()> &open, int openWithinMs) {
            open();
            EXPECT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, openWithinMs));
            if (switchLive)
                AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QStringLiteral("en")));
            settle();
            out.push_back(test::settledShownTexts(view->contentItem()));
            quick->pop();
            EXPECT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));
        };
        readRoute([&] { home->routingPanel().tapConfigureExceptions(); }, 3000);
        readRoute([&] { home->routingPanel().tapChooseApps(); }, 5000);
        home.reset();
        create();
        installAppIconProvider(*view->engine(), icons);
        return out;
    };
    const std::vector<QStringList> switched = texts(true);
    const std::vector<QStringList> fresh = texts(false);
    ASSERT_EQ(switched.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_FALSE(fresh[i].isEmpty()) << i;
        EXPECT_EQ(switched[i].join(u'\n').toStdString(), fresh[i].join(u'\n').toStdString()) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RoutingWindow, ::testing::Values("en", "ar", "ru"));

class RoutingKeyboardWindow : public RoutingWindow {
protected:
    // Walks the top route, prints its Tab stops for the record and answers
    // whether every control was reached with its ring.
    ::testing::AssertionResult walk(const char *screen)
    {
        const QString where = QStringLiteral("%1 %2").arg(QString::fromLatin1(screen), QString::fromLatin1(GetParam()));
        KeyboardWalk found;
        const auto reached = keyboardReachable(view.get(), *host(), where, &found);
        std::cout << "Tab stops in the " << where.toStdString() << ": " << found.tabStops.size() << "\n";
        EXPECT_TRUE(screenTreeSound(view.get(), *host(), where));
        return reached;
    }
    void shoot(const QString &what, QQuickItem *focused)
    {
        keyFocus(focused);
        shot(what);
    }
};

// Keyboard only: the panel's region tiles, the Exceptions sheet's service and
// region tiles and the app selection's rows are Tab stops with their focus
// rings and toggle on Space, Enter and Return as a tap does; the section
// headers tell whether they are expanded.
TEST_P(RoutingKeyboardWindow, KeyboardAloneReachesAndTogglesEveryTile)
{
    show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    RoutingPanelState &panel = home->routingPanel();
    auto *header = itemNamed(itemNamed(view->contentItem(), "exceptionsSection"), "routingSectionHeader");
    ASSERT_NE(header, nullptr);
    const auto state = [&] { return QAccessible::queryAccessibleInterface(header)->state(); };
    EXPECT_TRUE(state().expandable);
    EXPECT_TRUE(state().collapsed);
    EXPECT_TRUE(keyActsAsClick(view.get(), header, Qt::Key_Return, [&] { return panel.view().exceptionsExpanded; }));
    EXPECT_TRUE(state().expanded);
    EXPECT_FALSE(state().collapsed);
    // Expanding the lower section from the keyboard scrolls its revealed body into view, header kept.
    auto *appHeader = itemNamed(itemNamed(view->contentItem(), "appRoutingSection"), "routingSectionHeader");
    ASSERT_NE(appHeader, nullptr);
    EXPECT_TRUE(keyActsAsClick(view.get(), appHeader, Qt::Key_Space, [&] { return panel.view().appRoutingExpanded; }));
    QQuickItem *flick = itemNamed(view->contentItem(), "panelFlick");
    ASSERT_NE(flick, nullptr);
    QQuickItem *lastOfBody = itemNamed(view->contentItem(), "chooseApps");
    ASSERT_NE(lastOfBody, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return insideViewport(lastOfBody, flick); }, 2000));
    EXPECT_TRUE(insideViewport(appHeader, flick));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(walk("routing panel"));
    auto *homeRegion = itemNamed(view->contentItem(), "homeRegion_ru");
    const auto bypassesRussia = [&] { return panel.routing().bypassCountries.contains("ru"); };
    const bool before = bypassesRussia();
    ASSERT_NE(homeRegion, nullptr);
    EXPECT_TRUE(keyActsAsClick(view.get(), homeRegion, Qt::Key_Space, [&] { return bypassesRussia() != before; }));
    // The tile keeps the focus across the new list it published.
    EXPECT_TRUE(homeRegion->hasActiveFocus());
    EXPECT_TRUE(keyActsAsClick(view.get(), homeRegion, Qt::Key_Enter, [&] { return bypassesRussia() == before; }));

    QuickUiHost *quick = host();
    panel.tapConfigureExceptions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, 3000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(walk("exceptions sheet"));
    for (const char *name : {"service_telegram", "sheetRegion_ru"}) {
        QQuickItem *tile = itemNamed(view->contentItem(), QString::fromLatin1(name));
        ASSERT_NE(tile, nullptr) << name;
        const bool chosen = tile->property("selected").toBool();
        EXPECT_TRUE(keyActsAsClick(view.get(), tile, Qt::Key_Space, [&] {
            return tile->property("selected").toBool() != chosen;
        })) << name;
        EXPECT_TRUE(tile->hasActiveFocus()) << name;
        EXPECT_TRUE(keyActsAsClick(view.get(), tile, Qt::Key_Return, [&] {
            return tile->property("selected").toBool() == chosen;
        })) << name;
    }
    shoot("focus_tile", itemNamed(view->contentItem(), "service_telegram"));
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));

    // The list narrowed by a search, so one round of Tab covers it.
    QQuickItem *screenItem = openAppSelection();
    ASSERT_NE(screenItem, nullptr);
    auto *screen = screenItem->property("screen").value<AppSelectionScreenState *>();
    screen->onQueryChanged(QStringLiteral("Alfa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->searching() && screen->loadedApps().size() <= 3; }, 5000));
    ASSERT_TRUE(test::layoutSettles(view.get()));
    EXPECT_TRUE(walk("app selection"));
    QQuickItem *row = nullptr;
    for (QQuickItem *item :
         itemNamed(screenItem, "appList")->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (item->isVisible() && item->property("appId").toString() == QLatin1String("alfabank"))
            row = item;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(keyActsAsClick(view.get(), row, Qt::Key_Space, [&] { return screen->isSelected("alfabank"); }));
    EXPECT_TRUE(keyActsAsClick(view.get(), row, Qt::Key_Enter, [&] { return !screen->isSelected("alfabank"); }));
    shoot("focus_app_row", row);
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));
}

// Apply closes the app selection: "Choose apps" has the focus back (with its
// ring when the keyboard pressed it), scrolled into view wherever the panel
// lay meanwhile.
TEST_P(RoutingKeyboardWindow, ApplyGivesTheFocusBackToChooseAppsInView)
{
    show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    home->routingPanel().toggleAppRoutingSection();
    // A short window: the panel scrolls.
    view->rootObject()->setProperty("height", 420);
    QQuickItem *flick = itemNamed(view->contentItem(), "panelFlick");
    QQuickItem *choose = itemNamed(view->contentItem(), "chooseApps");
    QQuickItem *section = itemNamed(view->contentItem(), "appRoutingSection");
    ASSERT_NE(flick, nullptr);
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->height() == 420 && section->property("openFactor").toDouble() == 1.0; }, 3000));
    QuickUiHost *quick = host();
    for (const bool byKeyboard : {true, false}) {
        SCOPED_TRACE(byKeyboard ? "by the keyboard" : "by the pointer");
        if (byKeyboard) {
            keyFocus(choose);
            QTest::keyClick(view.get(), Qt::Key_Space);
        } else {
            // From another control: the click gives the focus anew.
            QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_NE(focusedItem(view.get()), choose);
            click(QStringLiteral("chooseApps"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, 5000));
        scrollPanel(false);
        ASSERT_FALSE(insideViewport(choose, flick)) << "the panel fits its window: nothing to scroll";
        if (byKeyboard) {
            keyFocus(itemNamed(view->contentItem(), "applySelection"));
            QTest::keyClick(view.get(), Qt::Key_Space);
        } else {
            click(QStringLiteral("applySelection"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 5000));
        EXPECT_EQ(focusedItem(view.get()), choose) << describe(focusedItem(view.get())).toStdString();
        EXPECT_EQ(choose->property("visualFocus").toBool(), byKeyboard);
        EXPECT_TRUE(QTest::qWaitFor([&] { return insideViewport(choose, flick); }, 2000));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RoutingKeyboardWindow, ::testing::Values("en", "ru", "zh", "ar"));

// The app selection with 200 apps (195 generated and the five named ones),
// two of them saved: two pages of rows, most of them made as they scroll in.
class AppSelectionWalkWindow : public RoutingWindow {
protected:
    AppSelectionWalkWindow() { generatedApps = 195; }

    void SetUp() override
    {
        RoutingWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        runSync(SettingsStore::instance().saveExcludedApps({"app000", "app007"}));
    }

    struct Walk {
        QStringList apps;
        int outOfView = 0;
        QQuickItem *after = nullptr;
    };

    // Presses Tab (or Shift+Tab) until the focus leaves the rows: the apps of
    // the rows reached in turn, how many of them were not wholly in view and
    // the control reached after them.
    Walk walkRows(QQuickItem *list, const AppSelectionScreenState &screen, Qt::KeyboardModifiers modifiers, int limit)
    {
        Walk walk;
        for (int step = 0; step < limit; ++step) {
            // A page on its way comes in first, as it would before a user's next key.
            if (!QTest::qWaitFor([&] { return !screen.loadingMore(); }, 5000))
                break;
            QQuickItem *before = view->activeFocusItem();
            QTest::keyClick(view.get(), Qt::Key_Tab, modifiers);
            if (!QTest::qWaitFor([&] { return view->activeFocusItem() != before; }, 2000))
                break;
            QQuickItem *focused = view->activeFocusItem();
            const QString app = focused->property("appId").toString();
            if (!list->isAncestorOf(focused) || app.isEmpty()) {
                walk.after = focused;
                break;
            }
            walk.apps << app;
            if (!insideViewport(focused, list))
                ++walk.outOfView;
        }
        return walk;
    }
};

// Tab walks all 200 rows in their order, each once and scrolled wholly into
// view, the next page's rows included, then reaches Reset; Shift+Tab walks
// them back to the search field. Scrolled to a middle row, the walk goes on
// from there in order; Up, Down, Home and End move between the rows.
TEST_P(AppSelectionWalkWindow, TabWalksEveryRowInOrder)
{
    show();
    view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QQuickItem *screenItem = openAppSelection();
    ASSERT_NE(screenItem, nullptr);
    auto *screen = screenItem->property("screen").value<AppSelectionScreenState *>();
    QQuickItem *list = itemNamed(screenItem, "appList");
    QQuickItem *search = itemNamed(screenItem, "searchApps");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->searching() && screen->loadedApps().size() == 100; }, 5000));
    keyFocus(search);

    const Walk forth = walkRows(list, *screen, Qt::NoModifier, 260);
    QStringList all;
    for (const InstalledApp &app : screen->loadedApps())
        all << app.id;
    ASSERT_EQ(all.size(), 200);
    QStringList once = forth.apps;
    once.removeDuplicates();
    std::cout << "Tab walk of " << all.size() << " apps: " << forth.apps.size() << " rows reached, " << once.size()
              << " distinct, " << (forth.apps == all ? "in order" : "out of order") << ", " << forth.outOfView
              << " not wholly in view\n";
    EXPECT_EQ(forth.apps.join(u' ').toStdString(), all.join(u' ').toStdString());
    EXPECT_EQ(forth.outOfView, 0);
    ASSERT_NE(forth.after, nullptr);
    EXPECT_EQ(forth.after->objectName(), QStringLiteral("resetSelection"));

    const Walk back = walkRows(list, *screen, Qt::ShiftModifier, 260);
    QStringList reversed(all.crbegin(), all.crend());
    std::cout << "Shift+Tab walk: " << back.apps.size() << " rows reached, "
              << (back.apps == reversed ? "in order" : "out of order") << ", " << back.outOfView
              << " not wholly in view\n";
    EXPECT_EQ(back.apps.join(u' ').toStdString(), reversed.join(u' ').toStdString());
    EXPECT_EQ(back.outOfView, 0);
    EXPECT_EQ(back.after, search);

    // Scrolled by hand (the pooled rows now stand anywhere), the walk goes on from a middle row.
    list->setProperty("contentY", list->property("contentHeight").toReal() / 2);
    int middle = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, middle), Q_ARG(qreal, list->width() / 2),
                              Q_ARG(qreal, list->property("contentY").toReal() + list->height() / 2));
    ASSERT_GE(middle, 0);
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, middle));
    ASSERT_NE(row, nullptr);
    keyFocus(row);
    const Walk on = walkRows(list, *screen, Qt::NoModifier, 12);
    EXPECT_EQ(on.apps.join(u' ').toStdString(), all.mid(middle + 1, 12).join(u' ').toStdString());
    shot("apps_walked_row");

    // Up, Down, Home and End move between the apps, with the ring, in view.
    const auto keyMoves = [&](Qt::Key key, int index) {
        QSignalSpy moved(view.get(), &QQuickWindow::activeFocusItemChanged);
        QTest::keyClick(view.get(), key);
        QQuickItem *focused = view->activeFocusItem();
        return QTest::qWaitFor(
                   [&] {
                       focused = view->activeFocusItem();
                       return focused->property("appId").toString() == all.value(index);
                   },
                   2000)
            && !moved.isEmpty() && insideViewport(focused, list) && focused->property("visualFocus").toBool();
    };
    EXPECT_TRUE(keyMoves(Qt::Key_Down, middle + 13));
    EXPECT_TRUE(keyMoves(Qt::Key_End, 199));
    EXPECT_TRUE(keyMoves(Qt::Key_Up, 198));
    EXPECT_TRUE(keyMoves(Qt::Key_Home, 0));
    EXPECT_TRUE(keyMoves(Qt::Key_Down, 1));
}

INSTANTIATE_TEST_SUITE_P(Languages, AppSelectionWalkWindow, ::testing::Values("en", "ru", "zh", "ar"));

class RoutingLockWindow : public RoutingWindow {};

// A failed connect leaves the panel usable at once; the sheet's Save refuses
// a /1 rule with a line under the editor and stays open.
TEST_P(RoutingLockWindow, FailedConnectUnlocksAndTheSheetRefusesAWideRule)
{
    show();
    home->routingPanel().toggleAppRoutingSection();
    home->routingPanel().toggleExceptionsSection();
    stubs.engine.connectError =
        std::make_exception_ptr(StateError(QStringLiteral("Не найден libXray.so для Linux helper.")));
    runSync(home->connect(false));
    ASSERT_FALSE(home->connected());
    auto *choose = itemNamed(view->contentItem(), QStringLiteral("chooseApps"));
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(choose->isEnabled());
    shot("panel_after_failed_connect");

    // The connect's snack bar (the engine's own text) would cover the sheet's line.
    QuickUiHost *quick = host();
    quick->hideSnack();
    home->routingPanel().tapConfigureExceptions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 1; }, 3000));
    auto *editor = itemNamed(view->contentItem(), QStringLiteral("ipEditor"));
    ASSERT_NE(editor, nullptr);
    auto *area = editor->property("area").value<QQuickItem *>();
    ASSERT_NE(area, nullptr);
    area->setProperty("text", QStringLiteral("10.0.0.0/8\n0.0.0.0/1"));
    auto *save = itemNamed(view->contentItem(), QStringLiteral("exceptionsSave"));
    auto *error = itemNamed(view->contentItem(), QStringLiteral("ipRulesError"));
    ASSERT_NE(save, nullptr);
    ASSERT_NE(error, nullptr);
    QObject *flick = save->parentItem();
    while (flick && !flick->inherits("QQuickFlickable"))
        flick = static_cast<QQuickItem *>(flick)->parentItem();
    ASSERT_NE(flick, nullptr);
    // Scrolled to its end, also as the connect failure's snack takes its room at the bottom.
    const auto saveShown = [&] {
        flick->setProperty(
            "contentY",
            std::max(0.0, flick->property("contentHeight").toReal() - static_cast<QQuickItem *>(flick)->height()));
        const QRectF shown = save->mapRectToScene(QRectF(0, 0, save->width(), save->height()));
        const auto *view = static_cast<QQuickItem *>(flick);
        return view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).contains(shown);
    };
    ASSERT_TRUE(QTest::qWaitFor(saveShown, 3000));
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 3000));
    EXPECT_TRUE(error->property("text").toString().contains("0.0.0.0/1"));
    EXPECT_EQ(quick->routeCount(), 1);
    shot("exceptions_wide_rule");
    quick->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick->routeCount() == 0; }, 3000));
    EXPECT_TRUE(runSync(SettingsStore::instance().readBypassIpRules()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, RoutingLockWindow, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
