/*
 * Runs the home page's state object against scripted fakes and compares what it shows, opens and
 * asks of its services with what each scenario expects. A test first arranges the fakes (lists,
 * errors, holds), then builds the page, because construction already loads the locations and
 * probes the selected one. Coroutine methods are driven to their end with runSync, or kept
 * suspended on a SharedResult until the test completes it. A waitUntil whose condition is
 * constantly false is a fixed pause that lets late events arrive. Two tests near the end cover
 * MainPageState, which feeds the home page billing and traffic data.
 */
#include "home/home_page_state.h"
#include "home/home_routes.h"
#include "ui/ui_routes.h"
#include "home/connect_errors.h"
#include "home/main_page_state.h"

#include "connection/catalog/route_connection_config.h"
#include "connection/health/reconnect_timer.h"
#include "connection/health/traffic_statistics_service.h"
#include "core/app_exception.h"
#include "core/async.h"
#include "settings/appearance_settings.h"
#include "settings/backend_error_texts.h"
#include "settings/shared_texts.h"

#include "home_fakes.h"
#include "common/fake_version_policy.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// HomeFakes is a base class, so test bodies reach engine, routes, servers, session and the other
// fakes by name. They live as long as the fixture and so outlast a page held in a test's local
// variable.
class HomePageStateTest : public ::testing::Test, public HomeFakes {
public:
    // Builds a page from the fakes as they stand at this moment and returns once the first
    // location load has ended, so a connect right after it has a list to choose from. It may be
    // called repeatedly in one test. A load that does not end records a failure but still returns
    // the page.
    std::unique_ptr<HomePageState> make()
    {
        HomeServices services = HomeFakes::services(&ui);
        // The policy is registered globally, not passed with the services, so the fixture's
        // destructor has to take it back before the policy member is destroyed.
        setClientVersionPolicy(&policy);
        // The counter rises before the wait, so a sheet that is still open already counts. The
        // local copy of the pointer keeps the awaited result alive even if plansHold is replaced
        // meanwhile.
        services.seams.billing.openPlansSheet = [this]() -> QCoro::Task<> {
            ++plansOpened;
            if (auto hold = plansHold)
                co_await hold->wait();
        };
        // These limits are short enough for a held configuration or engine start to time out
        // within a test. The two minimum phases differ, 60 and 120 ms, so each elapsed-time check
        // refers to its own setting.
        services.timings.routeConfigLimit = 300ms;
        services.timings.engineConnectLimit = 300ms;
        services.timings.minimumConnecting = 60ms;
        services.timings.minimumDisconnecting = 120ms;
        // Copied when the page is built, so a test that wants a faster clock must set sessionTick
        // before make().
        services.timings.sessionTick = sessionTick;
        // Reconnect delays a hundred times shorter.
        services.reconnectTimers = [this](std::chrono::milliseconds d, std::function<void()> cb) {
            // The delay is recorded as requested and then divided for the real timer: a 2000 ms
            // request is stored as 2000 ms and fires after 20 ms.
            delays.push_back(d);
            return ReconnectTimer::schedule(d / 100, std::move(cb));
        };
        auto state = std::make_unique<HomePageState>(std::move(services));
        HomePageState *raw = state.get();
        EXPECT_TRUE(test::waitUntil([raw] { return !raw->locationsLoading(); }));
        return state;
    }

    // Without this the global policy pointer would still refer to a member of a fixture that no
    // longer exists.
    ~HomePageStateTest() override { setClientVersionPolicy(nullptr); }

    FakeVersionPolicy policy;
    test::ScriptedUiHost ui;
    int plansOpened = 0;
    // Keeps the plans sheet open until completed.
    std::shared_ptr<SharedResult<>> plansHold;
    // Reconnect delays as the page asked for them, in order and before the division by a hundred.
    std::vector<std::chrono::milliseconds> delays;
    std::chrono::milliseconds sessionTick = 1000ms;
};

TEST_F(HomePageStateTest, ConnectGoesThroughEveryStepAndKeepsTheMinimumPhase)
{
    auto state = make();
    QStringList statuses;
    // Collects the text at each change signal, so the later comparison checks both the order of
    // the phases and that no extra one appeared in between.
    QObject::connect(state.get(), &HomePageState::statusTextChanged, [&] { statuses << state->statusText(); });
    QElapsedTimer tap;
    tap.start();
    test::runSync(state->connect());
    // The fake engine has nothing to wait for here, so the elapsed time comes from the 60 ms
    // minimum of the connecting phase.
    EXPECT_GE(tap.elapsed(), 60);
    EXPECT_TRUE(state->connected());
    EXPECT_FALSE(state->connecting());
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Connected")}));
    ASSERT_EQ(engine.configs.size(), 1u);
    EXPECT_EQ(engine.configs[0]["code"], "de");
    // A connect started by the user may ask for permission; the flag reaches the engine as true.
    // Silent attempts pass false.
    EXPECT_EQ(engine.promptAllowed, std::vector<bool>{true});
    // The health monitor watches the endpoint from the route configuration, while the traffic
    // sampler is given the tunnel's interface name.
    EXPECT_EQ(monitors.healthTarget, QStringLiteral("10.0.0.1:443"));
    EXPECT_EQ(monitors.trafficName, QStringLiteral("tavin0"));
    // A successful connect stores the location it used, once, with its id as text and the label
    // shown for it.
    ASSERT_EQ(settings.saved.size(), 1u);
    EXPECT_EQ(settings.saved[0].id, QStringLiteral("1"));
    EXPECT_EQ(settings.saved[0].displayLabel, QStringLiteral("Loc 1"));
    EXPECT_TRUE(ui.snacks.empty());

    // The engine's late "up" changes nothing visible; a disconnect shows its
    // phase for the minimum.
    test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(statuses.size(), 2);
    QElapsedTimer stop;
    stop.start();
    statuses.clear();
    test::runSync(state->disconnect());
    EXPECT_GE(stop.elapsed(), 120);
    // The engine's early "down" does not cut the phase short.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Disconnecting..."), QStringLiteral("Disconnected")}));
    EXPECT_TRUE(state->userStopped());
    // The recorded flag tells a stop by the user (true) from one the page makes on its own
    // (false).
    EXPECT_EQ(engine.stops, std::vector<bool>{true});

    // A second connect to the same location asks the backend nothing.
    test::runSync(state->connect());
    EXPECT_TRUE(state->connected());
    // The count is one for the whole test: the latency probe after loading and both connects share
    // a single cached configuration. The engine still receives it anew on each connect, hence two
    // entries in configs.
    EXPECT_EQ(routes.calls, 1);
    EXPECT_EQ(engine.configs.size(), 2u);
}

// Off screen (hidden, minimised, under a page) the session clock and the
// speed meter have nothing to show: no timer runs and the traffic sampler
// pauses; back on screen the clock counts on from where it was.
TEST_F(HomePageStateTest, TheSessionClockAndSamplerRunOnlyWhileTheScreenIsShown)
{
    // With a 10 ms tick the counter reaches two "seconds" after about 20 ms of real time.
    sessionTick = 10ms;
    auto state = make();
    test::runSync(state->connect());
    ASSERT_TRUE(test::waitUntil([&] { return state->sessionSeconds() >= 2; }));
    EXPECT_EQ(monitors.trafficName, QStringLiteral("tavin0"));
    state->setShown(false);
    EXPECT_FALSE(state->sessionTimerTicking());
    EXPECT_TRUE(monitors.trafficName.isEmpty());
    // The health monitor is no clock of the screen: it keeps watching the tunnel.
    EXPECT_FALSE(monitors.healthTarget.isEmpty());
    // Read after hiding, when the timer has stopped, so the value cannot move before the screen is
    // shown again.
    const int seconds = state->sessionSeconds();
    state->setShown(true);
    EXPECT_TRUE(state->sessionTimerTicking());
    EXPECT_EQ(monitors.trafficName, QStringLiteral("tavin0"));
    ASSERT_TRUE(test::waitUntil([&] { return state->sessionSeconds() > seconds; }));

    // A connect while off screen starts counting once shown.
    test::runSync(state->disconnect());
    // Hiding the screen keeps the count, but a disconnect sets it back to zero.
    EXPECT_EQ(state->sessionSeconds(), 0);
    state->setShown(false);
    test::runSync(state->connect());
    EXPECT_FALSE(state->sessionTimerTicking());
    EXPECT_TRUE(monitors.trafficName.isEmpty());
    state->setShown(true);
    EXPECT_TRUE(state->sessionTimerTicking());
    EXPECT_EQ(monitors.trafficName, QStringLiteral("tavin0"));
    // Disconnected, showing the screen again starts nothing.
    test::runSync(state->disconnect());
    state->setShown(false);
    state->setShown(true);
    EXPECT_FALSE(state->sessionTimerTicking());
    EXPECT_TRUE(monitors.trafficName.isEmpty());
    EXPECT_EQ(state->sessionSeconds(), 0);
}

TEST_F(HomePageStateTest, EachFailedCheckEndsWithItsMessage)
{
    const QString unavailable = QStringLiteral("Network is unavailable. Check your connection and try again.");
    // One failing scenario. An empty status means the attempt ended before any status text was
    // set, as with the checks made ahead of "Connecting...". The field engineConnects tells
    // whether the failure came before the engine was started (0) or from the start itself (1).
    struct Case {
        const char *name;
        std::function<void(HomePageStateTest &)> arrange;
        QString status;
        QStringList snacks;
        QStringList routes;
        int engineConnects;
        int plans;
    };
    const std::vector<Case> cases = {
        {"version gate",
         [](HomePageStateTest &t) { t.policy.allowed = false; },
         QString(),
         {QStringLiteral("This version is no longer supported. Update Tavin VPN "
                         "to continue.")},
         {},
         0,
         0},
        {"version gate with the policy's message",
         [](HomePageStateTest &t) {
             // A refusal without a message of its own shows the default text; this case checks
             // that a message from the policy replaces it.
             t.policy.allowed = false;
             t.policy.message = QStringLiteral("Update to 2.0");
         },
         QString(),
         {QStringLiteral("Update to 2.0")},
         {},
         0,
         0},
        {"signed out",
         [](HomePageStateTest &t) {
             // The status is still unknown at the tap, so the connect has to refresh the session
             // and act on the refreshed value. Being signed out ends the attempt without a snack
             // or an opened screen.
             t.session.current = AuthGateStatus::loading;
             t.session.afterRefresh = AuthGateStatus::unauthenticated;
         },
         QString(),
         {},
         {},
         0,
         0},
        {"no subscription",
         [](HomePageStateTest &t) {
             // Goes through the same refresh as the signed-out case, but the result opens the
             // plans sheet once and again shows no snack.
             t.session.current = AuthGateStatus::loading;
             t.session.afterRefresh = AuthGateStatus::noSubscription;
         },
         QString(),
         {},
         {},
         0,
         1},
        {"no location",
         [](HomePageStateTest &t) { t.servers.lists = {{}}; },
         QString(),
         {QStringLiteral("Locations are loading.")},
         {},
         0,
         0},
        {"not connectable",
         [](HomePageStateTest &t) { t.servers.lists = {{entry(1, false)}}; },
         QString(),
         {QStringLiteral("Tavin 5G traffic ended. Buy a package or enable auto top-up.")},
         {ui_routes::account},
         0,
         0},
        {"conflict",
         [](HomePageStateTest &t) {
             // A conflicting VPN is answered with its own screen instead of a snack, and the
             // engine is not started.
             t.engine.conflictError = std::make_exception_ptr(AppException(QStringLiteral("WireGuard wg0 is up")));
         },
         QString(),
         {},
         {home_routes::conflict},
         0,
         0},
        {"permission refused",
         [](HomePageStateTest &t) {
             // The reason goes into the snack, while the status line falls back to the plain
             // connection state.
             t.engine.permission = {false, QStringLiteral("Permission denied")};
         },
         QStringLiteral("Disconnected"),
         {QStringLiteral("Permission denied")},
         {},
         0,
         0},
        {"configuration limit",
         [](HomePageStateTest &t) { t.routes.hold = SharedResult<>::create(); },
         unavailable,
         {unavailable},
         {},
         0,
         0},
        {"engine limit",
         [](HomePageStateTest &t) { t.engine.connectHold = SharedResult<>::create(); },
         unavailable,
         {unavailable},
         {},
         1,
         0},
        {"subscription",
         [](HomePageStateTest &t) {
             // This exception carries no code, so the missing subscription is recognised from its
             // text. It leads to the plans sheet and not to a failure snack.
             t.engine.connectError =
                 std::make_exception_ptr(AppException(QStringLiteral("Active subscription required")));
         },
         QStringLiteral("Disconnected"),
         {},
         {},
         1,
         1},
        {"helper text",
         [](HomePageStateTest &t) {
             // The text of this StateError reaches the user unchanged, both as the status line and
             // as the snack.
             t.engine.connectError = std::make_exception_ptr(StateError(QStringLiteral("Linux VPN helper is missing")));
         },
         QStringLiteral("Linux VPN helper is missing"),
         {QStringLiteral("Linux VPN helper is missing")},
         {},
         1,
         0},
    };
    // All cases share one fixture, so the fakes are put back to a state in which a connect would
    // succeed. A value left from the previous case could otherwise end the next one at the wrong
    // check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine.configs.clear();
        engine.stops.clear();
        engine.isRunning = false;
        engine.conflictError = engine.permissionError = engine.connectError = nullptr;
        engine.connectHold = nullptr;
        engine.permission = {true, {}};
        routes.hold = nullptr;
        routes.calls = 0;
        servers.lists = {{entry(1)}};
        session.reset();
        policy.allowed = true;
        policy.message.clear();
        plansOpened = 0;
        ui.snacks.clear();
        ui.opened.clear();
        // Must run after the reset, which would undo it, and before make(), which already loads
        // the list and requests a configuration.
        c.arrange(*this);
        auto state = make();
        test::runSync(state->connect());
        EXPECT_EQ(state->statusText(), c.status);
        // What a snack bar says, or only the connection's state, is no notice of its own.
        if (!ui.snacks.empty() || c.status == QLatin1String("Disconnected"))
            EXPECT_EQ(state->statusNotice(), QString());
        EXPECT_FALSE(state->connected());
        EXPECT_FALSE(state->connecting());
        EXPECT_EQ(ui.snackTexts(), c.snacks);
        EXPECT_EQ(ui.openedNames(), c.routes);
        EXPECT_EQ(int(engine.configs.size()), c.engineConnects);
        EXPECT_EQ(plansOpened, c.plans);
        // The account screen has to open at its top-up part, which the route name alone does not
        // show.
        if (QString(c.name) == QLatin1String("not connectable")) {
            EXPECT_EQ(ui.opened[0].properties.value(QStringLiteral("openTopUp")), QVariant(true));
        }
        if (QString(c.name) == QLatin1String("engine limit")) {
            // The engine is told to stop, not as a user stop.
            EXPECT_EQ(engine.stops, std::vector<bool>{false});
            // A late start reaching the engine after the limit never shows
            // "Connected".
            engine.connectHold->complete();
            test::waitUntil([&] { return false; }, 50);
            EXPECT_NE(state->statusText(), QStringLiteral("Connected"));
        }
        if (engine.connectHold && !engine.connectHold->isCompleted())
            engine.connectHold->complete();
        // The connect gave up at its limit, but the request behind it is still pending. It is
        // released here so that its result can arrive late.
        if (routes.hold && !routes.hold->isCompleted()) {
            routes.hold->complete();
            // The late configuration still fills the cache.
            test::waitUntil([&] { return false; }, 20);
            // The late answer serves this lookup without a new request: the probe, the timed-out
            // connect and this call together leave the count at one.
            test::runSync(state->routeConnectionConfigFor(entry(1)));
            EXPECT_EQ(routes.calls, 1);
        }
    }
}

// The backend's refusal carries the error table's text in the language of the
// moment; a missing subscription opens the plans, with no failure snack, in every language.
TEST_F(HomePageStateTest, ASubscriptionRefusalOpensThePlansInEveryLanguage)
{
    // One kind of refusal, repeated in each language. With carriesCode false the exception holds
    // an empty code, so the page has the localized text alone to recognise it by.
    struct Case {
        const char *name;
        const char *code; // the refusal's code
        bool carriesCode; // false: an older failure with the text only
        bool plans;
    };
    const Case cases[] = {
        {"subscription_required", "subscription_required", true, true},
        {"text only", "subscription_required", false, true},
        {"another refusal", "xray_server_not_found", true, false},
    };
    for (const char *language : {"en", "ru", "zh", "ar"}) {
        // Changes the setting shared by the whole process; the table lookup and the page's own
        // texts below then use the same language.
        runSync(AppearanceSettings::instance().setLocale(QString::fromLatin1(language)));
        const AppLocalizations &l = currentAppLocalizations();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            // Takes the text from the error table itself, so a refusal without a code arrives
            // worded in the current language.
            const QString text = localizeConnectionPrepErrorCode(l, QString::fromLatin1(c.code)).value();
            // Set before make(), because the probe of the selected location asks for the same
            // configuration as the connect does.
            routes.error = std::make_exception_ptr(
                RouteConfigException(text, c.carriesCode ? QString::fromLatin1(c.code) : QString()));
            routes.calls = 0;
            plansOpened = 0;
            ui.snacks.clear();
            auto state = make();
            test::runSync(state->connect());
            EXPECT_EQ(plansOpened, c.plans ? 1 : 0);
            if (c.plans) {
                EXPECT_TRUE(ui.snacks.empty()) << ui.snackTexts().join(u'|').toStdString();
                EXPECT_EQ(state->statusText(), shared_texts::disconnected.in(l));
            } else {
                // A refusal of another kind is shown once, as a snack with the text that
                // connectErrorText gives for this error.
                EXPECT_EQ(ui.snackTexts(), QStringList{connectErrorText(routes.error, l)});
            }
        }
    }
    routes.error = nullptr;
    // The loop ends in Arabic. Without clearing the locale, later tests in the same process would
    // compare their English texts with Arabic ones.
    runSync(AppearanceSettings::instance().setLocale(std::nullopt));
}

TEST_F(HomePageStateTest, SilentAttemptsShowNoPromptAndHandFailuresToTheScheduler)
{
    settings.autoOn = true;
    engine.conflictError = std::make_exception_ptr(AppException(QStringLiteral("openvpn tun1 active")));
    auto state = make();
    // The argument true marks a silent attempt. The conflict that opens a screen after a tap is
    // here counted as a failed attempt and starts the reconnect countdown.
    test::runSync(state->connect(true));
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_EQ(state->autoReconnect().attempts(), 1);
    EXPECT_EQ(state->statusText(), QStringLiteral("Restoring VPN in 2 sec."));
    // No snack says it: the screen's own notice.
    EXPECT_EQ(state->statusNotice(), state->statusText());
    // The pending timer would fire after 20 ms of real time and start an attempt of its own in the
    // middle of the next part.
    state->autoReconnect().cancel();

    engine.conflictError = nullptr;
    engine.permission = {false, QStringLiteral("Permission denied")};
    test::runSync(state->connect(true));
    EXPECT_EQ(engine.promptAllowed.back(), false);
    // Unlike the conflict, a refused permission starts no countdown: the status returns to
    // "Disconnected" and the refusal text is not shown.
    EXPECT_EQ(state->statusText(), QStringLiteral("Disconnected"));
    EXPECT_TRUE(ui.snacks.empty());
}

TEST_F(HomePageStateTest, ADropReconnectsSilentlyAndAUserStopSchedulesNothing)
{
    settings.autoOn = true;
    auto state = make();
    test::runSync(state->connect());
    ASSERT_TRUE(state->connected());
    // Lets the engine's late "up" event arrive first, so that the drop below is seen by a settled
    // connection.
    test::waitUntil([] { return false; }, 20);

    engine.drop();
    // The text shows the unscaled delay, 2000 ms as 2 seconds, although the reconnect follows
    // after 20 ms.
    ASSERT_TRUE(
        test::waitUntil([&] { return state->statusText() == QStringLiteral("Restoring VPN in 2 sec."); }, 1000));
    ASSERT_TRUE(test::waitUntil([&] { return state->connected(); }, 2000));
    EXPECT_EQ(state->statusText(), QStringLiteral("Connected"));
    EXPECT_EQ(engine.configs.size(), 2u);
    // One entry means the first retry succeeded. That success also sets the attempt counter back
    // to zero, so a later drop would begin again with the shortest delay.
    EXPECT_EQ(delays, std::vector<std::chrono::milliseconds>{2000ms});
    EXPECT_EQ(state->autoReconnect().attempts(), 0);
    EXPECT_TRUE(ui.snacks.empty());

    test::runSync(state->disconnect());
    // Five times the scaled first delay, long enough for a reconnect scheduled by the stop to show
    // itself.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(delays.size(), 1u);
    EXPECT_FALSE(state->autoReconnect().hasPendingTimer());
    EXPECT_EQ(state->statusText(), QStringLiteral("Disconnected"));
}

TEST_F(HomePageStateTest, ConnectOvertakenOrInterruptedNeverShowsConnected)
{
    auto state = make();
    // The tray or a sign-out overtook the start: the engine completes, nothing
    // runs.
    engine.overtake = true;
    test::runSync(state->connect());
    EXPECT_EQ(state->statusText(), QStringLiteral("Disconnected"));
    // An overtaken start must not leave the health monitor running for a tunnel that this attempt
    // does not own.
    EXPECT_TRUE(monitors.healthTarget.isEmpty());
    EXPECT_TRUE(ui.snacks.empty());

    // A disconnect asked while the connect runs does nothing.
    engine.overtake = false;
    engine.connectHold = SharedResult<>::create();
    auto connecting = state->connect();
    // The overtaken attempt already handed the engine one configuration, so the second entry shows
    // that this start has reached the held point.
    ASSERT_TRUE(test::waitUntil([&] { return engine.configs.size() == 2; }, 1000));
    EXPECT_TRUE(state->connecting());
    test::runSync(state->disconnect());
    // The disconnect returned without passing anything to the engine, which is why the connect can
    // still end connected once its hold is released.
    EXPECT_TRUE(engine.stops.empty());
    engine.connectHold->complete();
    test::runSync(std::move(connecting));
    EXPECT_TRUE(state->connected());
}

TEST_F(HomePageStateTest, DoubleTapDuringAHeldSessionCheckConnectsOnce)
{
    session.current = AuthGateStatus::loading;
    // Keeps the first connect suspended at the session check, before the engine is involved.
    session.hold = SharedResult<>::create();
    auto state = make();
    // A QCoro task runs at once up to its first suspension, so the first call already marks the
    // attempt as running when the next two are made.
    auto first = state->connect();
    auto second = state->connect();
    auto silent = state->connect(true);
    // Both extra calls finish while the hold is still closed. They return immediately and do not
    // queue behind the first one.
    test::runSync(std::move(second));
    test::runSync(std::move(silent));
    EXPECT_EQ(session.fullChecks, 1);
    session.hold->complete();
    test::runSync(std::move(first));
    EXPECT_TRUE(state->connected());
    EXPECT_EQ(engine.configs.size(), 1u);
}

TEST_F(HomePageStateTest, DestroyedDuringEachWaitEndsQuietly)
{
    // Held at the session check, the configuration and the engine start.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        session.reset();
        routes.hold = engine.connectHold = nullptr;
        auto hold = SharedResult<>::create();
        if (step == 0) {
            session.current = AuthGateStatus::loading;
            session.hold = hold;
        } else if (step == 1) {
            routes.hold = hold;
        } else {
            engine.connectHold = hold;
        }
        ui.snacks.clear();
        auto state = make();
        auto running = state->connect();
        // Gives the connect time to reach the wait chosen for this step before the page goes away.
        test::waitUntil([] { return false; }, 20);
        // The coroutine is suspended and outlives the page. When the hold completes it resumes
        // with its page gone, and has to notice that before touching any member.
        state.reset();
        hold->complete();
        test::runSync(std::move(running));
        // Timers or callbacks left from the destroyed page would fire within this pause and show
        // up as a snack or a started monitor.
        test::waitUntil([] { return false; }, 100);
        EXPECT_TRUE(ui.snacks.empty());
        EXPECT_TRUE(monitors.healthTarget.isEmpty());
    }
}

TEST_F(HomePageStateTest, SignOutStopsTheEngineAndEmptiesTheCache)
{
    auto state = make();
    test::runSync(state->connect());
    // The signal carries no value, so the new status has to be in place before it is emitted.
    session.current = AuthGateStatus::unauthenticated;
    emit session.statusChanged();
    // Set inside the signal handler itself. The engine stop runs asynchronously, hence the wait
    // for the status on the next line.
    EXPECT_TRUE(state->userStopped());
    ASSERT_TRUE(test::waitUntil([&] { return state->statusText() == QStringLiteral("Disconnected"); }, 1000));
    EXPECT_EQ(engine.stops, std::vector<bool>{true});
    session.current = AuthGateStatus::authorized;
    test::runSync(state->connect());
    // One request before the sign-out and one after it. With the cache kept, the second connect
    // would have left the count at one.
    EXPECT_EQ(routes.calls, 2);
}

// The backend is asked for the label, else the name the screen shows in the
// language of the moment (the table's countries are translated, others as sent).
TEST_F(HomePageStateTest, TheRouteRequestNamesTheLocationAsTheScreenDoes)
{
    struct Case {
        const char *language;
        const char *code;
        const char *name;
        const char *label;
        const char *asked;
    };
    // The lower-case "de" and the padded " gb " still find their translations, so the code is
    // trimmed and matched without regard to case. "NL" has no entry and sends the name as it came.
    // In the last row the label wins over the translation that "DE" would have given.
    const std::vector<Case> cases = {
        {"ru", "de", "Germany", "", "Германия"},
        {"zh", " gb ", "United Kingdom", "", "英国"},
        {"ar", "FR", "France", "", "فرنسا"},
        {"ru", "NL", "Netherlands", "", "Netherlands"},
        {"ru", "DE", "Germany", "Frankfurt 2", "Frankfurt 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.code);
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(QString::fromLatin1(c.language)));
        ServerEntry e = entry(1);
        e.code = QString::fromUtf8(c.code);
        e.name = QString::fromUtf8(c.name);
        e.displayLabel = QString::fromUtf8(c.label);
        servers.lists = {{e}};
        routes.displayNames.clear();
        auto state = make();
        // No connect is needed: the latency probe of the selected location requests the
        // configuration, and with it the name, soon after the load.
        ASSERT_TRUE(test::waitUntil([&] { return !routes.displayNames.isEmpty(); }));
        EXPECT_EQ(routes.displayNames.value(0), QString::fromUtf8(c.asked));
    }
    AppearanceSettings::instance().publishLocale(std::nullopt);
}

TEST_F(HomePageStateTest, RepeatFiltersFollowTheWallClock)
{
    auto state = make();
    state->showSnack(QStringLiteral("A"));
    // Counting from the first snack: A at 0 s is shown, A at 19 s is dropped, and B at 19 s passes
    // because the text differs. B at 39 s comes exactly 20 s after the previous B and is shown
    // again, so a gap of 20 s is already outside the filter.
    clock.ms += 19'000;
    state->showSnack(QStringLiteral("A"));
    state->showSnack(QStringLiteral("B"));
    clock.ms += 20'000;
    state->showSnack(QStringLiteral("B"));
    EXPECT_EQ(ui.snackTexts(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")}));

    // Two crashes 5 s apart: one red notice; a third after 20 s shows it again.
    ui.snacks.clear();
    const QString notice = QStringLiteral("VPN connection stopped unexpectedly. Restoring internet access...");
    emit engine.coreCrashed();
    clock.ms += 5'000;
    emit engine.coreCrashed();
    EXPECT_EQ(ui.snackTexts(), QStringList{notice});
    EXPECT_TRUE(ui.snacks[0].options.error);
    EXPECT_EQ(ui.snacks[0].options.duration, 6000ms);
    clock.ms += 20'000;
    // Now 25 s after the notice that was shown and 20 s after the one that was dropped.
    emit engine.coreCrashed();
    EXPECT_EQ(ui.snacks.size(), 2u);
}

TEST_F(HomePageStateTest, UnstableDialogAtMostEveryTenMinutes)
{
    auto state = make();
    test::runSync(state->connect());
    // The monitor's callbacks are handed over when the connection starts, so they can be called
    // from here on.
    ASSERT_TRUE(monitors.onUnstable);
    // Changes just the page's flag; the banner and the dialog come from the separate onUnstable
    // callback.
    monitors.onChanged(true);
    EXPECT_TRUE(state->connectionUnstable());
    monitors.onUnstable();
    ASSERT_TRUE(test::waitUntil([&] { return ui.openedNames().size() == 1; }, 1000));
    EXPECT_EQ(ui.openedNames(), QStringList{home_routes::unstable});
    clock.ms += 5 * 60'000;
    monitors.onUnstable();
    test::waitUntil([] { return false; }, 20);
    // Five minutes in, the banner appears again while the dialog stays limited, so the two do not
    // share one filter.
    EXPECT_EQ(ui.banners.size(), 2u);
    EXPECT_EQ(ui.opened.size(), 1u);
    // Reaches exactly ten minutes since the first dialog, which is enough for the second one.
    clock.ms += 5 * 60'000;
    monitors.onUnstable();
    ASSERT_TRUE(test::waitUntil([&] { return ui.opened.size() == 2; }, 1000));
    EXPECT_EQ(ui.banners.back().text, QStringLiteral("Connection dropped. Tavin is restoring protection."));
}

} // namespace

TEST_F(HomePageStateTest, ARoutingReapplyAskedDuringAConnectRunsOnceItEndsConnected)
{
    auto state = make();
    // Idle: the next connect applies the settings; nothing restarts.
    test::runSync(state->reapplyRoutingSettings());
    EXPECT_TRUE(engine.stops.empty());

    engine.connectHold = SharedResult<>::create();
    auto connecting = state->connect();
    ASSERT_TRUE(test::waitUntil([&] { return engine.configs.size() == 1; }));
    // Returns at once. The request is remembered, because restarting the engine now would cut into
    // the start that is still held.
    test::runSync(state->reapplyRoutingSettings());
    EXPECT_TRUE(engine.stops.empty());
    engine.connectHold->complete();
    test::runSync(std::move(connecting));
    ASSERT_TRUE(state->connected());
    // The engine restarts once, without a user stop, and comes back.
    ASSERT_TRUE(
        test::waitUntil([&] { return engine.configs.size() == 2 && state->connected() && !state->connecting(); }));
    // Marked as a stop by the page, so the restart does not leave the connection looking stopped
    // by the user.
    EXPECT_EQ(engine.stops, std::vector<bool>{false});
    // A request that was not cleared after use would restart the engine again during this pause.
    test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(engine.configs.size(), 2u);

    // Asked during a connect that fails: dropped.
    test::runSync(state->disconnect());
    engine.stops.clear();
    // Hold and error together: the start waits until the reapply has been requested, then fails.
    engine.connectHold = SharedResult<>::create();
    engine.connectError = std::make_exception_ptr(AppException(QStringLiteral("Could not start")));
    connecting = state->connect();
    ASSERT_TRUE(test::waitUntil([&] { return engine.configs.size() == 3; }));
    test::runSync(state->reapplyRoutingSettings());
    engine.connectHold->complete();
    test::runSync(std::move(connecting));
    engine.connectError = nullptr;
    engine.connectHold = nullptr;
    // The settings request must have ended with the failed attempt. If it had survived, this
    // successful connect would be followed by a restart, giving one recorded stop and a fifth
    // configuration.
    test::runSync(state->connect());
    test::waitUntil([] { return false; }, 100);
    EXPECT_TRUE(engine.stops.empty());
    EXPECT_EQ(engine.configs.size(), 4u);
}

TEST_F(HomePageStateTest, OnlyTheTopUpLinksOpenTheAccountScreen)
{
    auto state = make();
    // The first link shows that surrounding white space and letter case are ignored. The others
    // show that the rest must match fully: a missing or an extra path part, or another scheme,
    // opens nothing.
    const std::vector<std::pair<QString, bool>> links = {
        {QStringLiteral("  TAVIN://BALANCE/TOPUP \n"), true}, {QStringLiteral("tavin://billing/topup"), true},
        {QStringLiteral("tavin://billing"), false},           {QStringLiteral("tavin://billing/topup/now"), false},
        {QStringLiteral("https://balance/topup"), false},
    };
    for (const auto &[link, opens] : links) {
        SCOPED_TRACE(link.toStdString());
        ui.opened.clear();
        emit session.deepLink(link);
        // Checked directly after the signal, so the screen is opened within the handler and not on
        // a later turn.
        ASSERT_EQ(ui.opened.size(), opens ? 1u : 0u);
        if (opens) {
            EXPECT_EQ(ui.opened[0].name, ui_routes::account);
            EXPECT_EQ(ui.opened[0].properties.value(QStringLiteral("openTopUp")), QVariant(true));
            EXPECT_EQ(ui.opened[0].properties.value(QStringLiteral("openAccountSecurity")), QVariant(false));
        }
    }
}

TEST(MainPageState, RefreshesBillingOnceOnTheNextTurnAndIgnoresItsFailure)
{
    int refreshes = 0;
    HomeBillingHooks hooks = HomeBillingHooks::defaults();
    hooks.refreshOnStart = [&]() -> QCoro::Task<> {
        ++refreshes;
        throw AppException(QStringLiteral("payments unavailable"));
        // Not reached, but its presence makes the lambda a coroutine. The exception is therefore
        // delivered through the returned task and not thrown at the caller.
        co_return;
    };
    MainPageState page(hooks, nullptr);
    // The constructor only schedules the refresh; it has to run in the event loop, where the
    // thrown exception must not escape either.
    EXPECT_EQ(refreshes, 0);
    test::waitUntil([] { return false; }, 30);
    EXPECT_EQ(refreshes, 1);
}

TEST(MainPageState, HandsTheHomeTheSamplersRatesAndNoQuotaWithoutASession)
{
    // Stands in for the system's network statistics directory, with one folder per interface and
    // one file per counter.
    QTemporaryDir sysfs;
    ASSERT_TRUE(QDir(sysfs.path()).mkpath(QStringLiteral("tavin0/statistics")));
    // Rewrites both counter files from scratch. A failed ASSERT_TRUE in here leaves just this
    // lambda, not the test.
    const auto writeCounters = [&](const char *rx, const char *tx) {
        for (const auto &[name, value] : {std::pair{"rx_bytes", rx}, std::pair{"tx_bytes", tx}}) {
            QFile file(sysfs.path() + QStringLiteral("/tavin0/statistics/") + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(value);
        }
    };
    ManualClock clock;
    // The one-hour interval keeps periodic sampling out of the test, so the explicit sample()
    // calls determine which readings are compared.
    TrafficStatisticsService traffic(InterfaceCounterReader(sysfs.path()), clock, std::chrono::hours(1));
    // Declared after the service it points to, so it is destroyed first. Without a session there
    // is no quota to report.
    MainPageState page(HomeBillingHooks::defaults(), nullptr, nullptr, &traffic);
    EXPECT_EQ(page.trafficQuota().value(QStringLiteral("hasData")), QVariant(false));
    EXPECT_TRUE(page.trafficStats().value(QStringLiteral("downloadMbps")).isNull());

    int changes = 0;
    QObject::connect(&page, &MainPageState::trafficStatsChanged, [&] { ++changes; });
    writeCounters("0", "0");
    traffic.start(QStringLiteral("tavin0"));
    // The first reading is the baseline. A rate needs two readings, so the counter files must
    // exist before this point.
    test::runSync(traffic.sample());
    // One second later: 1 250 000 bytes down (10 Mbit/s), 125 000 up (1 Mbit/s).
    clock.ms += 1000;
    writeCounters("1250000", "125000");
    test::runSync(traffic.sample());
    // A lower bound, because the number of change signals is not part of what the page promises.
    EXPECT_GE(changes, 1);
    EXPECT_NEAR(page.trafficStats().value(QStringLiteral("downloadMbps")).toDouble(), 10.0, 0.01);
    EXPECT_NEAR(page.trafficStats().value(QStringLiteral("uploadMbps")).toDouble(), 1.0, 0.01);
    traffic.stop();
    // After a stop the rate is null again and not zero, so the screen can tell "no reading" from
    // "no traffic".
    EXPECT_TRUE(page.trafficStats().value(QStringLiteral("uploadMbps")).isNull());
}

TEST_F(HomePageStateTest, ThePlansPromptOpensOnceUntilTheSheetHasClosed)
{
    plansHold = SharedResult<>::create();
    engine.connectError = std::make_exception_ptr(AppException(QStringLiteral("Active subscription required")));
    auto state = make();
    auto connecting = state->connect();
    ASSERT_TRUE(test::waitUntil([&] { return plansOpened == 1; }));
    // The session reports no subscription while the sheet is open.
    session.current = AuthGateStatus::noSubscription;
    // Both the failed connect and the session status lead to the same sheet; the second request is
    // ignored while the first sheet is open.
    emit session.statusChanged();
    EXPECT_EQ(plansOpened, 1);

    plansHold->complete();
    test::runSync(std::move(connecting));
    emit session.statusChanged();
    // The same signal opens the sheet again once it has closed: the guard follows the open sheet
    // and does not block later prompts.
    EXPECT_EQ(plansOpened, 2);
}

// --- locations ---

ServerEntry reachableAt(qint64 id, const char *host, const char *code = "de")
{
    // Adds the endpoint that the latency sweep needs. The host is also the key under which the
    // fake finds a latency or a hold, so it must be unique where results are told apart.
    ServerEntry e = entry(id);
    e.code = QString::fromLatin1(code);
    e.proxyAddress = QString::fromLatin1(host);
    e.proxyPort = 443;
    return e;
}

std::optional<qint64> selectedId(const HomePageState &state)
{
    // An absent selection becomes nullopt, which lets tests compare with a plain number or with
    // "nothing selected" without dereferencing.
    if (!state.selectedLocation())
        return std::nullopt;
    return state.selectedLocation()->id;
}

QList<qint64> idsOf(const QList<ServerEntry> &entries)
{
    // Keeps the order of the list, so comparisons also check that the page did not rearrange it.
    QList<qint64> ids;
    for (const ServerEntry &e : entries)
        ids << e.id;
    return ids;
}

TEST_F(HomePageStateTest, LoadingKeepsBackendIdsAndSelectsByTheDefaultRule)
{
    const ServerEntry fallbackCode = [] {
        ServerEntry e = entry(0);
        e.code = QStringLiteral("DE");
        return e;
    }();
    struct Case {
        const char *name;
        QList<ServerEntry> list;
        QList<qint64> shown;
        std::optional<qint64> selected;
    };
    // In the first list 1 is not connectable and 2 is over quota, so 3 is selected. In the second
    // nothing is usable and the first entry, 4, is taken. In the third the ids are 0 and -2, which
    // the page leaves out, so nothing is shown or selected.
    const std::vector<Case> cases = {
        {"first usable", {entry(1, false), entry(2, true, true), entry(3)}, {1, 2, 3}, 3},
        {"none usable", {entry(4, false), entry(5, true, true)}, {4, 5}, 4},
        {"no backend ids", {fallbackCode, entry(-2)}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        servers.lists = {c.list};
        ui.snacks.clear();
        auto state = make();
        EXPECT_EQ(idsOf(state->locations()), c.shown);
        EXPECT_EQ(selectedId(*state), c.selected);
        EXPECT_EQ(state->locationViews().size(), c.shown.size());
        // An empty list is no failure.
        EXPECT_TRUE(ui.snacks.empty());
    }

    // A reload chooses again by the rule, whatever was picked before.
    servers.lists = {{entry(1), entry(2)}};
    auto state = make();
    // Scripts the picker to return location 2, which the default rule would not have chosen.
    ui.answer(home_routes::locations, QVariant(qint64(2)));
    test::runSync(state->openLocationPicker());
    EXPECT_EQ(selectedId(*state), 2);
    test::runSync(state->loadLocations());
    EXPECT_EQ(selectedId(*state), 1);

    // A failed load keeps the list and the selection; the snack only when asked.
    servers.loadError = std::make_exception_ptr(AppException(QStringLiteral("UNAVAILABLE")));
    // The argument false makes a failed load silent; the call without it reports the failure with
    // a fixed text, not the error's own.
    test::runSync(state->loadLocations(false));
    EXPECT_TRUE(ui.snacks.empty());
    test::runSync(state->loadLocations());
    EXPECT_FALSE(state->locationsLoading());
    EXPECT_EQ(idsOf(state->locations()), (QList<qint64>{1, 2}));
    EXPECT_EQ(selectedId(*state), 1);
    EXPECT_EQ(ui.snackTexts(), QStringList{QStringLiteral("Could not load locations. Try again later.")});
}

TEST_F(HomePageStateTest, SweepMeasuresEveryEndpointAndKeepsTheSelectionById)
{
    // Locations 1, 2 and 4 have an endpoint and 3 has none. Host "b" gets no latency below, so its
    // probe ends without an answer.
    servers.lists = {{reachableAt(1, "a"), reachableAt(2, "b"), entry(3), reachableAt(4, "d")}};
    servers.latencies = {{QStringLiteral("a"), 30}, {QStringLiteral("d"), 180}};
    // The selected location's route endpoint (10.0.0.1) answers too.
    servers.latencies.insert(QStringLiteral("10.0.0.1"), 12);
    servers.probeHolds.insert(QStringLiteral("a"), SharedResult<>::create());
    auto state = make();
    // Every probe started before the first answered.
    EXPECT_TRUE(test::waitUntil([&] { return servers.probed.size() >= 4; }));
    EXPECT_EQ(servers.probed.mid(0, 3), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    // The user picks 4 while the sweep runs: the sweep keeps that pick.
    ui.answer(home_routes::locations, QVariant(qint64(4)));
    test::runSync(state->openLocationPicker());
    servers.probeHolds.value(QStringLiteral("a"))->complete();
    ASSERT_TRUE(test::waitUntil([&] { return state->locations().value(0).latencyMs == 30; }));
    const auto &shown = state->locations();
    EXPECT_EQ(shown[0].latencyMs, 30);
    // Known but without a value means probed and not reached. Location 3 below is not known at
    // all, because nothing was measured.
    EXPECT_TRUE(shown[1].latencyKnown);
    EXPECT_EQ(shown[1].latencyMs, std::nullopt);
    // No endpoint in the map: not probed by the sweep.
    EXPECT_FALSE(shown[2].latencyKnown);
    EXPECT_EQ(shown[3].latencyMs, 180);
    EXPECT_EQ(selectedId(*state), 4);
    // The selected location is refreshed together with its list entry; otherwise the card and the
    // list could show different pings.
    EXPECT_EQ(state->selectedLocation()->latencyMs, 180);
    EXPECT_EQ(state->locationViews()[1].toMap().value("pingText"), QStringLiteral("..."));
    EXPECT_EQ(state->locationViews()[3].toMap().value("pingText"), QStringLiteral("180 ms"));
}

TEST_F(HomePageStateTest, ASweepOfAnOlderListIsDropped)
{
    // One inner list per load: the first for make(), the second for the explicit reload.
    servers.lists = {{reachableAt(1, "old")}, {reachableAt(7, "new1"), reachableAt(8, "new2")}};
    servers.latencies = {{QStringLiteral("old"), 5}, {QStringLiteral("new1"), 90}, {QStringLiteral("new2"), 40}};
    // Keeps the first list's sweep unfinished until after the second list has been loaded and
    // measured.
    servers.probeHolds.insert(QStringLiteral("old"), SharedResult<>::create());
    auto state = make();
    test::runSync(state->loadLocations());
    ASSERT_TRUE(test::waitUntil([&] { return state->locations().value(0).latencyKnown; }));
    EXPECT_EQ(idsOf(state->locations()), (QList<qint64>{7, 8}));
    // The old list's sweep ends last.
    servers.probeHolds.value(QStringLiteral("old"))->complete();
    test::waitUntil([] { return false; }, 30);
    EXPECT_EQ(idsOf(state->locations()), (QList<qint64>{7, 8}));
    // Location 8 answers faster, 40 ms against 90, yet 7 stays selected: latency plays no part in
    // the default choice.
    EXPECT_EQ(selectedId(*state), 7);
    EXPECT_EQ(state->locations()[0].latencyMs, 90);
    EXPECT_EQ(state->selectedLocation()->latencyMs, 90);
}

TEST_F(HomePageStateTest, OnlyTheNewestSelectedProbeWrites)
{
    servers.lists = {{entry(1), entry(2), entry(3, true, true), entry(4)}};
    servers.latencies.insert(QStringLiteral("10.0.0.1"), 25);
    // Holds the configurations, so a probe stops between asking for the endpoint and measuring it.
    routes.hold = SharedResult<>::create();
    auto state = make();
    ASSERT_EQ(routes.calls, 1);
    // A pick while the first location's probe waits for its configuration.
    ui.answer(home_routes::locations, QVariant(qint64(2)));
    test::runSync(state->openLocationPicker());
    // The second location makes its own request while the first is still pending, so now two
    // probes wait on the same hold.
    ASSERT_TRUE(test::waitUntil([&] { return routes.calls == 2; }));
    routes.hold->complete();
    ASSERT_TRUE(test::waitUntil([&] { return state->locations().value(1).latencyKnown; }));
    test::waitUntil([] { return false; }, 20);
    // Both probes resume, but the one for location 1 is outdated by the later pick and must not
    // write its result.
    EXPECT_FALSE(state->locations()[0].latencyKnown);
    EXPECT_EQ(state->locations()[1].latencyMs, 25);
    EXPECT_EQ(state->selectedLocation()->latencyMs, 25);

    // Over quota: none at once, no backend request.
    ui.answer(home_routes::locations, QVariant(qint64(3)));
    test::runSync(state->openLocationPicker());
    test::waitUntil([] { return false; }, 20);
    // The request count has not moved, while the latency below is already settled as known with no
    // value.
    EXPECT_EQ(routes.calls, 2);
    EXPECT_TRUE(state->selectedLocation()->latencyKnown);
    EXPECT_EQ(state->selectedLocation()->latencyMs, std::nullopt);

    // A failed configuration writes none.
    routes.error = std::make_exception_ptr(AppException(QStringLiteral("UNAVAILABLE")));
    ui.answer(home_routes::locations, QVariant(qint64(4)));
    test::runSync(state->openLocationPicker());
    ASSERT_TRUE(test::waitUntil([&] { return state->selectedLocation()->latencyKnown; }));
    // The pick did ask the backend, and the failure still marks the latency as known, so the
    // location does not look as if it were being measured without end.
    EXPECT_EQ(routes.calls, 3);
    EXPECT_EQ(state->selectedLocation()->latencyMs, std::nullopt);
    EXPECT_TRUE(state->locations()[3].latencyKnown);
    EXPECT_FALSE(state->locations()[0].latencyKnown);
}

TEST_F(HomePageStateTest, PickerSheetSelectsWhatItReturns)
{
    servers.lists = {{entry(1), entry(2, false)}};
    auto state = make();
    QList<bool> open;
    QObject::connect(state.get(), &HomePageState::locationPickerOpenChanged,
                     [&] { open << state->locationPickerOpen(); });
    ui.hold(home_routes::locations);
    auto picking = state->openLocationPicker();
    // The sheet is requested before the coroutine first suspends, so no wait is needed here.
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].options.kind, RouteKind::sheet);
    EXPECT_DOUBLE_EQ(ui.opened[0].options.maxHeightFraction, 0.78);
    // The sheet works on the page object itself, passed as a property, and not on a copy of its
    // list.
    EXPECT_EQ(ui.opened[0].properties.value(QStringLiteral("home")).value<QObject *>(), state.get());
    EXPECT_TRUE(state->locationPickerOpen());
    // A location that is not connectable can be picked.
    ui.completeHeld(home_routes::locations, QVariant(qint64(2)));
    test::runSync(std::move(picking));
    EXPECT_EQ(open, (QList<bool>{true, false}));
    EXPECT_EQ(selectedId(*state), 2);

    // Dismissed: the selection stays.
    ui.dismiss(home_routes::locations);
    test::runSync(state->openLocationPicker());
    EXPECT_EQ(selectedId(*state), 2);

    // While connected neither the card nor the reload button acts.
    ui.answer(home_routes::locations, QVariant(qint64(1)));
    test::runSync(state->openLocationPicker());
    test::runSync(state->connect());
    ASSERT_TRUE(state->connected());
    // Both counts are taken after the connect, so any difference later comes from the two button
    // handlers.
    const size_t opened = ui.opened.size();
    const int loads = servers.loads;
    state->chooseLocation();
    state->reloadLocations();
    test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(ui.opened.size(), opened);
    EXPECT_EQ(servers.loads, loads);
}

TEST_F(HomePageStateTest, TitleButtonsOpenSettingsAndTheAccount)
{
    auto state = make();
    state->openSettings();
    state->openAccount();
    EXPECT_EQ(ui.openedNames(), (QStringList{ui_routes::settings, ui_routes::account}));
    // The whole map is compared: a plain visit to the account passes both flags as false and does
    // not leave them out.
    EXPECT_EQ(ui.opened[1].properties,
              (QVariantMap{{QStringLiteral("openTopUp"), false}, {QStringLiteral("openAccountSecurity"), false}}));
}
