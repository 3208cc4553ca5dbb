// The authentication gate's state over a real session controller and the TLS
// test server: the view it chooses, the background checks while signed in,
// the resume debounce and the VPN stop after a sign-out. Timings are scaled
// down; the lifecycle and the VPN stop are the test's own.

#include "accounts/sign_in/gate_rig.h"

#include "accounts/sign_in/auth_gate_state.h"
#include "accounts/sign_in/sign_in_texts.h"
#include "backend/client_version_policy.h"
#include "settings/preferences_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace tavin::test {
namespace {

using View = AuthGateState::View;

// Runs one signed-out launch per failure mode and expects the same outcome from each. The rig
// connects its view recorder before calling start() and logs only viewChanged, so the Progress
// view present right after start() never appears in the recorded list.
TEST(AuthGateState, LaunchWithoutSessionShowsSignInAndStopsTheVpnTwiceWhateverTheStopDoes)
{
    // The two failures reach the gate differently: whenStarting throws out of the stop callback
    // before any task exists, while whileRunning throws inside the task after a 1 ms delay. Both
    // count the stop first, so a failed stop still adds to rig.stops.
    for (const StopFailure failure : {StopFailure::none, StopFailure::whenStarting, StopFailure::whileRunning}) {
        SCOPED_TRACE(int(failure));
        GateRig rig(signedOutStore());
        rig.stopFailure = failure;
        rig.start();
        EXPECT_EQ(rig.gate->view(), View::Progress);
        ASSERT_TRUE(waitUntil([&] { return rig.stops == 2; }, 5000));
        // The wait above ends as soon as the second stop is counted. Draining the event queue
        // first lets the exact comparison below catch a third stop that was already queued.
        drainEvents();
        EXPECT_EQ(rig.stops, 2);
        EXPECT_EQ(rig.views, std::vector{View::SignIn});
        EXPECT_FALSE(rig.gate->sessionCheckRunning());
        EXPECT_EQ(rig.policy.refreshes, 1);
        EXPECT_TRUE(rig.policy.lastForce);
        EXPECT_EQ(rig.checks(), 0u);
    }
}

TEST(AuthGateState, ASignInWhoseSettingsCannotBeSavedKeepsItsSessionAndSaysSoOnce)
{
    // The settings file of the harness's per-process folder becomes a directory.
    ASSERT_TRUE(qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER")) << "only in the harness's own folders";
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString path = PreferencesStore::defaultFilePath();
    // The next steps delete whatever is at this path, so the test leaves here unless the path lies
    // under the configured XDG folder.
    ASSERT_TRUE(!config.isEmpty() && path.startsWith(config + QLatin1Char('/'))) << path.toStdString();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    // Declared before the rig, so it runs after the rig is destroyed, and also when a later ASSERT
    // returns early. Without it the directory would still block the settings file for later tests
    // in the same process.
    const auto restore = qScopeGuard([&] { QDir(path).removeRecursively(); });

    // The test keeps its own pointer to the store so that it can read the saved tokens back after
    // the sign-in.
    auto store = signedOutStore();
    GateRig rig(store);
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::SignIn; }, 5000));
    rig.h.server.enqueue(paths::authenticate,
                         ScriptedAnswer::reply(signedInAnswer("access-kept", "refresh-kept", "42")));

    EXPECT_TRUE(runSync(rig.h.controller.signInWithLoginPassword("neo", "pass-word-1")));
    drainEvents();
    EXPECT_EQ(rig.h.controller.status(), AuthGateStatus::authorized);
    EXPECT_EQ(rig.gate->view(), View::Main);
    EXPECT_EQ(rig.h.controller.lastError(), std::nullopt);
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_access_token")), QString("access-kept"));
    EXPECT_EQ(store->values.value(QStringLiteral("grpc_refresh_token")), QString("refresh-kept"));
    ASSERT_EQ(rig.ui.snacks.size(), 1u);
    EXPECT_EQ(rig.ui.snacks.front().text, sign_in_texts::signedInSettingsNotSaved.current().arg(isolated(path)));
    EXPECT_TRUE(QFileInfo(path).isDir()) << "never written over";
}

TEST(AuthGateState, SignedInChecksInTheBackgroundOnlyWhileAuthorizedAndKeepsTheMainPage)
{
    GateRig rig;
    // The first timing is the interval of the background checks, the second the delay after a
    // resume. One hour for the latter keeps resume checks out of this test.
    rig.start({250ms, 1h});
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    EXPECT_EQ(rig.views, std::vector{View::Main});
    EXPECT_TRUE(rig.gate->sessionCheckRunning());
    // The restore itself requests snapshots, so later counts are measured against this baseline.
    const size_t afterRestore = rig.checks();
    rig.h.statuses.clear();

    // Two further snapshots are needed because a single one would not show that the check repeats.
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
    // 600 ms spans more than two 250 ms intervals, so a timer that survived the sign-out would
    // raise the count.
    QTest::qWait(600);
    EXPECT_EQ(rig.checks(), afterSignOut);
}

// Routes close when a session ends, not when a sign-in attempt fails (the
// attempt's sheet or dialog stays with its message), under the test binding too.
TEST(AuthGateState, OnlyTheEndOfASessionClosesTheRoutes)
{
    GateRig rig(signedOutStore());
    rig.testBinding = true;
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::SignIn; }, 5000));
    // The scripted answers are queued one per attempt: this failure serves the first sign-in, and
    // the reply queued later serves the second.
    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    EXPECT_FALSE(runSync(rig.h.controller.signInWithEmailCode(QStringLiteral("123456"), QStringLiteral("a@b.c"))));
    EXPECT_EQ(rig.ui.clearToRootCalls, 0);

    rig.h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("access-1", "refresh-1")));
    ASSERT_TRUE(runSync(rig.h.controller.signInWithEmailCode(QStringLiteral("123456"), QStringLiteral("a@b.c"))));
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    EXPECT_EQ(rig.ui.clearToRootCalls, 0);
    runSync(rig.h.controller.logout());
    // Read straight after logout() completes, without waiting, so the routes must already be
    // closed by then. The count of exactly one also rules out a second close for the same
    // sign-out.
    EXPECT_EQ(rig.ui.clearToRootCalls, 1);
}

TEST(AuthGateState, ResumesWithinTheDelayLeadToOneCheckAfterTheLast)
{
    GateRig rig;
    // The hour-long interval leaves the 400 ms resume delay as the only source of new checks.
    rig.start({1h, 400ms});
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::Main; }, 5000));
    const size_t before = rig.checks();

    // Resumes come at about 0, 150 and 300 ms, each inside the 400 ms delay of the one before. A
    // delay that did not restart would fire at about 400 ms, only 100 ms after the last resume,
    // and fail the 390 ms bound below.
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
    // The bound sits 10 ms under the delay to leave room for timer rounding and for the stopwatch
    // starting just after the resume.
    EXPECT_GE(sinceLast.elapsed(), 390);
    // Longer than the whole delay, so a second check left pending by an earlier resume would show
    // up in the exact count.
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
    // The noSubscription case also ends in the Main view, so the view alone does not tell whether
    // the session is authorized and checks should run.
    for (const Case &c :
         {Case{"unauthenticated", false, false, View::SignIn}, Case{"noSubscription", true, false, View::Main}}) {
        SCOPED_TRACE(c.name);
        GateRig rig(c.signedIn ? std::shared_ptr<FakeSecureValueStore>(signedInStore()) : signedOutStore());
        // Replaces the active-subscription answer the rig set in its constructor, and must come
        // before start(), which triggers the restore that reads it.
        rig.h.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(c.activeSubscription)));
        rig.start({200ms, 100ms});
        ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == c.view; }, 5000));
        drainEvents();
        EXPECT_FALSE(rig.gate->sessionCheckRunning());
        const size_t before = rig.checks();
        rig.resume();
        EXPECT_FALSE(rig.gate->resumeCheckPending());
        // Covers the 100 ms resume delay and two 200 ms check intervals, so either kind of check
        // would have been counted.
        QTest::qWait(400);
        EXPECT_EQ(rig.checks(), before);
    }
}

TEST(AuthGateState, UnderTheTestBindingNothingIsWatched)
{
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        GateRig rig(signedIn ? std::shared_ptr<FakeSecureValueStore>(signedInStore()) : signedOutStore());
        rig.testBinding = true;
        rig.start({100ms, 100ms});
        // The session is still restored and the view still follows it under the binding; the
        // policy refresh, the periodic check and the VPN stop are what stay away.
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
    // The controller outlives the disposal, so the logout below really changes the session. The
    // gate must keep its last view, Main, and stop no VPN.
    rig.gate->dispose();
    EXPECT_FALSE(rig.gate->sessionCheckRunning());
    const size_t before = rig.checks();
    rig.resume();
    runSync(rig.h.controller.logout());
    QTest::qWait(300);
    EXPECT_EQ(rig.checks(), before);
    EXPECT_EQ(rig.stops, 0);
    EXPECT_EQ(rig.gate->view(), View::Main);
}

TEST(AuthGateState, UnreadableKeyringShowsTheRestoreErrorAndRetryReachesSignIn)
{
    auto store = std::make_shared<LockedStore>();
    store->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
    GateRig rig(store);
    // Set before start() so that the restore's reads throw. The rig holds the same store object,
    // so the flag can be flipped between retries.
    store->locked = true;
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::RestoreError; }, 5000));
    // An unreadable store is not treated as signed out, which would have stopped the VPN.
    EXPECT_EQ(rig.stops, 0);
    rig.gate->retry();
    // RestoreError alone could be the view left from the first attempt. The second policy refresh
    // shows that the retry really ran.
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::RestoreError && rig.policy.refreshes == 2; }, 5000));

    store->locked = false;
    rig.gate->retry();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::SignIn; }, 5000));
    EXPECT_EQ(rig.views,
              (std::vector{View::RestoreError, View::Progress, View::RestoreError, View::Progress, View::SignIn}));
}

TEST(AuthGateState, EmailCodeRequestStartsTheCooldownAndRefusesASecondRequest)
{
    GateRig rig(signedOutStore());
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::SignIn; }, 5000));
    EXPECT_EQ(rig.form().emailCodeButtonLabel(), "Get code");

    // No address: nothing is sent, nothing is said.
    rig.form().setEmail("   ");
    runSync(rig.form().sendEmailCode(false));
    EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 0u);
    EXPECT_TRUE(rig.ui.snacks.empty());

    usermanager::RequestEmailCodeResponse sent;
    sent.set_success(true);
    rig.h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::reply(sent));
    rig.form().setEmail(" neo@example.org ");
    std::vector<bool> busy;
    QObject::connect(&rig.form(), &SignInFormState::busyChanged, [&] { busy.push_back(rig.form().busy()); });
    runSync(rig.form().sendEmailCode(false));
    const auto calls = callsOf(rig.h.server, paths::requestEmailCode);
    ASSERT_EQ(calls.size(), 1u);
    usermanager::RequestEmailCodeRequest request;
    ASSERT_TRUE(request.ParseFromString(calls[0].requestBytes));
    EXPECT_EQ(request.email(), "neo@example.org");
    EXPECT_EQ(busy, (std::vector{true, false}));
    EXPECT_TRUE(rig.form().codeSent());
    EXPECT_FALSE(rig.form().registrationCodeSent());
    EXPECT_EQ(rig.ui.snackTexts(), QStringList{"Code sent to email"});

    // The rig's clock moves only when the test advances it. One millisecond into a 120 s cool-down
    // leaves 119,999 ms, which rounds down to 119 s, shown as 1:59. Another 54,000 ms leaves
    // 65,999 ms, shown as 1:05.
    rig.clock.ms += 1;
    EXPECT_EQ(rig.form().resendSecondsLeft(), 119);
    EXPECT_EQ(rig.form().emailCodeButtonLabel(), "Retry in 1:59");
    rig.clock.ms += 54'000;
    EXPECT_EQ(rig.form().emailCodeButtonLabel(), "Retry in 1:05");

    // During the cool-down a request is refused without a call.
    runSync(rig.form().sendEmailCode(false));
    EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 1u);
    EXPECT_EQ(rig.ui.snackTexts().last(), "Resend will be available in 1:05");

    // Less than a second left: the next tick ends the cool-down.
    rig.clock.ms += 65'000;
    EXPECT_EQ(rig.form().resendSecondsLeft(), 0);
    // The clock now stands still with 999 ms left, so the cool-down must end on zero whole
    // seconds, not on the deadline having passed. The tick itself runs in real time, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return !rig.form().resendDeadline(); }, 3000));
    EXPECT_EQ(rig.form().emailCodeButtonLabel(), "Send code again");
}

TEST(AuthGateState, RefusedEmailCodeRequestSaysSoAndFreesTheButton)
{
    GateRig rig(signedOutStore());
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == View::SignIn; }, 5000));
    rig.h.server.enqueue(paths::requestEmailCode, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
    rig.form().setOptionalEmail("neo@example.org");
    // Passing true takes the address from the optional email field, the only one filled in here.
    runSync(rig.form().sendEmailCode(true));
    EXPECT_EQ(rig.h.calls(paths::requestEmailCode), 1u);
    EXPECT_FALSE(rig.form().busy());
    EXPECT_FALSE(rig.form().codeSent());
    // A failed request starts no cool-down, so the user can try again at once.
    EXPECT_FALSE(rig.form().resendDeadline());
    EXPECT_EQ(rig.ui.snackTexts(), QStringList{"Could not send the code. Try again."});
}

TEST(SignInTexts, CooldownTimesReadAsMinutesAndPaddedSecondsChineseTimeFirst)
{
    EXPECT_EQ(formatMinutesSeconds(119), "1:59");
    EXPECT_EQ(formatMinutesSeconds(65), "1:05");
    // Minutes are the whole part of seconds / 60 and are shown even when zero; the remainder is
    // padded to two digits, so 5 gives 0:05 and 120 gives 2:00.
    EXPECT_EQ(formatMinutesSeconds(5), "0:05");
    EXPECT_EQ(formatMinutesSeconds(120), "2:00");
    EXPECT_EQ(retryInText(lookupAppLocalizations(AppLanguage::ru), 119), "Повторно через 1:59");
    EXPECT_TRUE(retryInText(lookupAppLocalizations(AppLanguage::zh), 119).startsWith("1:59"));
    EXPECT_EQ(resendAvailableInText(lookupAppLocalizations(AppLanguage::ru), 5),
              "Повторная отправка будет доступна через 0:05");
}

} // namespace
} // namespace tavin::test
