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

// A filled field is read as it takes the focus, with its caret at the end of
// its text: the whole line at the caret, editable or read-only (a generated
// word the user must hear).
TEST_F(ScreenReaderWindow, AFilledFieldsTextIsHeardOnFocus)
{
    find("email")->setProperty("text", QStringLiteral("new.user@example.org"));
    struct Case {
        const char *field;
        QString name;
        QString said;
        QString line;
    };
    for (const Case &c : {Case{"email", "Email", "Email text", "new.user@example.org"},
                          Case{"word", "Word 1", "Word 1 text", "easy"}}) {
        keyFocus(find(c.field));
        ASSERT_TRUE(reader.focusReaches(c.name));
        ASSERT_TRUE(reader.expectSpoken(c.said));
        const QStringList said = reader.spoken();
        const qsizetype at = said.lastIndexOf(c.said);
        EXPECT_EQ(said.value(at + 1), c.line) << c.field << "\n" << reader.spokenLines() << reader.transcript();
        ASSERT_TRUE(reader.forget());
    }
}

// Neither an event nor what is said gives a typed or deleted character of a
// password (its mask may be sent), nor its line read on focus.
TEST_F(ScreenReaderWindow, APasswordFieldGivesNoneOfItsCharacters)
{
    keyFocus(find("password"));
    ASSERT_TRUE(reader.expectSpoken("Password password text"));
    const QString password = QStringLiteral("Zq7");
    ASSERT_TRUE(reader.type(view.get(), password));
    ASSERT_EQ(find("password")->property("text").toString(), password);
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Backspace));
    ASSERT_TRUE(reader.waitFor([](const BusEvent &event) { return event.is("object:text-changed:delete"); },
                               "deleting a character"));
    keyFocus(find("send"));
    ASSERT_TRUE(reader.focusReaches(QStringLiteral("Send code")));
    keyFocus(find("password"));
    ASSERT_TRUE(reader.waitFor(
        [](const BusEvent &event) {
            return event.is("object:state-changed:focused") && event.detail1 && !event.caretLine.isEmpty();
        },
        "focusing the filled password field"));
    ASSERT_TRUE(reader.sync());
    const QString mask = find("password")->property("passwordCharacter").toString();
    const auto focused = reader.eventsOn("object:state-changed:focused", QStringLiteral("Password"));
    ASSERT_FALSE(focused.empty());
    EXPECT_EQ(focused.back().caretLine, mask + mask) << reader.transcript();
    for (const BusEvent &event : reader.events()) {
        if (event.is("object:text-changed:delete"))
            EXPECT_EQ(event.text, mask) << event.describe();
        for (const QChar c : password)
            EXPECT_FALSE(event.text.contains(c) || event.caretLine.contains(c)) << event.describe();
    }
    for (const QChar c : password)
        EXPECT_TRUE(reader.expectNeverSpoken(QString(c)));
}

// Qt 6.4's text fields send no text event of their own (only a value change
// the bridge drops): the control set sends what was typed and deleted.
TEST_F(ScreenReaderWindow, CharactersTypedIntoAndDeletedFromAPlainFieldAreHeard)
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
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Backspace));
    ASSERT_EQ(find("email")->property("text").toString(), QStringLiteral("a"));
    ASSERT_TRUE(reader.waitFor(
        [](const BusEvent &event) { return event.is("object:text-changed:delete") && event.text == "b"; },
        "deleting \"b\""));
    EXPECT_EQ(reader.spoken().mid(reader.spoken().indexOf("Email text") + 1), QStringList({"a", "b", "b"}));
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

// Qt's bridge passes on no expanded or busy change: they reach the bus all
// the same, expanded and collapsed each with its value, so a reader that
// keeps the states its events said hears the one the header is in. On a Qt
// upgrade this is the test to re-run (docs/toolchain-pitfalls.md).
TEST_F(ScreenReaderWindow, ExpandedAndBusyChangesAreHeard)
{
    QQuickItem *details = find("details");
    keyFocus(details);
    ASSERT_TRUE(reader.expectSpoken("Details push button"));
    for (const bool expand : {true, false}) {
        const char *heard = expand ? "expanded" : "collapsed";
        ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
        ASSERT_TRUE(waitUntil([&] { return details->property("accessibleExpanded").toBool() == expand; }, 5000));
        ASSERT_TRUE(reader.waitFor(
            [&](const BusEvent &event) {
                return event.is("object:state-changed:expanded") && event.detail1 == int(expand);
            },
            std::string("expanded ") + (expand ? "on" : "off")));
        ASSERT_TRUE(reader.sync());
        EXPECT_EQ(reader.spoken().last(), QLatin1String(heard)) << reader.spokenLines();
    }
    details->setProperty("busy", true);
    EXPECT_TRUE(reader.expectSpoken("busy"));
    for (const auto &[state, values] : {std::pair{"object:state-changed:expanded", std::vector<int>{1, 0}},
                                        std::pair{"object:state-changed:collapsed", std::vector<int>{0, 1}}}) {
        std::vector<int> sent;
        for (const BusEvent &event : reader.eventsOn(state, QStringLiteral("Details")))
            sent.push_back(event.detail1);
        EXPECT_EQ(sent, values) << state;
    }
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
    // The frames go later still: a notification of theirs would come within this.
    QTest::qWait(300);
    EXPECT_TRUE(reader.expectNeverSpoken("notification"));
}

} // namespace
} // namespace tavin
