// The keyboard and accessibility walks over the control set in a real window,
// in English and Arabic: every control is a Tab stop with its ring and acts on
// Space, Enter, Return and the "Press" action as on a click; what a sheet
// covers is not shown and takes no action; and the walks catch the faults
// they are for; the language menu behaves as a menu. Also on the software
// scene graph.
#include "common/keyboard_walk.h"
#include "common/language_window.h"
#include "common/wait_until.h"
#include "ui/quick_ui_host.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

namespace tavin {
namespace {

using namespace test;

const QString qmlDir = QStringLiteral(TAVIN_UI_TEST_QML);

class WalkWindow : public LanguageWindow {
protected:
    void SetUp() override
    {
        registerRoute("walkSheet", QUrl::fromLocalFile(qmlDir + "/WalkSheet.qml"));
        registerRoute("menuPage", QUrl::fromLocalFile(qmlDir + "/MenuRoute.qml"));
        openWindow(qmlDir + "/WalkWindow.qml");
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    QQuickItem *item(const QString &name) const { return find(name); }
    int clicks(const QString &name) const { return view->rootObject()->property("clicks").toMap().value(name).toInt(); }
    QString where(const char *what) const { return QStringLiteral("%1 (%2)").arg(what, language); }
};

TEST_P(WalkWindow, EveryControlIsATabStopWithItsRingAndTheTreeIsSound)
{
    KeyboardWalk walk;
    EXPECT_TRUE(keyboardReachable(view.get(), *host, where("gate"), &walk));
    EXPECT_TRUE(screenTreeSound(view.get(), *host, where("gate")));
    // Two buttons, two chips, the switch, the field and two faces: no label among them.
    EXPECT_EQ(walk.targets.size(), 8u);
    EXPECT_EQ(walk.tabStops.size(), 8u);
    for (QQuickItem *stop : walk.tabStops)
        EXPECT_NE(stop->objectName(), QStringLiteral("title"));
}

TEST_P(WalkWindow, SpaceEnterReturnAndPressActAsAClick)
{
    for (const char *name : {"action", "icon", "chipYear", "switch", "circle", "row"}) {
        const QString control = QString::fromLatin1(name);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Enter, Qt::Key_Return}) {
            const int before = clicks(control);
            EXPECT_TRUE(keyActsAsClick(view.get(), item(control), key, [&] { return clicks(control) == before + 1; }));
        }
        const int before = clicks(control);
        EXPECT_TRUE(pressActionActs(item(control), [&] { return clicks(control) == before + 1; })) << name;
    }
    // A checkable face turns over on each of them.
    QQuickItem *row = item("row");
    const bool checked = row->property("checked").toBool();
    EXPECT_TRUE(keyActsAsClick(view.get(), row, Qt::Key_Space, [&] { return row->property("checked") != checked; }));
    EXPECT_TRUE(pressActionActs(row, [&] { return row->property("checked") == checked; }));
}

TEST_P(WalkWindow, WhatASheetCoversIsNotShownAndTakesNoAction)
{
    const RouteHandle sheet = host->open("walkSheet", {}, RouteOptions::fixedSheet(0.4));
    ASSERT_EQ(host->routeCount(), 1);
    const std::vector<AccessibleNode> nodes = accessibleNodes(view.get());
    EXPECT_TRUE(coveredNotShowing(nodes, *host, where("sheet over the gate")));
    EXPECT_EQ(nodeOf(nodes, "action"), nullptr);
    EXPECT_NE(nodeOf(nodes, "sheetApply"), nullptr);
    // The scroll bar has a name in the language of the interface.
    const AccessibleNode *scrollBar = nodeOf(nodes, "sheetScrollBar");
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_EQ(scrollBar->role, QAccessible::ScrollBar);
    EXPECT_EQ(scrollBar->name,
              language == QLatin1String("ar") ? QStringLiteral("موضع التمرير") : QStringLiteral("Scroll position"));
    EXPECT_TRUE(screenTreeSound(view.get(), *host, where("sheet")));
    EXPECT_TRUE(keyboardReachable(view.get(), *host, where("sheet")));

    // A screen reader's Press on a covered control does nothing.
    QAccessibleInterface *covered = QAccessible::queryAccessibleInterface(item("action"));
    ASSERT_NE(covered, nullptr);
    EXPECT_TRUE(covered->state().invisible);
    if (QAccessibleActionInterface *actions = covered->actionInterface()) {
        EXPECT_TRUE(actions->actionNames().isEmpty());
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    // No click may follow: on a loaded machine one would have come within this.
    QTest::qWait(300);
    EXPECT_EQ(clicks("action"), 0);

    host->close(sheet);
    ASSERT_TRUE(waitUntil([&] { return nodeOf(accessibleNodes(view.get()), "action") != nullptr; }, 2000));
    EXPECT_TRUE(pressActionActs(item("action"), [&] { return clicks("action") == 1; }));
}

TEST_P(WalkWindow, TheWalksCatchTheirFaults)
{
    view->rootObject()->setProperty("faults", true);
    ASSERT_TRUE(layoutSettles(view.get()));
    const auto reach = keyboardReachable(view.get(), *host, where("faults"));
    ASSERT_FALSE(reach);
    const std::string message = reach.message();
    EXPECT_NE(message.find("not reached by Tab: Button 'Unreachable' at gate/unreachable"), std::string::npos)
        << message;
    EXPECT_NE(message.find("no visible focus ring on gate/ringless"), std::string::npos) << message;

    // Faults no control of the set makes any longer, in nodes as a tool would read them.
    const QString press = QAccessibleActionInterface::pressAction();
    const std::vector<AccessibleNode> nodes{
        {QStringLiteral("← Back"), QAccessible::Button, {}, "back", nullptr, {press}},
        {QStringLiteral("رجوع →"), QAccessible::Button, {}, "backAr", nullptr, {press}},
        {QStringLiteral("Close \u2715"), QAccessible::Button, {}, "close", nullptr, {press}},
        {QStringLiteral("\uE5CD"), QAccessible::Button, {}, "symbol", nullptr, {press}},
        {QStringLiteral("Connect"), QAccessible::Button, {}, "connect", nullptr, {press, press}},
        {QStringLiteral("Settings"), QAccessible::Button, {}, "settings", nullptr, {}},
        {QStringLiteral("«Нужно привязать Telegram»"), QAccessible::StaticText, {}, "quoted", nullptr, {}},
    };
    std::vector<AccessibleNode> withLabel = nodes;
    withLabel.back().state.focusable = true;
    const auto sound = accessibleTreeSound(withLabel, "made");
    ASSERT_FALSE(sound);
    const std::string faults = sound.message();
    for (const char *fault :
         {"glyph in name: Button '← Back'", "glyph in name: Button 'رجوع →'", "glyph in name: Button 'Close ✕'",
          "glyph in name: Button '\uE5CD'", "Press offered 2 times: Button 'Connect'", "no Press: Button 'Settings'",
          "focusable label: StaticText '«Нужно привязать Telegram»'"})
        EXPECT_NE(faults.find(fault), std::string::npos) << fault << "\n" << faults;
    // Quotation marks are words' punctuation, not glyphs.
    EXPECT_EQ(faults.find("glyph in name: StaticText"), std::string::npos) << faults;
}

// The language menu over a page: opening from the keyboard focuses the current
// row with its ring; Up and Down move round; Enter picks and the opener has
// the focus back with its ring; Escape closes the menu, not the page.
TEST_P(WalkWindow, TheLanguageMenuIsAMenu)
{
    const RouteHandle page = host->open("menuPage");
    QQuickItem *content = host->contentOf(page);
    QQuickItem *opener = findItem(content, "menuOpener");
    QObject *menu = opener->findChild<QObject *>("menu");
    ASSERT_NE(menu, nullptr);
    auto row = [&](int index) {
        return findItem(menu->property("contentItem").value<QQuickItem *>(),
                        QStringLiteral("languageMenuEntry%1").arg(index));
    };
    auto focused = [&] { return view->activeFocusItem(); };

    keyFocus(opener);
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool() && focused() == row(2); }, 2000));
    EXPECT_TRUE(focusRingShown(row(2)));
    // The rows as a tool reads them: menu items, the current one checked.
    const std::vector<AccessibleNode> nodes = accessibleNodes(view.get());
    for (int index = 0; index < 5; ++index) {
        const AccessibleNode *node = nodeOf(nodes, QStringLiteral("languageMenuEntry%1").arg(index));
        ASSERT_NE(node, nullptr) << index;
        EXPECT_EQ(node->role, QAccessible::MenuItem) << node->describe();
        EXPECT_TRUE(node->state.checkable) << node->describe();
        EXPECT_EQ(bool(node->state.checked), index == 2) << node->describe();
    }
    EXPECT_EQ(nodeOf(nodes, "languageMenuEntry1")->name, QStringLiteral("English"));
    shot(QStringLiteral("language_menu_open_") + language);

    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(focused(), row(3));
    EXPECT_TRUE(focusRingShown(row(3)));
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(focused(), row(0)) << "Down from the last row comes round to the first";
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(focused(), row(4));
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(focused(), row(0));
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 2000));
    EXPECT_EQ(content->property("chosen").toString(), QStringLiteral("en"));
    EXPECT_EQ(focused(), opener);
    EXPECT_TRUE(focusRingShown(opener));

    // Escape: the menu closes, the page stays, the opener has the focus and its ring.
    QTest::keyClick(view.get(), Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool() && focused() == row(1); }, 2000));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }, 2000));
    EXPECT_TRUE(waitUntil([&] { return focused() == opener; }, 15000));
    EXPECT_EQ(host->routeCount(), 1);
    EXPECT_TRUE(focusRingShown(opener));
    EXPECT_EQ(content->property("chosen").toString(), QStringLiteral("en"));
}

INSTANTIATE_TEST_SUITE_P(Languages, WalkWindow, ::testing::Values("en", "ar"));

} // namespace
} // namespace tavin
