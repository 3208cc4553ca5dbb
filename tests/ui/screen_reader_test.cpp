// What a screen reader hears of the control set on the session's
// accessibility bus (common/screen_reader.h): a focused control's name, role
// and state, a notification that shows, nothing of a typed password, the
// typed characters, a chip's new choice, expanded and busy changes, only the
// focused node reporting focused, and a route that opens focusing a named node.
#include "common/focus_checks.h"
#include "common/quick_window.h"
#include "common/screen_reader.h"
#include "common/wait_until.h"
#include "ui/quick_ui_host.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)

namespace tavin {
namespace {

using namespace test;

const QString qmlDir = QStringLiteral(TAVIN_UI_TEST_QML);

class ScreenReaderWindow : public ::testing::Test, protected QuickWindow {
protected:
    void SetUp() override
    {
        registerRoute("readerRoute", QUrl::fromLocalFile(qmlDir + "/ScreenReaderRoute.qml"));
        ASSERT_TRUE(load(qmlDir + "/ScreenReaderWindow.qml"));
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        host = rootObject<QuickUiHost>("host");
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(reader.start());
    }

    void TearDown() override
    {
        if (host)
            host->clearToRoot();
        drainEvents();
    }

    ScreenReader reader;
    QuickUiHost *host = nullptr;
};

TEST_F(ScreenReaderWindow, AFocusedControlIsHeardByItsNameRoleAndState)
{
    keyFocus(find("send"));
    EXPECT_TRUE(reader.expectSpoken("Send code push button"));
    // The window's stack is a bare pane, never a "layered pane" said before the control.
    EXPECT_EQ(reader.spoken().first(), QStringLiteral("Send code push button")) << reader.spokenLines();
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Tab));
    EXPECT_TRUE(reader.expectSpoken("Email text"));
    keyFocus(find("password"));
    EXPECT_TRUE(reader.expectSpoken("Password password text"));
    keyFocus(find("byEmail"));
    EXPECT_TRUE(reader.expectSpoken("Email code radio button selected"));
    keyFocus(find("byPhone"));
    EXPECT_TRUE(reader.expectSpoken("Phone code radio button not selected"));
}

TEST_F(ScreenReaderWindow, ANotificationIsHeardWhenItShows)
{
    keyFocus(find("showNotice"));
    ASSERT_TRUE(reader.expectSpoken("Show notice push button"));
    EXPECT_TRUE(reader.expectNeverSpoken("Code sent to email"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(reader.expectSpoken("notification Code sent to email"));
}

// An Announcer speaks each status once: the first (its line was empty),
// every change after it, and of a burst only the last.
TEST_F(ScreenReaderWindow, AnAnnouncerSpeaksEachNewTextOnce)
{
    const auto shown = [&](const QString &text) {
        int count = 0;
        for (const BusEvent &event : reader.eventsOn("object:state-changed:showing", text))
            count += event.source.role == QLatin1String("notification") && event.detail1 == 1;
        return count;
    };
    for (const QString &status : {QStringLiteral("Waiting for confirmation"), QStringLiteral("Confirmed")}) {
        root()->setProperty("status", status);
        EXPECT_TRUE(reader.expectSpoken("notification " + status));
        ASSERT_TRUE(reader.sync());
        EXPECT_EQ(shown(status), 1) << status.toStdString();
    }
    // A status that passes at once (a request that fails as it starts) is
    // not shown: the reader would read the one after it twice.
    ASSERT_TRUE(reader.forget());
    root()->setProperty("status", QStringLiteral("Preparing"));
    QTest::qWait(20);
    root()->setProperty("status", QStringLiteral("Failed"));
    EXPECT_TRUE(reader.expectSpoken("notification Failed"));
    ASSERT_TRUE(reader.sync());
    EXPECT_EQ(shown(QStringLiteral("Preparing")) + shown(QStringLiteral("Failed")), 1);
}

// Neither an event nor what is said gives a typed character of a password
// (its mask may be sent).
TEST_F(ScreenReaderWindow, APasswordFieldGivesNoneOfItsCharacters)
{
    keyFocus(find("password"));
    ASSERT_TRUE(reader.expectSpoken("Password password text"));
    const QString password = QStringLiteral("Zq7");
    ASSERT_TRUE(reader.type(view.get(), password));
    ASSERT_EQ(find("password")->property("text").toString(), password);
    ASSERT_TRUE(reader.sync());
    for (const BusEvent &event : reader.events())
        for (const QChar c : password)
            EXPECT_FALSE(event.text.contains(c)) << event.describe();
    for (const QChar c : password)
        EXPECT_TRUE(reader.expectNeverSpoken(QString(c)));
}

// Qt 6.4's text fields send no text-inserted event of their own (only a
// value change the bridge drops): the control set sends what was typed.
TEST_F(ScreenReaderWindow, CharactersTypedIntoAPlainFieldAreHeard)
{
    keyFocus(find("email"));
    ASSERT_TRUE(reader.expectSpoken("Email text"));
    ASSERT_TRUE(reader.type(view.get(), QStringLiteral("ab")));
    ASSERT_EQ(find("email")->property("text").toString(), QStringLiteral("ab"));
    ASSERT_TRUE(reader.waitFor(
        [](const BusEvent &event) { return event.is("object:text-changed:insert") && event.text == "b"; },
        "inserting \"b\""));
    QStringList inserted;
    for (const BusEvent &event : reader.eventsOn("object:text-changed:insert", QStringLiteral("Email")))
        inserted << event.text;
    EXPECT_EQ(inserted, QStringList({"a", "b"}));
    EXPECT_EQ(reader.spoken().mid(reader.spoken().indexOf("Email text") + 1), QStringList({"a", "b"}));
}

// Space on the chip not chosen: the chip that gained the choice sends checked
// with the new value, the one that lost it unchecked, and the new state is
// said.
TEST_F(ScreenReaderWindow, AChipsNewChoiceIsHeard)
{
    keyFocus(find("byPhone"));
    ASSERT_TRUE(reader.expectSpoken("Phone code radio button not selected"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    ASSERT_EQ(root()->property("method").toString(), QStringLiteral("phone"));
    // Sent once the choice's bindings have settled, on the next turn of the loop.
    for (const char *chip : {"Phone code", "Email code"}) {
        ASSERT_TRUE(reader.waitFor(
            [&](const BusEvent &event) {
                return event.is("object:state-changed:checked") && event.source.name == QLatin1String(chip);
            },
            std::string("checked on ") + chip));
    }
    ASSERT_TRUE(reader.sync());
    const auto gained = reader.eventsOn("object:state-changed:checked", QStringLiteral("Phone code"));
    ASSERT_EQ(gained.size(), 1u) << reader.transcript();
    EXPECT_EQ(gained[0].detail1, 1);
    const auto lost = reader.eventsOn("object:state-changed:checked", QStringLiteral("Email code"));
    ASSERT_EQ(lost.size(), 1u) << reader.transcript();
    EXPECT_EQ(lost[0].detail1, 0);
    EXPECT_EQ(reader.spoken().last(), QStringLiteral("selected")) << reader.spokenLines();
}

// Qt's bridge passes on no expanded or busy change: they reach the bus all the same.
TEST_F(ScreenReaderWindow, ExpandedAndBusyChangesAreHeard)
{
    QQuickItem *details = find("details");
    keyFocus(details);
    ASSERT_TRUE(reader.expectSpoken("Details push button"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return details->property("accessibleExpanded").toBool(); }, 5000));
    EXPECT_TRUE(reader.expectSpoken("expanded"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(reader.expectSpoken("collapsed"));
    details->setProperty("busy", true);
    EXPECT_TRUE(reader.expectSpoken("busy"));
    std::vector<int> expanded;
    for (const BusEvent &event : reader.eventsOn("object:state-changed:expanded", QStringLiteral("Details")))
        expanded.push_back(event.detail1);
    EXPECT_EQ(expanded, std::vector<int>({1, 0}));
}

// Only the focused control reports focused: no pane around it (Orca would
// say "layered pane"), on the first page and in a route that opens, which
// puts the focus on a named node; the route's making announces nothing.
TEST_F(ScreenReaderWindow, OnlyTheFocusedNodeReportsFocusedAndAnOpenedRouteFocusesANamedOne)
{
    keyFocus(find("send"));
    ASSERT_TRUE(reader.expectSpoken("Send code push button"));
    EXPECT_EQ(reader.focusedNodes(), QStringList({"push button 'Send code'"}));
    ASSERT_TRUE(reader.forget());
    host->open("readerRoute", {}, RouteOptions::fixedSheet(0.4));
    ASSERT_TRUE(reader.waitFor(
        [](const BusEvent &event) {
            return event.is("object:state-changed:focused") && event.detail1 && !event.source.name.isEmpty();
        },
        "focusing a named node"));
    EXPECT_EQ(reader.focusedNodes().size(), 1) << reader.focusedNodes().join('\n').toStdString();
    // Nothing the route holds is a message as it is made (not one hidden, not one still empty) or
    // as it goes (Qt shows a hidden box's items again as it takes them apart).
    EXPECT_TRUE(reader.expectNeverSpoken("notification"));
    host->clearToRoot();
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 3000));
    QTest::qWait(300);
    EXPECT_TRUE(reader.expectNeverSpoken("notification"));
}

} // namespace
} // namespace tavin
