// The full and background session checks against the TLS test server: one
// table of outcomes, and a sign-out that overtakes a held check.
#include "accounts/session_harness.h"

#include "accounts/session/session_rules.h"
#include "backend/backend_error_localization.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

enum class Check { full, background };

// One scenario of the outcome table. The row starts from an authorized session, its script sets up
// what the server or the self info step will answer, one check runs, and the remaining fields are
// what must hold afterwards.
struct OutcomeRow {
    const char *name;
    Check check;
    std::function<void(SessionHarness &)> script;
    AuthGateStatus expected;
    // Calls made by the row (after the warm-up).
    std::vector<std::pair<std::string, size_t>> calls;
    // none: not checked.
    std::optional<std::optional<QString>> networkError = std::nullopt;
    // Two layers of optional: an outer nullopt skips the check, while an outer value that holds an
    // empty optional demands that there is no error. In the rows a bare std::nullopt is the first,
    // and a default-constructed optional of QString is the second.
    std::optional<std::optional<QString>> lastError = std::nullopt;
    bool signedOut = false;
};

GetClientAppSnapshotResponse failedSnapshot(const std::string &code)
{
    GetClientAppSnapshotResponse snapshot;
    snapshot.set_success(false);
    snapshot.set_error_code(code);
    return snapshot;
}

usermanager::GetSelfInfoResponse failedSelfInfo(const std::string &code, const std::string &message = "")
{
    usermanager::GetSelfInfoResponse selfInfo;
    selfInfo.set_success(false);
    selfInfo.set_error_code(code);
    selfInfo.set_message(message);
    return selfInfo;
}

// An unsuccessful snapshot whose code has no meaning of its own, which sends the check on to self
// info; rows that test the self info step build on it.
void snapshotFalls(SessionHarness &h) { h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(failedSnapshot("x"))); }

QString localized(std::exception_ptr error) { return localizeSignInError(error); }

std::vector<OutcomeRow> outcomeRows()
{
    using S = AuthGateStatus;
    // Builds the exception a failed call should surface as, so the expected text is made from the
    // same code and message that the row's script sends: 14 is UNAVAILABLE, 5 is NOT_FOUND.
    const auto grpc = [](int code, const char *message) {
        return std::make_exception_ptr(GrpcStatusError(code, QString::fromLatin1(message)));
    };
    return {
        {"snapshot without profile falls back to self info and profile",
         Check::full,
         [](SessionHarness &h) {
             GetClientAppSnapshotResponse snapshot;
             snapshot.set_success(true);
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
             // Self info reports an active subscription and the profile does not; the next row has
             // it the other way round. Both end authorized, so one positive answer of the two is
             // enough.
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(selfInfoAnswer(true)));
             h.server.enqueue(paths::getMe, ScriptedAnswer::reply(meAnswer(false)));
         },
         S::authorized,
         {{paths::selfInfo, 1}, {paths::getMe, 1}},
         std::optional<QString>()},
        {"snapshot with a failed profile falls back too",
         Check::full,
         [](SessionHarness &h) {
             auto snapshot = snapshotAnswer(true);
             snapshot.mutable_profile()->set_success(false);
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(selfInfoAnswer(false)));
             h.server.enqueue(paths::getMe, ScriptedAnswer::reply(meAnswer(true)));
         },
         S::authorized,
         {{paths::selfInfo, 1}, {paths::getMe, 1}}},
        {"revoked device in the snapshot signs out",
         Check::full,
         [](SessionHarness &h) {
             // This code ends the session at once: self info is not asked, and no network error is
             // left behind.
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(failedSnapshot("account_device_revoked")));
         },
         S::unauthenticated,
         {{paths::selfInfo, 0}},
         std::optional<QString>(),
         std::nullopt,
         true},
        {"device not found in the snapshot falls back; full check goes on to the profile",
         Check::full,
         [](SessionHarness &h) {
             // Unlike the revoked code, not found in the snapshot is not final. Self info repeats
             // it and the full check still loads the profile; as that is inactive, plans are
             // offered and the code supplies the last error's text.
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(failedSnapshot("account_device_not_found")));
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("account_device_not_found")));
             h.server.enqueue(paths::getMe, ScriptedAnswer::reply(meAnswer(false)));
             h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
         },
         S::noSubscription,
         {{paths::selfInfo, 1}, {paths::getMe, 1}},
         std::nullopt,
         signInErrorText("account_device_not_found", "")},
        {"device not found in self info signs out in the background",
         Check::background,
         [](SessionHarness &h) {
             // The same two answers as in the full row before, but in the background not found
             // from self info is final and the profile is not requested.
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(failedSnapshot("account_device_not_found")));
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("account_device_not_found")));
         },
         S::unauthenticated,
         {{paths::getMe, 0}},
         std::nullopt,
         std::nullopt,
         true},
        {"the message device not found signs out from self info",
         Check::full,
         [](SessionHarness &h) {
             // Here the code is empty and only the message tells. Even a full check signs out on
             // it, while the code account_device_not_found above went on to the profile.
             snapshotFalls(h);
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("", "device not found")));
         },
         S::unauthenticated,
         {{paths::getMe, 0}},
         std::nullopt,
         std::nullopt,
         true},
        {"subscription required with an active profile is authorized",
         Check::full,
         [](SessionHarness &h) {
             // The refusal by self info is overruled by an active profile, which the full check
             // loads before it decides.
             snapshotFalls(h);
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("subscription_required")));
             h.server.enqueue(paths::getMe, ScriptedAnswer::reply(meAnswer(true)));
         },
         S::authorized,
         {{paths::getMe, 1}}},
        {"subscription required with an inactive profile offers plans",
         Check::full,
         [](SessionHarness &h) {
             snapshotFalls(h);
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("subscription_required")));
             h.server.enqueue(paths::getMe, ScriptedAnswer::reply(meAnswer(false)));
             h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
         },
         S::noSubscription,
         {{paths::getMe, 1}},
         std::nullopt,
         signInErrorText("subscription_required", "")},
        {"subscription required in the background",
         Check::background,
         [](SessionHarness &h) {
             // The background check takes the refusal at its word: it skips the profile and goes
             // straight to the plan list.
             snapshotFalls(h);
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("subscription_required")));
             h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
         },
         S::noSubscription,
         {{paths::getMe, 0}, {paths::listSubscriptions, 1}},
         std::optional<QString>(),
         signInErrorText("subscription_required", "")},
        {"another unsuccessful self info in the background is transient",
         Check::background,
         [](SessionHarness &h) {
             // An unsuccessful answer with neither code nor message decides nothing, so the status
             // stays and a network error with a fixed text is recorded.
             snapshotFalls(h);
             h.server.enqueue(paths::selfInfo, ScriptedAnswer::reply(failedSelfInfo("", "")));
         },
         S::authorized,
         {{paths::getMe, 0}},
         QStringLiteral("background self-info check failed")},
        {"an expired subscription is none",
         Check::background,
         [](SessionHarness &h) {
             auto snapshot = snapshotAnswer(false);
             // One second past the end is already expired: with the present at kNowSeconds, an end
             // of kNowSeconds - 1 gives noSubscription.
             snapshot.mutable_profile()->set_subscription_expires_at_unix(kNowSeconds - 1);
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
         },
         S::noSubscription,
         {{paths::listSubscriptions, 1}},
         std::optional<QString>()},
        {"a running subscription by its end time",
         Check::background,
         [](SessionHarness &h) {
             auto snapshot = snapshotAnswer(false);
             // The snapshot is built as inactive, yet an end 60 seconds ahead makes the session
             // authorized, so the end time counts on its own. The plan list is still requested
             // once.
             snapshot.mutable_profile()->set_subscription_expires_at_unix(kNowSeconds + 60);
             h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
         },
         S::authorized,
         {{paths::listSubscriptions, 1}}},
        {"16 refresh token replay detected signs out",
         Check::full,
         [](SessionHarness &h) {
             // The message decides here, not the status code alone: the same code 16 with the
             // message expired, in the next row, keeps the session. The empty list means that no
             // call counts are compared.
             h.server.enqueue(paths::snapshot,
                              ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "refresh token replay detected"));
         },
         S::unauthenticated,
         {},
         std::nullopt,
         std::nullopt,
         true},
        {"16 with another message keeps an authorized session",
         Check::full,
         [](SessionHarness &h) {
             // Code 16 with an ordinary message leads to one token refresh call; the check then
             // keeps the session and leaves no network error.
             h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "expired"));
         },
         S::authorized,
         {{paths::refreshToken, 1}},
         std::optional<QString>()},
        {"16 with another message in the background keeps the session",
         Check::background,
         [](SessionHarness &h) {
             h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "expired"));
         },
         S::authorized,
         {{paths::refreshToken, 1}},
         std::optional<QString>()},
        {"7 user_not_found during a full check signs out",
         Check::full,
         [](SessionHarness &h) {
             // A new token cannot bring back a missing user, so no refresh is tried before signing
             // out.
             h.server.enqueue(paths::snapshot,
                              ScriptedAnswer::fail(grpc::StatusCode::PERMISSION_DENIED, "user_not_found"));
         },
         S::unauthenticated,
         {{paths::refreshToken, 0}},
         std::nullopt,
         std::nullopt,
         true},
        {"16 replay in the background signs out",
         Check::background,
         [](SessionHarness &h) {
             h.server.enqueue(paths::snapshot,
                              ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "refresh token replay detected"));
         },
         S::unauthenticated,
         {},
         std::nullopt,
         std::nullopt,
         true},
        {"unavailable keeps the status with the localized text",
         Check::full,
         [](SessionHarness &h) {
             h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
         },
         S::authorized,
         {},
         localized(grpc(14, "down"))},
        {"any other status offers plans with the sign-in text",
         Check::full,
         [](SessionHarness &h) {
             // On a status with no rule of its own a full check gives up the authorized state and
             // offers plans, with the text in lastError. The background row below gets the same
             // answer, keeps the state and puts the text in networkError.
             h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::NOT_FOUND, "gone"));
             h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
         },
         S::noSubscription,
         {{paths::listSubscriptions, 1}},
         std::nullopt,
         localized(grpc(5, "gone"))},
        {"any other status in the background is transient",
         Check::background,
         [](SessionHarness &h) {
             h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::NOT_FOUND, "gone"));
         },
         S::authorized,
         {},
         localized(grpc(5, "gone"))},
        {"timeout keeps the status",
         Check::full,
         [](SessionHarness &h) {
             snapshotFalls(h);
             // The exception is set on the harness and not sent by the server, so the snapshot has
             // to fall first for the check to reach the self info step where it is raised.
             h.selfInfoFailure = std::make_exception_ptr(TimeoutException());
         },
         S::authorized,
         {},
         QStringLiteral("Превышено время ожидания")},
        {"timeout in the background",
         Check::background,
         [](SessionHarness &h) {
             snapshotFalls(h);
             h.selfInfoFailure = std::make_exception_ptr(TimeoutException());
         },
         S::authorized,
         {},
         QStringLiteral("Превышено время ожидания")},
        {"any other error offers plans",
         Check::full,
         [](SessionHarness &h) {
             snapshotFalls(h);
             // An exception that is not a timeout is no reason to keep the status in a full check:
             // plans are offered and its text becomes the last error.
             h.selfInfoFailure = std::make_exception_ptr(StateError(QStringLiteral("broken")));
             h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
         },
         S::noSubscription,
         {{paths::listSubscriptions, 1}},
         std::nullopt,
         localized(std::make_exception_ptr(StateError(QStringLiteral("broken"))))},
    };
}

} // namespace

TEST(SessionChecks, OutcomeTable)
{
    for (const auto &row : outcomeRows()) {
        SCOPED_TRACE(row.name);
        // A fresh harness for each row keeps queued answers, stored tokens and recorded statuses
        // from leaking into the next one.
        SessionHarness h;
        h.signInToAuthorized();
        ASSERT_EQ(h.controller.status(), AuthGateStatus::authorized);
        // Signing in may make calls of its own, so each count is taken as a difference: a path at
        // 1 before and 2 after counts as 1.
        std::map<std::string, size_t> before;
        for (const auto &[path, count] : row.calls)
            before[path] = h.calls(path);

        // Scripted only after the sign-in, which could otherwise use up the queued answers.
        row.script(h);
        if (row.check == Check::full)
            runSync(h.controller.refreshSession());
        else
            runSync(h.controller.refreshInBackground());

        EXPECT_EQ(h.controller.status(), row.expected);
        for (const auto &[path, count] : row.calls)
            EXPECT_EQ(h.calls(path) - before[path], count) << path;
        if (row.networkError) {
            EXPECT_EQ(h.controller.networkError(), *row.networkError);
        }
        if (row.lastError) {
            EXPECT_EQ(h.controller.lastError(), *row.lastError);
        }
        EXPECT_EQ(h.controller.isSignedOut(), row.signedOut);
        if (row.signedOut) {
            // The stored session is gone too.
            EXPECT_FALSE(runSync(h.store->read(QStringLiteral("grpc_access_token"), false)));
            EXPECT_FALSE(h.controller.profile());
        }
        // A background check from authorized never shows the progress state.
        if (row.check == Check::background) {
            // Looks at the recorded statuses and not just the last one, so a progress state shown
            // for a moment is caught too.
            for (auto status : h.statuses)
                EXPECT_NE(status, AuthGateStatus::checkingSubscription);
        }
    }
}

TEST(SessionChecks, FullCheckFromLoadingShowsProgressThenLands)
{
    SessionHarness h;
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(false)));
    h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    runSync(h.controller.refreshSession());
    // The whole sequence is compared: with no sign-in beforehand, the check reports progress once
    // and then its result, with nothing in between.
    EXPECT_EQ(h.statuses, (std::vector{AuthGateStatus::checkingSubscription, AuthGateStatus::noSubscription}));
    ASSERT_EQ(h.controller.offeredPlans().size(), 1);
    EXPECT_EQ(h.controller.offeredPlans()[0].id, QString("sub-5g-month"));
    EXPECT_EQ(h.controller.subscriptionId(), QString("sub-month"));
}

TEST(SessionChecks, SignOutDuringAHeldCheckLeavesItsLateAnswersInert)
{
    SessionHarness h;
    auto hold = std::make_shared<Hold>();
    auto snapshot = snapshotAnswer(true);
    // A login used nowhere else in this test, so a late answer that got through would show up in
    // the identity.
    snapshot.mutable_profile()->set_login("late@example.org");
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot).heldBy(hold));

    auto check = h.controller.refreshSession();
    // Signing out before the request has reached the server would not test an overtaken check, so
    // the test waits for the call to be recorded.
    ASSERT_TRUE(runSync(eventually([&] { return h.calls(paths::snapshot) == 1; })));
    runSync(h.controller.logout());
    EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    const auto statusesAtSignOut = h.statuses;

    hold->release();
    runSync(std::move(check));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    EXPECT_EQ(h.statuses, statusesAtSignOut);
    EXPECT_FALSE(h.controller.profile());
    EXPECT_FALSE(h.controller.identity());
    EXPECT_EQ(h.calls(paths::selfInfo), 0u);
}

TEST(SessionChecks, ListsNotifyOnEveryAssignmentValuesOnlyOnChange)
{
    SessionHarness h;
    int plans = 0;
    int subscription = 0;
    QObject::connect(&h.controller, &SessionController::offeredPlansChanged, [&] { ++plans; });
    QObject::connect(&h.controller, &SessionController::subscriptionIdChanged, [&] { ++subscription; });
    // Both rounds get the same answers. The subscription id changes only in the first, so it
    // notifies once; the plan list is assigned in both and notifies twice though its content is
    // equal.
    for (int i = 0; i < 2; ++i) {
        h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
        runSync(h.controller.refreshSession());
    }
    EXPECT_EQ(subscription, 1);
    EXPECT_EQ(plans, 2);
}

TEST(SessionChecks, AFullCheckThatMeetsARunningOneLandsWhereThatOneStarted)
{
    SessionHarness h;
    auto hold = std::make_shared<Hold>();
    // Answers are used in the order queued: the first check takes the held success, the second the
    // failure. Waiting for the first call below fixes which check gets which.
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)).heldBy(hold));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));

    auto first = h.controller.refreshSession();
    ASSERT_TRUE(runSync(eventually([&] { return h.calls(paths::snapshot) == 1; })));
    // The second check finds checkingSubscription; its network failure must
    // not leave the progress view up.
    runSync(h.controller.refreshSession());
    // Read while the first check is still held, so this status is the work of the second check's
    // failure alone.
    EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);
    hold->release();
    runSync(std::move(first));
    EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);
}

TEST(SessionChecks, SnapshotServersQuotaAndPlans)
{
    SessionHarness h;
    int quotaSteps = 0;
    auto snapshot = snapshotAnswer(false);
    auto *route = snapshot.add_routes()->mutable_route();
    route->set_route_id("route-de-1");
    route->set_country_code("DE");
    snapshot.mutable_quota()->set_balance_bytes(5);
    *snapshot.add_subscriptions() = plansAnswer().subscriptions(0);
    snapshot.mutable_profile()->set_login("neo@example.org");
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshot));
    h.server.enqueue(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
    QObject::connect(&h.controller, &SessionController::trafficQuotaChanged, [&] { ++quotaSteps; });
    runSync(h.controller.refreshSession());

    EXPECT_EQ(h.controller.status(), AuthGateStatus::noSubscription);
    ASSERT_EQ(h.controller.servers().size(), 1);
    // The code shown for a server is the country code of the route, not its route id.
    EXPECT_EQ(h.controller.servers()[0]["code"], "DE");
    EXPECT_EQ(h.controller.allPlans().size(), 1);
    EXPECT_EQ(h.controller.offeredPlans().size(), 1);
    EXPECT_EQ(h.controller.identity(), QString("neo@example.org"));
    // The profile's quota step, then the route's quota state.
    EXPECT_EQ(quotaSteps, 2);
    EXPECT_EQ(h.controller.trafficQuota().balanceBytes, 5);
    EXPECT_EQ(h.controller.trafficQuota().routeCode, "TAVIN_5G");

    // Signing out empties the servers and the offered plans but keeps the full plan list.
    runSync(h.controller.logout());
    EXPECT_TRUE(h.controller.servers().isEmpty());
    EXPECT_TRUE(h.controller.offeredPlans().isEmpty());
    EXPECT_EQ(h.controller.allPlans().size(), 1);
}
