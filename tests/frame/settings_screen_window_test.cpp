// The settings screen in a real window under Xvfb, in the four languages and
// its three start-at-login states; screenshots go to build/artifacts/.
#include "billing/devices/devices_panel_state.h"
#include "frame/settings_screen_state.h"
#include "ui/ui_routes.h"
#include "frame/vpn_app_state.h"
#include "settings/appearance_settings.h"
#include "settings/frame_texts.h"
#include "settings/shared_texts.h"
#include "core/screen_services.h"
#include "ui/quick_ui_host.h"

#include "common/accessibility_walk.h"
#include "common/control_checks.h"
#include "common/focus_checks.h"
#include "common/quick_item_checks.h"
#include "common/run_sync.h"
#include "common/shown_texts.h"
#include "common/wait_until.h"
#include "common/quick_window.h"
#include "settings_window_rig.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

namespace tavin {
namespace {

using Look = test::AutostartLook;
using test::lookName;

class SettingsWindow : public ::testing::TestWithParam<std::tuple<const char *, Look>>,
                       protected test::QuickWindow,
                       protected test::SettingsScreenRig {
protected:
    void SetUp() override
    {
        registerFrameRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml")));
        host = qobject_cast<QuickUiHost *>(view->rootObject()->property("host").value<QObject *>());
        ASSERT_NE(host, nullptr);
    }

    void TearDown() override
    {
        AppearanceSettings::instance().publishLocale(std::nullopt);
        // Closed routes are deleted later and their switches may still be
        // sliding: both end before the window goes, or the next test's first
        // animation tick writes to an item already half gone.
        if (host) {
            host->clearToRoot();
            EXPECT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 15000));
            EXPECT_TRUE(test::layoutSettles(view.get()));
        }
        test::drainEvents();
        view.reset();
    }
};

// Switching the language on the shown screen reads as opening it in that language.
TEST_P(SettingsWindow, ALiveLanguageSwitchReadsAsAFreshStart)
{
    const auto [language, look] = GetParam();
    const QString code = QString::fromLatin1(language);
    if (code == "en" || look != Look::settled)
        GTEST_SKIP() << "one run per language";
    shownLook = look;
    const auto textsOfAScreen = [&](bool switchLive) {
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(switchLive ? QStringLiteral("en") : code));
        const RouteHandle route = host->open(ui_routes::settings);
        QQuickItem *screen = host->contentOf(route);
        auto *state = screen ? screen->property("state").value<SettingsScreenState *>() : nullptr;
        EXPECT_NE(state, nullptr);
        if (!state)
            return QStringList();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return state->switchState(settings_switches::autoReconnect)->checked(); }, 3000));
        EXPECT_TRUE(test::layoutSettles(view.get()));
        if (switchLive) {
            // As the language menu does: the screen's choice, then the application's language.
            test::runSync(state->changeLanguageTask(code));
            AppearanceSettings::instance().publishLocale(normalizeAppLanguage(code));
        }
        const QStringList texts = test::settledShownTexts(screen);
        host->close(route);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 2000));
        return texts;
    };
    const QStringList switched = textsOfAScreen(true);
    const QStringList fresh = textsOfAScreen(false);
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_EQ(switched.join(u'\n').toStdString(), fresh.join(u'\n').toStdString());
}

TEST_P(SettingsWindow, ShowsEveryRowInTheLanguageAndState)
{
    const auto [language, look] = GetParam();
    const QString code = QString::fromLatin1(language);
    QQuickItem *screen = nullptr;
    SettingsScreenState *state = openScreen(code, look, &screen);
    ASSERT_NE(state, nullptr);
    // Switches finish their slide.
    ASSERT_TRUE(test::layoutSettles(view.get()));

    const QString name = QStringLiteral("settings_%1_%2").arg(code, QString::fromLatin1(lookName(look)))
        + qEnvironmentVariable("TAVIN_SHOT_SUFFIX");
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    const QImage shot = view->grabWindow();
    ASSERT_TRUE(shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + ".png"));

    test::expectNothingCut(screen, name);
    EXPECT_EQ(state->autostartBusy(), look == Look::busy);
    EXPECT_EQ(state->autostartNeedsRepair(), look == Look::repair);

    // The back button sits at the start of the reading direction.
    auto *back = screen->findChild<QQuickItem *>(QStringLiteral("settingsBackButton"));
    ASSERT_NE(back, nullptr);
    const qreal backX = back->mapToScene(QPointF(back->width() / 2, 0)).x();
    if (code == "ar")
        EXPECT_GT(backX, 430) << name.toStdString();
    else
        EXPECT_LT(backX, 100) << name.toStdString();

    // The switches sit at the end of their rows, the accent on when on.
    // A row of the switches' Repeater: an item child, not a QObject child, of the screen.
    QQuickItem *leak = test::findItem(screen, QStringLiteral("killSwitch"));
    ASSERT_NE(leak, nullptr);
    const qreal leakX = leak->mapToScene(QPointF(leak->width() / 2, 0)).x();
    if (code == "ar")
        EXPECT_LT(leakX, 130) << name.toStdString();
    else
        EXPECT_GT(leakX, 400) << name.toStdString();

    // The language menu lists "System" first, the current language checked,
    // on an opaque box of its own (nothing of the page shows through, no
    // stray shape at the window's corner); Escape closes the menu, not the
    // page, and a choice closes it.
    if (look == Look::settled) {
        auto *dropdown = screen->findChild<QQuickItem *>(QStringLiteral("languageDropdown"));
        ASSERT_NE(dropdown, nullptr);
        QObject *menu = screen->findChild<QObject *>(QStringLiteral("languageMenu"));
        ASSERT_NE(menu, nullptr);
        auto *content = menu->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(content, nullptr);
        auto openMenu = [&] {
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              dropdown->mapToScene(QPointF(dropdown->width() / 2, dropdown->height() / 2)).toPoint());
            return QTest::qWaitFor([&] { return menu->property("opened").toBool() && test::menuRowsLaidOut(content); },
                                   2000);
        };
        ASSERT_TRUE(openMenu());
        ASSERT_TRUE(test::layoutSettles(view.get()));
        const QImage open = view->grabWindow();
        ASSERT_TRUE(open.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + name + "_menu.png"));
        test::expectOpaqueMenu(open, content, name);
        EXPECT_EQ(open.copy(0, 0, 40, 40), shot.copy(0, 0, 40, 40)) << name.toStdString();
        QTest::keyClick(view.get(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 2000));
        EXPECT_EQ(host->routeCount(), 1);

        ASSERT_TRUE(openMenu());
        QQuickItem *current = nullptr;
        for (QQuickItem *entry : content->childItems()) {
            if (entry->property("current").toBool())
                current = entry;
        }
        ASSERT_NE(current, nullptr);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          current->mapToScene(QPointF(current->width() / 2, current->height() / 2)).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 2000));
        EXPECT_EQ(host->routeCount(), 1);
    }

    // The back button closes the page.
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->routeCount() == 0; }, 2000));
}

// Tab walks the screen's controls in order; each shows the focus ring in turn.
TEST_P(SettingsWindow, TabShowsTheFocusRingOnEachControlInTurn)
{
    const auto [language, look] = GetParam();
    if (look != Look::settled)
        GTEST_SKIP() << "one look is enough";
    const QString code = QString::fromLatin1(language);
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(code));
    shownLook = look;
    const RouteHandle route = host->open(ui_routes::settings);
    QQuickItem *screen = host->contentOf(route);
    ASSERT_NE(screen, nullptr);
    auto *state = screen->property("state").value<SettingsScreenState *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->switchState(settings_switches::autoReconnect)->checked(); }, 3000));
    ASSERT_TRUE(test::layoutSettles(view.get()));

    QStringList visited;
    for (int step = 0; step < 12; ++step) {
        QQuickItem *before = view->activeFocusItem();
        QTest::keyClick(view.get(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->activeFocusItem() != before; }, 15000)) << step;
        ASSERT_TRUE(test::layoutSettles(view.get()));
        QQuickItem *focused = view->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        if (visited.contains(focused->objectName()))
            break;
        visited << focused->objectName();
        const QString where = QStringLiteral("settings_tab_%1_%2").arg(code).arg(step);
        const QImage shot = view->grabWindow();
        if (code == QLatin1String("en") || code == QLatin1String("ar"))
            shot.save(QStringLiteral(TAVIN_ARTIFACTS_DIR "/") + where + qEnvironmentVariable("TAVIN_SHOT_SUFFIX")
                      + ".png");
        test::expectFocusRingShown(shot, focused, where);
    }
    // The report buttons are disabled here (no report target), so Tab passes them by.
    QStringList controls{"settingsBackButton", "languageDropdown", "autostartSwitch"};
    for (const SettingsSwitch *row : settings_switches::all)
        controls << QString::fromLatin1(row->name);
    for (const QString &control : controls)
        EXPECT_TRUE(visited.contains(control)) << control.toStdString() << " in " << visited.join(',').toStdString();
}

// An assistive tool reads every control of the screen by a name in the
// language (the back button and the switches too), and the report buttons,
// with no report target here, as disabled.
TEST_P(SettingsWindow, AnAssistiveToolReadsEveryControlByName)
{
    const auto [language, look] = GetParam();
    if (look == Look::repair)
        GTEST_SKIP() << "the settled and busy looks";
    const QString code = QString::fromLatin1(language);
    ASSERT_NE(openScreen(code, look), nullptr);
    ASSERT_TRUE(test::layoutSettles(view.get()));

    const auto nodes = test::accessibleNodes(view.get());
    EXPECT_TRUE(test::accessibleTreeSound(nodes, "settings " + code));
    const test::AccessibleNode *back = test::nodeOf(nodes, "settingsBackButton");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, shared_texts::back.current());
    for (const SettingsSwitch *row : settings_switches::all) {
        const test::AccessibleNode *node = test::nodeOf(nodes, QString::fromLatin1(row->name));
        ASSERT_NE(node, nullptr) << row->name;
        EXPECT_EQ(node->role, QAccessible::CheckBox) << node->describe();
        EXPECT_EQ(node->name, row->title.current()) << row->name;
    }
    EXPECT_TRUE(test::nodeOf(nodes, "autoReconnect")->state.checked);
    EXPECT_EQ(test::nodeOf(nodes, "autostartSwitch") == nullptr, look == Look::busy);
    for (const char *button : {"reportBugButton", "sendReportButton"})
        EXPECT_TRUE(test::reportsDisabled(nodes, QString::fromLatin1(button)));
}

// A snack bar over the screen lies over no control and moves nothing: the
// header (the back button and the title) stays in view above the scrolled
// content, which ends above the bar; scrolled to its end, the last button
// shows whole above the bar.
TEST_P(SettingsWindow, ASnackCoversNoControlAndKeepsTheHeaderInView)
{
    const auto [language, look] = GetParam();
    if (look != Look::settled)
        GTEST_SKIP() << "one look is enough";
    const QString code = QString::fromLatin1(language);
    QQuickItem *screen = nullptr;
    ASSERT_NE(openScreen(code, look, &screen), nullptr);
    ASSERT_TRUE(test::layoutSettles(view.get()));
    host->showSnack(frame_texts::autostartEnableFailed.current(), SnackOptions::seconds(60, true));
    const QRectF barRect = test::shownSnackBar(*host);
    ASSERT_FALSE(barRect.isEmpty());
    auto *scroller = screen->findChild<QQuickItem *>(QStringLiteral("settingsScroller"));
    ASSERT_NE(scroller, nullptr);
    EXPECT_LE(test::sceneRectOf(scroller).bottom(), barRect.top() + 0.5);
    for (const char *name : {"settingsBackButton", "settingsTitle"}) {
        auto *item = screen->findChild<QQuickItem *>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isVisible()) << name;
        EXPECT_GE(test::sceneRectOf(item).top(), 0) << name;
        EXPECT_LE(test::sceneRectOf(item).bottom(), barRect.top()) << name;
    }
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);
    EXPECT_EQ(test::controlsUnderSnack(view.get(), *host), QStringList());
    shot(QStringLiteral("settings_%1_snack").arg(code));

    const double end = scroller->property("contentHeight").toDouble() - scroller->height();
    ASSERT_GT(end, 0);
    scroller->setProperty("contentY", end);
    QQuickItem *last = test::findItem(screen, QStringLiteral("sendReportButton"));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(test::insideViewport(last, scroller));
    EXPECT_LE(test::sceneRectOf(last).bottom(), barRect.top());
    EXPECT_EQ(test::controlsUnderSnack(view.get(), *host), QStringList());
    shot(QStringLiteral("settings_%1_snack_end").arg(code));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsWindow,
                         ::testing::Combine(::testing::Values("en", "ru", "zh", "ar"),
                                            ::testing::Values(Look::settled, Look::busy, Look::repair)));

} // namespace
} // namespace tavin
