// What a screen reader hears of the settings screen on the session's
// accessibility bus (common/screen_reader.h), in the four languages: the
// screen's name as it opens, the language button as "Language" with its
// value, the language menu as a named menu of its items (the current one
// checked), a switch's new state on Space, a snack bar, and the notice that
// start at login needs a repair (once, not again from under a page).
#include "frame/frame_routes.h"
#include "settings/frame_texts.h"

#include "common/focus_checks.h"
#include "common/quick_window.h"
#include "common/screen_reader.h"
#include "common/wait_until.h"
#include "settings_window_rig.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

namespace tavin {
namespace {

using namespace test;

class SettingsScreenReader : public ::testing::TestWithParam<const char *>,
                             protected QuickWindow,
                             protected SettingsScreenRig {
protected:
    void SetUp() override
    {
        registerFrameRoutes();
        ASSERT_TRUE(load(QStringLiteral(TAVIN_FRAME_TEST_QML "/ScreenWindow.qml")));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(reader.start());
    }

    void TearDown() override
    {
        // The routes gone and the listener caught up, so none of its questions
        // is about a window already destroyed.
        if (host) {
            host->clearToRoot();
            EXPECT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 15000));
            EXPECT_TRUE(announcementsSettle(view->contentItem()));
            EXPECT_TRUE(reader.sync());
        }
        drainEvents();
        view.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    // The screen in the test's language, its switches settled, nothing heard yet.
    SettingsScreenState *open(AutostartLook look = AutostartLook::settled)
    {
        SettingsScreenState *state = openScreen(QString::fromLatin1(GetParam()), look);
        // A new screen sends many events, each of which the listener asks about.
        EXPECT_TRUE(reader.sync(20000));
        EXPECT_TRUE(reader.forget());
        return state;
    }

    // Waits for a checked event on `name` with the new value `on`; then what
    // was said last.
    QString saidOnChecked(const QString &name, bool on)
    {
        const auto heard = reader.waitFor(
            [&](const BusEvent &event) {
                return event.is("object:state-changed:checked") && event.source.name == name
                    && event.detail1 == int(on);
            },
            "a checked event");
        EXPECT_TRUE(heard);
        return heard ? reader.spoken().value(reader.spoken().size() - 1) : QString();
    }

    // Said within a limit that allows for the listener's backlog: it asks the
    // application about every event, and a new screen or menu sends many.
    ::testing::AssertionResult heard(const QString &text) { return reader.expectSpoken(text, 20000); }

    ::testing::AssertionResult focusReaches(const QString &name) { return reader.focusReaches(name, 20000); }

    ScreenReader reader;
};

// The route's frame takes the focus, named by the visible heading.
TEST_P(SettingsScreenReader, OpeningTheScreenSpeaksItsName)
{
    AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(GetParam())));
    ASSERT_TRUE(reader.forget());
    QQuickItem *screen = host->contentOf(host->open(ui_routes::settings));
    ASSERT_NE(screen, nullptr);
    const QString title = frame_texts::settingsTitle.current();
    EXPECT_EQ(screen->property("title").toString(), title);
    EXPECT_EQ(find(QStringLiteral("settingsTitle"))->property("text").toString(), title);
    EXPECT_TRUE(focusReaches(title));
    EXPECT_TRUE(heard(title + " form"));
}

// The language button: "Language" and the current choice, as a button that
// opens a menu; Space opens the menu, a popup menu named "Language" whose rows
// are the choices, the current one checked and heard first; Down moves to the
// next row; Escape closes the menu and the button is heard again. (Qt 6.4's
// bridge gives the rows no "checkable" state: only the current one's "checked".)
TEST_P(SettingsScreenReader, TheLanguageButtonAndItsMenuAreHeardByNameAndChoice)
{
    ASSERT_NE(open(), nullptr);
    QQuickItem *dropdown = find(QStringLiteral("languageDropdown"));
    ASSERT_NE(dropdown, nullptr);
    const QString current = dropdown->property("currentName").toString();
    ASSERT_FALSE(current.isEmpty());
    const QString name = frame_texts::languageButtonName.current().arg(current);
    keyFocus(dropdown);
    ASSERT_TRUE(focusReaches(name));
    EXPECT_TRUE(heard(name + " push button"));
    ASSERT_TRUE(reader.forget());

    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    const QString menuName = frame_texts::languageTitle.current();
    EXPECT_TRUE(heard(menuName + " popup menu"));
    EXPECT_TRUE(heard(current + " menu item selected"));

    // The menu's node and its rows, as the bus shows them.
    const std::vector<BusNode> tree = reader.tree();
    const auto menu = std::find_if(tree.begin(), tree.end(), [&](const BusNode &node) {
        return node.role == QLatin1String("popup menu") && node.name == menuName;
    });
    ASSERT_NE(menu, tree.end()) << "no popup menu named " << menuName.toStdString();
    QStringList rows;
    QStringList checked;
    for (auto node = menu + 1; node != tree.end() && node->depth > menu->depth; ++node) {
        if (node->role != QLatin1String("menu item"))
            continue;
        rows << node->name;
        if (node->has("checked"))
            checked << node->name;
    }
    QStringList options;
    for (const QVariant &option : dropdown->property("options").toList())
        options << option.toMap().value("name").toString();
    EXPECT_EQ(rows, options);
    EXPECT_EQ(checked, QStringList{current});

    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Down));
    const QString next = options.value((options.indexOf(current) + 1) % options.size());
    EXPECT_TRUE(heard(next + " menu item not selected"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Escape));
    EXPECT_TRUE(focusReaches(name));
    EXPECT_TRUE(heard(name + " push button"));
    EXPECT_EQ(host->routeCount(), 1);
}

// Space on a switch: its new state is heard, each way; a change that cannot
// be saved: the snack bar that says so is heard. (One screen: each opening
// costs the listener seconds.)
TEST_P(SettingsScreenReader, ASwitchsNewStateAndASnackAreHeard)
{
    stores.keepWrites = true;
    ASSERT_NE(open(), nullptr);
    QQuickItem *toggle = find(QStringLiteral("autoReconnect"));
    ASSERT_NE(toggle, nullptr);
    const QString name = frame_texts::autoReconnectTitle.current();
    keyFocus(toggle);
    ASSERT_TRUE(heard(name + " check box checked"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_EQ(saidOnChecked(name, false), QStringLiteral("not checked")) << reader.spokenLines();
    ASSERT_TRUE(waitUntil([&] { return !stores.autoReconnect; }, 2000));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_EQ(saidOnChecked(name, true), QStringLiteral("checked")) << reader.spokenLines();
    EXPECT_TRUE(waitUntil([&] { return stores.autoReconnect; }, 2000));

    stores.failSwitchWrites = true;
    keyFocus(find(QStringLiteral("killSwitch")));
    ASSERT_TRUE(heard(frame_texts::killSwitchTitle.current()));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 3000));
    EXPECT_TRUE(heard(QStringLiteral("notification ") + host->snackText()));
}

// Start at login unreadable: the row's notice is heard as the screen shows
// it, and not again when the screen shows again from under a page.
TEST_P(SettingsScreenReader, TheRepairNoticeIsHeardAsItShowsOnce)
{
    ASSERT_TRUE(reader.forget());
    ASSERT_NE(openScreen(QString::fromLatin1(GetParam()), AutostartLook::repair), nullptr);
    const QString notice = QStringLiteral("notification ") + frame_texts::autostartNeedsRepair.current();
    EXPECT_TRUE(heard(notice));

    registerRoute(QStringLiteral("testCoverPage"),
                  QUrl::fromLocalFile(QStringLiteral(TAVIN_FRAME_TEST_QML "/CoverPage.qml")));
    QQuickItem *row = find(QStringLiteral("autostartRow"));
    ASSERT_NE(row, nullptr);
    const RouteHandle cover = host->open(QStringLiteral("testCoverPage"));
    ASSERT_TRUE(waitUntil([&] { return !row->isVisible(); }, 2000));
    host->removeRoute(cover);
    ASSERT_TRUE(waitUntil([&] { return row->isVisible(); }, 2000));
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }, 5000));
    // The screen shown again sends many events, each of which the listener asks about.
    ASSERT_TRUE(reader.sync(20000));
    EXPECT_EQ(reader.timesSpoken(notice), 1) << reader.spokenLines();
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsScreenReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
