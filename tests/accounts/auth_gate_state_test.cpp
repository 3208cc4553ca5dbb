// The authentication gate's state over a real session controller and the TLS
// test server: the view it chooses, the background checks while signed in,
// the resume debounce and the VPN stop after a sign-out. Timings are scaled
// down; the lifecycle and the VPN stop are the test's own.

#include "session_harness.h"

#include "accounts/auth_gate_state.h"
#include "backend/client_version_policy.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace tavin::test {
namespace {

// Runs while static objects are initialised, so the environment is registered before the first
// test starts. GoogleTest takes ownership of the object.
const auto *const g_pki = ::testing::AddGlobalTestEnvironment(new PkiEnvironment);

// Allows every feature and records how often a refresh was asked for and whether the latest one
// was forced, which is all these tests check of the policy.
class CountingPolicy : public ClientVersionPolicy {
public:
    QCoro::Task<> refresh(bool force) override
    {
        ++refreshes;
        lastForce = force;
        co_return;
    }
    QCoro::Task<bool> isFeatureAllowed(QString) override { co_return true; }
    bool isFeatureDisabled(const QString &) const override { return false; }
    QString userMessage() const override { return {}; }

    int refreshes = 0;
    bool lastForce = false;
};

enum class StopFailure { none, whenStarting, whileRunning };

// Holds a gate and all it depends on. The gate is given pointers to the controller, policy and
// lifecycle source, so it is declared after them and destroyed before them. Settings such as
// stopFailure and testBinding are changed between construction and start().
struct GateRig {
    explicit GateRig(std::shared_ptr<SecureValueStore> store = signedInStore()) : h(std::move(store))
    {
        h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    }

    // The first timing is the interval of the background checks, the second the delay after a
    // resume. A test sets the one it does not study to an hour to keep it out of the way.
    void start(AuthGateTimings timings = {1h, 300ms})
    {
        AuthGateServices services;
        services.session = &h.controller;
        services.policy = &policy;
        services.lifecycle = &lifecycle;
        services.timings = timings;
        // This lambda has no co_await or co_return, so it is a plain function: whenStarting throws
        // straight at the caller, before any task exists. whileRunning throws inside the coroutine
        // after a suspension, so that error arrives through the task. The count goes up first, so
        // failed stops are counted too.
        services.stopVpn = [this]() -> QCoro::Task<> {
            ++stops;
            if (stopFailure == StopFailure::whenStarting)
                throw std::runtime_error("no VPN service");
            return stopRunning();
        };
        services.testBinding = [this] { return testBinding; };
        gate = std::make_unique<AuthGateState>(std::move(services));
        // Connected before start() so that no change is missed. Only changes are recorded, so the
        // initial Progress view does not appear in the list.
        QObject::connect(gate.get(), &AuthGateState::viewChanged, [this] { views.push_back(gate->view()); });
        gate->start();
    }

    QCoro::Task<> stopRunning()
    {
        co_await delay(1ms);
        if (stopFailure == StopFailure::whileRunning)
            throw std::runtime_error("disconnect failed");
    }

    // Each session check fetches a snapshot, so the number of snapshot calls stands for the number
    // of checks.
    size_t checks() const { return h.calls(paths::snapshot); }
    void resume(Qt::ApplicationState state = Qt::ApplicationActive) { emit lifecycle.stateChanged(state); }

    SessionHarness h;
    CountingPolicy policy;
    AppLifecycleSource lifecycle;
    int stops = 0;
    StopFailure stopFailure = StopFailure::none;
    bool testBinding = false;
    std::unique_ptr<AuthGateState> gate;
    std::vector<AuthGateState::View> views;
};

using View = AuthGateState::View;

// Has a device id but no session values, which makes the controller start as signed out.
std::shared_ptr<FakeSecureValueStore> signedOutStore()
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
    return store;
}

TEST(AuthGateState, LaunchWithoutSessionShowsSignInAndStopsTheVpnTwiceWhateverTheStopDoes)
{
    for (const StopFailure failure : {StopFailure::none, StopFailure::whenStarting, StopFailure::whileRunning}) {
        SCOPED_TRACE(int(failure));
        GateRig rig(signedOutStore());
        rig.stopFailure = failure;
        rig.start();
        EXPECT_EQ(rig.gate->view(), View::Progress);
        // The wait ends as soon as the second stop is counted; draining the events afterwards lets
        // a surplus third one show up.
        ASSERT_TRUE(waitUntil([&] { return rig.stops == 2; }, 5000));
        drainEvents();
        EXPECT_EQ(rig.stops, 2);
        EXPECT_EQ(rig.views, std::vector{View::SignIn});
        EXPECT_FALSE(rig.gate->sessionCheckRunning());
        EXPECT_EQ(rig.policy.refreshes, 1);
        EXPECT_TRUE(rig.policy.lastForce);
        EXPECT_EQ(rig.checks(), 0u);
    }
}

TEST(AuthGateState, SignedInChecksInTheBackgroundOnlyWhileAuthorizedAndKeepsTheMainPage)
{
    GateRig rig;
    rig.start({250ms, 1h});
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    EXPECT_EQ(rig.views, std::vector{View::Main});
    EXPECT_TRUE(rig.gate->sessionCheckRunning());
    // Restoring the session fetches snapshots itself, so the background checks are counted from
    // here.
    const size_t afterRestore = rig.checks();
    rig.h.statuses.clear();

    ASSERT_TRUE(waitUntil([&] { return rig.checks() >= afterRestore + 2; }, 3000));
    // Background checks from authorized never pass through the progress view.
    EXPECT_EQ(rig.views, std::vector{View::Main});
    EXPECT_TRUE(rig.h.statuses.empty());
    EXPECT_EQ(rig.stops, 0);

    // Sign-out: the checks end, the sign-in screen shows, the VPN is stopped.
    runSync(rig.h.controller.logout());
    ASSERT_TRUE(waitUntil([&] { return rig.stops == 1; }, 3000));
    EXPECT_EQ(rig.gate->view(), View::SignIn);
    EXPECT_FALSE(rig.gate->sessionCheckRunning());
    const size_t afterSignOut = rig.checks();
    // Longer than two intervals of 250 ms, so a timer left running would have added a check.
    QTest::qWait(600);
    EXPECT_EQ(rig.checks(), afterSignOut);
}

// Three resumes come about 150 ms apart with a delay of 400 ms. Were the delay not restarted, the
// check would come some 100 ms after the last resume; the elapsed time shows that it counts from
// the last one.
TEST(AuthGateState, ResumesWithinTheDelayLeadToOneCheckAfterTheLast)
{
    GateRig rig;
    rig.start({1h, 400ms});
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    const size_t before = rig.checks();

    QElapsedTimer sinceLast;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            QTest::qWait(150);
        rig.resume();
        sinceLast.start();
        // Other lifecycle states neither start nor cancel the pending check.
        rig.resume(Qt::ApplicationInactive);
    }
    ASSERT_TRUE(waitUntil([&] { return rig.checks() > before; }, 3000));
    // Ten milliseconds of slack below the 400 ms delay allow for timer rounding.
    EXPECT_GE(sinceLast.elapsed(), 390);
    QTest::qWait(600);
    EXPECT_EQ(rig.checks(), before + 1);
    EXPECT_FALSE(rig.gate->resumeCheckPending());
    EXPECT_EQ(rig.gate->view(), View::Main);
}

TEST(AuthGateState, ResumesOutsideAuthorizedStartNoCheck)
{
    struct Case {
        const char *name;
        bool signedIn;
        bool activeSubscription;
        View view;
    };
    // Without a subscription the main page shows as well, so the view alone does not tell whether
    // the session is authorized; the session check flag does.
    for (const Case &c : {Case{"unauthenticated", false, false, View::SignIn},
                          Case{"noSubscription", true, false, View::Main}}) {
        SCOPED_TRACE(c.name);
        GateRig rig(c.signedIn ? std::shared_ptr<FakeSecureValueStore>(signedInStore()) : signedOutStore());
        rig.h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(c.activeSubscription)));
        rig.start({200ms, 100ms});
        ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == c.view; }, 5000));
        drainEvents();
        EXPECT_FALSE(rig.gate->sessionCheckRunning());
        const size_t before = rig.checks();
        rig.resume();
        EXPECT_FALSE(rig.gate->resumeCheckPending());
        // Longer than both timings, 200 ms and 100 ms, so either kind of check would have happened
        // by now.
        QTest::qWait(400);
        EXPECT_EQ(rig.checks(), before);
    }
}

// Both a signed-in and a signed-out start still reach their usual view, but with no policy
// refresh, no periodic check and no VPN stop, even after three intervals of 100 ms.
TEST(AuthGateState, UnderTheTestBindingNothingIsWatched)
{
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        GateRig rig(signedIn ? std::shared_ptr<FakeSecureValueStore>(signedInStore()) : signedOutStore());
        rig.testBinding = true;
        rig.start({100ms, 100ms});
        ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == (signedIn ? View::Main : View::SignIn); }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(rig.policy.refreshes, 0);
        EXPECT_FALSE(rig.gate->sessionCheckRunning());
        EXPECT_EQ(rig.stops, 0);
    }
}

TEST(AuthGateState, DisposedGateIgnoresLaterStatusesAndResumes)
{
    GateRig rig;
    rig.start({100ms, 100ms});
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    rig.gate->dispose();
    EXPECT_FALSE(rig.gate->sessionCheckRunning());
    const size_t before = rig.checks();
    rig.resume();
    // A live gate would switch to the sign-in view and stop the VPN on this sign-out; the disposed
    // one keeps its last view.
    runSync(rig.h.controller.logout());
    QTest::qWait(300);
    EXPECT_EQ(rig.checks(), before);
    EXPECT_EQ(rig.stops, 0);
    EXPECT_EQ(rig.gate->view(), View::Main);
}

} // namespace
} // namespace tavin::test
