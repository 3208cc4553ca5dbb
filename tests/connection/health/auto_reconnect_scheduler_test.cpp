// The auto-reconnect scheduler with a hand-driven timer factory.

#include "connection/health/auto_reconnect_scheduler.h"

#include "core/async.h"
#include "common/run_sync.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Shared by the FakeTimer the scheduler owns and by Home::timers, so a test can still inspect or
// fire it once the scheduler has let go of its timer.
struct FakeTimerState {
    std::chrono::milliseconds delay{};
    std::function<void()> callback;
    bool active = true;

    void fire()
    {
        // ASSERT_TRUE returns from fire() when it fails, so the callback of a cancelled or already
        // fired timer does not run.
        ASSERT_TRUE(active) << "fired twice or after a cancel";
        // Cleared before the callback, so code called from it already sees a timer that is no
        // longer waiting.
        active = false;
        callback();
    }
};

// Has no destructor that touches the state: `active` falls only through fire() or cancel(). An
// inactive state after the scheduler is gone therefore proves that cancel() was called.
class FakeTimer : public ReconnectTimer {
public:
    explicit FakeTimer(std::shared_ptr<FakeTimerState> state) : m_state(std::move(state)) {}
    bool isActive() const override { return m_state->active; }
    void cancel() override { m_state->active = false; }

private:
    std::shared_ptr<FakeTimerState> m_state;
};

// A resumed coroutine may queue further events, so several passes are made. processEvents() does
// not wait for events to come, so this costs almost no time.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The home screen's side: flags, the setting and what the scheduler did.
struct Home {
    std::vector<std::shared_ptr<FakeTimerState>> timers;
    // The lambda holds `this`, so a Home must stay where it was built.
    AutoReconnectScheduler scheduler{[this](std::chrono::milliseconds delay, std::function<void()> callback) {
        auto state = std::make_shared<FakeTimerState>();
        state->delay = delay;
        state->callback = std::move(callback);
        // States are not taken out again on a cancel or a fire: size() is the number of timers
        // ever created and back() the newest.
        timers.push_back(state);
        return std::unique_ptr<ReconnectTimer>(new FakeTimer(state));
    }};

    // These defaults let an attempt through, so a test that changes one value knows what refused
    // it.
    bool mounted = true, connected = false, connecting = false, location = true, stopped = false;
    bool setting = true;
    // When set, the setting read waits until it is completed.
    std::shared_ptr<SharedResult<bool>> heldRead;
    QStringList logs, statuses;
    int connects = 0;
    // Points to a counter that outlives the Home, to be read after the Home is destroyed.
    int *outsideConnects = nullptr;

    // A static function with a parameter, as the coroutine keeps its own copy of the pointer. A
    // capturing lambda used as a coroutine would lose its captures along with the lambda object.
    static QCoro::Task<bool> read(Home *home)
    {
        // On this path the result is the value given to complete(), and `setting` is ignored.
        if (home->heldRead)
            co_return co_await home->heldRead->wait();
        co_return home->setting;
    }
    static QCoro::Task<> connect(Home *home)
    {
        ++home->connects;
        if (home->outsideConnects)
            ++*home->outsideConnects;
        // Makes the function a coroutine; without it there would be no task to return.
        co_return;
    }

    // The lambdas read the flags when called, not when made, so a flag changed after schedule() is
    // seen when the timer fires.
    AutoReconnectCallbacks callbacks()
    {
        AutoReconnectCallbacks c;
        c.isMounted = [this] { return mounted; };
        c.isConnected = [this] { return connected; };
        c.isConnecting = [this] { return connecting; };
        c.hasSelectedLocation = [this] { return location; };
        c.wasStoppedByUser = [this] { return stopped; };
        c.readAutoReconnect = [this] { return read(this); };
        c.log = [this](const QString &line) { logs << line; };
        c.statusTextForDelay = [](std::chrono::milliseconds d) {
            return QStringLiteral("Restoring VPN in %1 sec.")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(d).count());
        };
        c.setStatusText = [this](const QString &text) { statuses << text; };
        c.connectSilently = [this] { return connect(this); };
        return c;
    }

    // True means the request was accepted, which includes the one that only shows the failure text
    // and starts no timer.
    bool schedule(bool enabled = true, const QString &reason = QStringLiteral("status-disconnect"))
    {
        return runSync(
                   scheduler.schedule(enabled, reason, QStringLiteral("Could not restore the connection"), callbacks()))
            .has_value();
    }
    // Needs an earlier schedule() that created a timer, since back() of an empty vector is
    // undefined. The drain lets the setting read and the connect run to their end.
    void fireLast()
    {
        timers.back()->fire();
        drain();
    }
};

} // namespace

TEST(AutoReconnectScheduler, SixGrowingDelaysThenTheFailureText)
{
    Home home;
    std::vector<qint64> delays;
    // Each round fires its timer before the next request, because a waiting attempt would refuse
    // it.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_TRUE(home.schedule(true, attempt == 1 ? "status-disconnect" : "auto-reconnect-failed"));
        ASSERT_TRUE(home.scheduler.hasPendingTimer());
        delays.push_back(home.timers.back()->delay.count());
        home.fireLast();
        EXPECT_EQ(home.connects, attempt);
        EXPECT_FALSE(home.scheduler.hasPendingTimer());
    }
    // Two seconds per attempt up to the third (3 gives 6000 ms), then a flat 10000 ms.
    EXPECT_EQ(delays, (std::vector<qint64>{2000, 4000, 6000, 10000, 10000, 10000}));
    EXPECT_EQ(home.logs.front(), "Auto reconnect scheduled: reason=status-disconnect, attempt=1, delay=2s");
    EXPECT_EQ(home.logs[1], "Auto reconnect attempt 1 started");
    EXPECT_EQ(home.logs.last(), "Auto reconnect attempt 6 started");
    // One status per request, so index 3 belongs to attempt 4, the first with the 10 s delay.
    EXPECT_EQ(home.statuses[3], "Restoring VPN in 10 sec.");

    // From the seventh request on, the attempt is still counted but the failure text takes the
    // place of a timer, so the number of timers stays at 6.
    for (int extra = 7; extra <= 8; ++extra) {
        EXPECT_TRUE(home.schedule());
        EXPECT_EQ(home.statuses.last(), "Could not restore the connection");
        EXPECT_FALSE(home.scheduler.hasPendingTimer());
        EXPECT_EQ(home.scheduler.attempts(), extra);
    }
    EXPECT_EQ(home.timers.size(), 6u);

    home.scheduler.resetAttempts();
    ASSERT_TRUE(home.schedule());
    EXPECT_EQ(home.timers.back()->delay, 2s);
}

TEST(AutoReconnectScheduler, RefusedRequestsChangeNothing)
{
    const struct {
        const char *why;
        void (*set)(Home &);
        bool enabled;
    } cases[] = {
        {"disabled", [](Home &) {}, false},
        {"stopped by the user", [](Home &h) { h.stopped = true; }, true},
        {"connecting", [](Home &h) { h.connecting = true; }, true},
        {"connected", [](Home &h) { h.connected = true; }, true},
        {"no location", [](Home &h) { h.location = false; }, true},
        {"attempt waiting",
         [](Home &h) {
             // The first request is accepted and leaves its timer waiting. Its status and log
             // lines are cleared so that the checks below see only what the second request adds.
             h.schedule();
             h.statuses.clear();
             h.logs.clear();
         },
         true},
    };
    for (const auto &c : cases) {
        Home home;
        c.set(home);
        // Taken after set(), as the "attempt waiting" case has already counted one attempt and
        // created one timer.
        const int attempts = home.scheduler.attempts();
        const size_t timers = home.timers.size();
        EXPECT_FALSE(home.schedule(c.enabled)) << c.why;
        EXPECT_EQ(home.scheduler.attempts(), attempts) << c.why;
        EXPECT_EQ(home.timers.size(), timers) << c.why;
        EXPECT_TRUE(home.statuses.isEmpty()) << c.why;
        EXPECT_TRUE(home.logs.isEmpty()) << c.why;
    }
}

TEST(AutoReconnectScheduler, FireTimeChecksStopTheAttempt)
{
    const struct {
        const char *why;
        void (*set)(Home &);
    } cases[] = {
        {"screen gone", [](Home &h) { h.mounted = false; }},
        {"stopped by the user", [](Home &h) { h.stopped = true; }},
        {"connected meanwhile", [](Home &h) { h.connected = true; }},
        {"connecting meanwhile", [](Home &h) { h.connecting = true; }},
        {"setting turned off", [](Home &h) { h.setting = false; }},
    };
    for (const auto &c : cases) {
        Home home;
        ASSERT_TRUE(home.schedule());
        // Changed only after the request was accepted, so it is the check at fire time that has to
        // stop the attempt.
        c.set(home);
        home.fireLast();
        EXPECT_EQ(home.connects, 0) << c.why;
        EXPECT_EQ(home.scheduler.attempts(), 1) << c.why << ": the attempt stays counted";
    }
}

TEST(AutoReconnectScheduler, ChangesDuringTheSettingReadWin)
{
    const struct {
        const char *why;
        void (*set)(Home &);
        int connects;
    } cases[] = {
        {"nothing changed", [](Home &) {}, 1},
        {"cancelled", [](Home &h) { h.scheduler.cancel(); }, 0},
        {"user disconnect", [](Home &h) { h.stopped = true; }, 0},
        {"connected by hand", [](Home &h) { h.connected = true; }, 0},
        {"connecting by hand", [](Home &h) { h.connecting = true; }, 0},
        {"screen closed", [](Home &h) { h.mounted = false; }, 0},
    };
    for (const auto &c : cases) {
        Home home;
        // Must be set before the timer fires, since read() looks at it when called. The attempt
        // then stays suspended between the fire and the connect.
        home.heldRead = SharedResult<bool>::create();
        ASSERT_TRUE(home.schedule());
        home.fireLast();
        EXPECT_EQ(home.connects, 0);
        c.set(home);
        // Completed with true in each case, so the setting cannot be what stops the connect: the
        // state has to be checked again after the read.
        home.heldRead->complete(true);
        drain();
        EXPECT_EQ(home.connects, c.connects) << c.why;
    }
}

TEST(AutoReconnectScheduler, CancelAndDestructionStopThePendingAttempt)
{
    Home home;
    ASSERT_TRUE(home.schedule());
    ASSERT_TRUE(home.schedule() == false);
    home.scheduler.cancel();
    // cancel() also sets the count back to zero, while resetAttempts() below leaves the timer
    // waiting.
    EXPECT_EQ(home.scheduler.attempts(), 0);
    EXPECT_FALSE(home.scheduler.hasPendingTimer());
    EXPECT_FALSE(home.timers.back()->active);

    // A pending timer keeps running over resetAttempts.
    ASSERT_TRUE(home.schedule());
    home.scheduler.resetAttempts();
    EXPECT_TRUE(home.scheduler.hasPendingTimer());

    std::shared_ptr<FakeTimerState> orphan;
    int connects = 0;
    {
        Home gone;
        gone.outsideConnects = &connects;
        ASSERT_TRUE(gone.schedule());
        orphan = gone.timers.back();
    }
    EXPECT_FALSE(orphan->active) << "cancelled by the destructor";
    // Called directly, as fire() would fail on the inactive state.
    orphan->callback(); // a timer that fires anyway finds nobody
    drain();
    EXPECT_EQ(connects, 0);
}

TEST(AutoReconnectScheduler, TheLoopTimerFiresOnceAndCancels)
{
    int fired = 0;
    auto timer = ReconnectTimer::schedule(20ms, [&] { ++fired; });
    EXPECT_TRUE(timer->isActive());
    // Four times the timer's delay: a repeating timer would have fired more than once by now.
    runSync(delay(80ms));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());

    auto cancelled = ReconnectTimer::schedule(20ms, [&] { ++fired; });
    cancelled->cancel();
    EXPECT_FALSE(cancelled->isActive());
    runSync(delay(80ms));
    EXPECT_EQ(fired, 1);

    // 9 lies past the six attempts and shows that the 10 s cap holds.
    for (int attempt : {1, 2, 3, 4, 9})
        EXPECT_EQ(AutoReconnectScheduler::delayForAttempt(attempt),
                  attempt <= 3 ? std::chrono::seconds(2 * attempt) : 10s);
}
