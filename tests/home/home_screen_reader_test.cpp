// What a screen reader hears of the home on the session's accessibility bus
// (common/screen_reader.h), in the four languages: the home's first stop as
// it replaces the sign-in screen, the location picker's and a dialog's name
// as they open, a routing card's state, the connection's state as it
// changes (never the session clock), and a snack bar once, not again from
// the page.
#include "home/connect_errors.h"
#include "home/home_layout_texts.h"
#include "home/home_texts.h"
#include "home/routing/routing_texts.h"
#include "settings/app_localizations.h"
#include "settings/shared_texts.h"

#include "home_window_rig.h"
#include "common/focus_checks.h"
#include "common/run_sync.h"
#include "common/screen_reader.h"
#include "common/wait_until.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)

namespace tavin {
namespace {

using namespace test;
using namespace std::chrono_literals;

class HomeScreenReader : public ::testing::TestWithParam<const char *>, protected HomeWindowRig {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openHome(GetParam(), QStringLiteral(TAVIN_HOME_TEST_QML "/HomeReaderWindow.qml")));
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(reader.start());
    }

    void TearDown() override
    {
        if (host)
            host->clearToRoot();
        drainEvents();
        closeHome();
    }

    // The home over the fakes, its locations and their latencies loaded.
    void showHome()
    {
        makeState(100ms);
        ASSERT_TRUE(waitUntil([&] { return state->locations().value(2).latencyKnown; }, 3000));
        // A new page sends many events, each of which the listener asks about.
        ASSERT_TRUE(reader.sync(20000));
        ASSERT_TRUE(reader.forget());
    }

    // Said within a limit that allows for the listener's backlog: it asks the
    // application about every event, and a new screen or menu sends many.
    ::testing::AssertionResult heard(const QString &text) { return reader.expectSpoken(text, 20000); }

    ::testing::AssertionResult focusReaches(const QString &name) { return reader.focusReaches(name, 20000); }

    // The stand-in sign-in screen with its button focused, then `stages`
    // (HomeReaderWindow.qml) in turn: the home's first stop takes the focus
    // and is heard, and no notification is.
    void signInThen(const QStringList &stages)
    {
        root()->setProperty("stage", "signIn");
        QQuickItem *signIn = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (signIn = find("signInButton")) != nullptr; }, 2000));
        keyFocus(signIn);
        ASSERT_TRUE(heard("Sign in push button"));
        ASSERT_TRUE(reader.forget());
        makeState();
        for (const QString &stage : stages) {
            root()->setProperty("stage", stage);
            ASSERT_TRUE(layoutSettles(view.get())) << stage.toStdString();
        }
        const QString settings = home_layout_texts::settings.in(l());
        EXPECT_TRUE(focusReaches(settings));
        EXPECT_TRUE(heard(settings + " push button"));
        EXPECT_EQ(view->activeFocusItem(), find("homeSettingsButton"));
        EXPECT_TRUE(reader.sync(20000));
        EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("notification")));
    }

    // How often "notification <text>" was said.
    int notificationsOf(const QString &text) const
    {
        return int(reader.spoken().count(QStringLiteral("notification ") + text));
    }

    const AppLocalizations &l() const { return currentAppLocalizations(); }

    ScreenReader reader;
};

// Signed in, the gate's view replaces the sign-in screen (`stages`, one
// after the other): the focus lands on the home's first stop, the Settings
// button, and it is heard; the status line stays quiet as the page appears.
TEST_P(HomeScreenReader, ReachingTheHomeAfterSignInSpeaksItsFirstStop) { signInThen({QStringLiteral("home")}); }

// The gate shows a splash (no control) between the sign-in screen and the
// home: the focus that found nothing to land on as the sign-in screen went
// lands on the home's first stop once the home arrives.
TEST_P(HomeScreenReader, ReachingTheHomeAfterTheHandoffSplashSpeaksItsFirstStop)
{
    signInThen({QStringLiteral("splash"), QStringLiteral("home")});
}

// From the location card, Return opens the picker: its heading is heard as
// the sheet's name; a home dialog is heard by its heading as it opens (its
// `title` is the heading shown).
TEST_P(HomeScreenReader, OpeningThePickerOrADialogSpeaksItsHeading)
{
    ASSERT_NO_FATAL_FAILURE(showHome());
    keyFocus(find("locationCard"));
    ASSERT_TRUE(heard(find("locationCard")->property("text").toString() + " push button"));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Return));
    const QString picker = home_layout_texts::panelTitle.in(l());
    ASSERT_EQ(find("locationPickerTitle")->property("text").toString(), picker);
    EXPECT_TRUE(heard(picker + " dialog"));
    EXPECT_TRUE(focusReaches(picker));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return host->routeCount() == 0; }, 2000));

    ASSERT_TRUE(reader.forget());
    const QString dialog = home_texts::connectionUnstable.in(l());
    host->open(home_routes::unstable,
               {{QStringLiteral("title"), dialog},
                {QStringLiteral("text"), home_texts::connectionDropped.in(l())},
                {QStringLiteral("confirmLabel"), home_texts::ok.in(l())}},
               RouteOptions::dialog());
    EXPECT_TRUE(focusReaches(dialog));
    EXPECT_TRUE(heard(dialog + " dialog"));
    EXPECT_EQ(find("homeDialogTitle")->property("text").toString(), dialog);
}

// A location reads what a sighted user sees of it: the card and each
// picker row are named by the location and described by its mode, chips and
// latency; the labels inside are not read apart as well (a dialog's
// unrelated labels of three words or more are spoken with its name, which
// gave the Arabic picker a stray "Not connectable").
TEST_P(HomeScreenReader, ALocationReadsItsChipsAndLatency)
{
    ASSERT_NO_FATAL_FAILURE(showHome());
    const QString separator = home_layout_texts::partsSeparator.in(l());
    const QString latency = home_layout_texts::latencyOf.in(l());
    const QString fiveG = QStringLiteral("Tavin 5G");
    const QString frankfurt = fiveG + separator + latency.arg(38);
    const struct {
        QString name;
        QString description;
    } rows[] = {
        {home_layout_texts::germany.in(l()), frankfurt},
        {home_layout_texts::unitedKingdom.in(l()), home_layout_texts::modeGaming.in(l()) + separator + latency.arg(72)},
        {home_layout_texts::france.in(l()), home_layout_texts::modeStandard.in(l()) + separator + latency.arg(131)},
        {QStringLiteral("Amsterdam"),
         home_layout_texts::modeStandard.in(l()) + separator + home_layout_texts::notConnectable.in(l())},
    };
    const auto focusedAs = [&](const QString &name) {
        for (const BusEvent &event : reader.events())
            if (event.is("object:state-changed:focused") && event.detail1 && event.source.name == name)
                return event.source;
        return BusNode{};
    };

    keyFocus(find("locationCard"));
    ASSERT_TRUE(focusReaches(rows[0].name));
    EXPECT_EQ(focusedAs(rows[0].name).description, frankfurt);
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Return));
    const QString picker = home_layout_texts::panelTitle.in(l());
    ASSERT_TRUE(focusReaches(picker));

    QQuickItem *list = find("locationPickerList");
    ASSERT_NE(list, nullptr);
    QList<QQuickItem *> shown;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown.clear();
            for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems())
                if (child->property("view").isValid())
                    shown << child;
            return shown.size() == 4;
        },
        2000));
    std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name.toStdString());
        ASSERT_TRUE(reader.forget());
        keyFocus(shown[i]);
        ASSERT_TRUE(focusReaches(rows[i].name));
        const BusNode row = focusedAs(rows[i].name);
        EXPECT_EQ(row.role, QStringLiteral("radio button"));
        EXPECT_EQ(row.description, rows[i].description);
    }

    // Shown on the bus, the chip, the mode and the latency are the rows' descriptions only.
    const QStringList apart = {home_layout_texts::notConnectable.in(l()), home_layout_texts::modeGaming.in(l()), fiveG,
                               QStringLiteral("38 ms")};
    for (const BusNode &node : reader.tree())
        EXPECT_FALSE(node.has("showing") && apart.contains(node.name)) << node.describe();
}

// A routing card's header reads expandable and collapsed, with no
// description repeating it; Space opens it and the header reads expanded.
TEST_P(HomeScreenReader, ARoutingCardsHeaderReadsItsState)
{
    ASSERT_NO_FATAL_FAILURE(showHome());
    QQuickItem *header = findItem(find("exceptionsSection"), QStringLiteral("routingSectionHeader"));
    ASSERT_NE(header, nullptr);
    const QString name = routing_texts::openDirectly.in(l());
    keyFocus(header);
    ASSERT_TRUE(focusReaches(name));
    ASSERT_TRUE(heard(name + " push button"));
    const auto node = [&] {
        for (const BusNode &shown : reader.tree())
            if (shown.role == QLatin1String("push button") && shown.name == name)
                return shown;
        return BusNode{};
    };
    BusNode shown = node();
    EXPECT_TRUE(shown.has("expandable")) << shown.describe();
    EXPECT_TRUE(shown.has("collapsed")) << shown.describe();
    EXPECT_FALSE(shown.has("expanded")) << shown.describe();
    EXPECT_TRUE(shown.description.isEmpty()) << shown.description.toStdString();
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return header->property("accessibleExpanded").toBool(); }, 2000));
    shown = node();
    EXPECT_TRUE(shown.has("expanded")) << shown.describe();
    EXPECT_FALSE(shown.has("collapsed")) << shown.describe();
}

// Space on a routing card's header: its new state is heard, "expanded", then
// "collapsed".
TEST_P(HomeScreenReader, ARoutingCardToggledIsHeardExpandedThenCollapsed)
{
    ASSERT_NO_FATAL_FAILURE(showHome());
    QQuickItem *header = findItem(find("exceptionsSection"), QStringLiteral("routingSectionHeader"));
    ASSERT_NE(header, nullptr);
    const QString name = routing_texts::openDirectly.in(l());
    keyFocus(header);
    ASSERT_TRUE(heard(name + " push button"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(heard(QStringLiteral("expanded")));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(heard(QStringLiteral("collapsed")));
}

// Space on the connect control: "Connecting..." and then "Protected" are
// heard as the status line changes, once each; the session clock ticking on
// is not heard, nor the state when the page comes back from under another
// page, the one it had or one reached meanwhile.
TEST_P(HomeScreenReader, TheConnectionsStateIsHeardAsItChangesNotTheClock)
{
    fakes.engine.connectHold = SharedResult<>::create();
    ASSERT_NO_FATAL_FAILURE(showHome());
    keyFocus(find("connectButton"));
    ASSERT_TRUE(heard(shared_texts::connect.in(l())));
    ASSERT_TRUE(reader.forget());
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(heard(QStringLiteral("notification ") + home_texts::connecting.in(l())));
    fakes.engine.connectHold->complete();
    EXPECT_TRUE(heard(QStringLiteral("notification ") + home_layout_texts::lineProtected.in(l())));
    ASSERT_TRUE(waitUntil([&] { return state->sessionSeconds() >= 3; }, 5000));
    ASSERT_TRUE(reader.sync(20000));
    EXPECT_EQ(notificationsOf(home_texts::connecting.in(l())), 1) << reader.spokenLines();
    EXPECT_EQ(notificationsOf(home_layout_texts::lineProtected.in(l())), 1) << reader.spokenLines();
    const QStringList said = reader.spoken();
    EXPECT_EQ(said.filter(QStringLiteral("notification")).size(), 2) << reader.spokenLines();

    // A page over the home and back: nothing of the page's state is said again.
    registerRoute(QStringLiteral("testCoverPage"),
                  QUrl::fromLocalFile(QStringLiteral(TAVIN_HOME_TEST_QML "/CoverPage.qml")));
    ASSERT_TRUE(reader.forget());
    RouteHandle cover = host->open(QStringLiteral("testCoverPage"));
    // The page shows and the home under it is hidden.
    ASSERT_TRUE(waitUntil([&] {
        const QQuickItem *page = host->contentOf(cover);
        return page && page->isVisible() && !find("homeSettingsButton")->isVisible()
            && !announcementPending(view->contentItem());
    }));
    host->removeRoute(cover);
    // The page shown again sends many events, each of which the listener asks about.
    ASSERT_TRUE(reader.sync(20000));
    EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("notification")));

    // Nor a state reached under the page: the home shows it as it comes back.
    cover = host->open(QStringLiteral("testCoverPage"));
    ASSERT_TRUE(waitUntil([&] { return !find("connectButton")->isVisible(); }, 15000));
    test::runSync(state->disconnect());
    ASSERT_FALSE(state->connected());
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }, 5000));
    ASSERT_TRUE(reader.forget());
    host->removeRoute(cover);
    ASSERT_TRUE(waitUntil([&] { return find("connectButton")->isVisible(); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }, 5000));
    ASSERT_TRUE(reader.sync(20000));
    EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("notification")));
}

// A refused connect: its snack bar is heard once; the same words under the
// panel are not said again, the status line's changes are.
TEST_P(HomeScreenReader, ARefusedConnectsSnackIsHeardOnce)
{
    fakes.engine.connectError = std::make_exception_ptr(StateError(QStringLiteral("Linux VPN helper is missing")));
    fakes.engine.connectHold = SharedResult<>::create();
    ASSERT_NO_FATAL_FAILURE(showHome());
    keyFocus(find("connectButton"));
    ASSERT_TRUE(heard(shared_texts::connect.in(l())));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    // Refused once the screen reader has heard it connecting.
    ASSERT_TRUE(heard(QStringLiteral("notification ") + home_texts::connecting.in(l())));
    fakes.engine.connectHold->complete();
    ASSERT_TRUE(waitUntil([&] { return host->snackVisible(); }, 3000));
    const QString snack = host->snackText();
    EXPECT_EQ(snack, state->statusText());
    EXPECT_TRUE(find("homeStatusMessage")->isVisible());
    EXPECT_TRUE(heard(QStringLiteral("notification ") + snack));
    ASSERT_TRUE(reader.sync(20000));
    EXPECT_EQ(notificationsOf(snack), 1) << reader.spokenLines();
    EXPECT_EQ(notificationsOf(home_layout_texts::lineNotConnected.in(l())), 1) << reader.spokenLines();
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeScreenReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
