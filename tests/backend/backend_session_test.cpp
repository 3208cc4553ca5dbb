// The session holder against the local TLS test server: the shared refresh,
// its outcomes, and sign-out or sign-in while a refresh is held.
#include "common/session_test_support.h"

#include "usermanager.pb.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

const std::string kGetMe = "/usermanager.UserManager/GetMe";
const std::string kRefresh = "/usermanager.UserManager/RefreshToken";

// The empty defaults describe an answer that renews the access token alone; the holder then keeps
// its stored refresh token and user id.
usermanager::RefreshTokenResponse refreshed(const char *access, const char *refresh = "", const char *user = "")
{
    usermanager::RefreshTokenResponse response;
    response.set_success(true);
    response.set_access_token(access);
    response.set_refresh_token(refresh);
    response.set_user_id(user);
    return response;
}

// Leaves the access token empty, so even with success set to true the answer gives the holder
// nothing to retry with.
usermanager::RefreshTokenResponse refusedRefresh(bool success, const char *errorCode)
{
    usermanager::RefreshTokenResponse response;
    response.set_success(success);
    response.set_error_code(errorCode);
    return response;
}

// One server, one store and one BackendApi per session. The order of the members matters: api is
// built from server and store, so it is declared after them and destroyed before them. Tasks from
// getMe use this object through its pointer, so they must be finished before it goes away.
struct Session {
    TestBackendServer server;
    std::shared_ptr<FakeSecureValueStore> store = signedInStore();
    BackendApi api{server.endpoint(), store};
    int refused = 0;

    // One authorised GetMe on its own channel; counts the attempts refused with 16.
    QCoro::Task<usermanager::GetMeResponse> getMe()
    {
        auto channel = co_await api.openUserManagerConnection();
        // co_await is not allowed inside a catch block, so the error is kept here, the channel is
        // shut down on both paths, and the error is rethrown after that.
        std::exception_ptr failure;
        usermanager::GetMeResponse response;
        // Named: g++ 12 destroys a lambda temporary inside a co_await operand twice.
        std::function<QCoro::Task<usermanager::GetMeResponse>(CallOptions)> call =
            [this, channel](CallOptions options) { return attempt(channel, std::move(options)); };
        try {
            auto task = api.runAuthorized<usermanager::GetMeResponse>(10s, std::move(call));
            response = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await channel->shutdown();
        if (failure)
            std::rethrow_exception(failure);
        co_return response;
    }

    // Channel and options are taken by value, so the coroutine frame owns them until the call
    // ends. runAuthorized may come here twice for one getMe, before and after a refresh.
    QCoro::Task<usermanager::GetMeResponse> attempt(std::shared_ptr<BackendChannel> channel, CallOptions options)
    {
        try {
            co_return co_await channel->unary<usermanager::GetMeResponse>(
                QString::fromStdString(kGetMe), usermanager::GetMeRequest(), std::move(options));
        } catch (const GrpcStatusError &error) {
            // Adds one for status 16 and nothing for other codes. The rethrow matters, since
            // runAuthorized must see the refusal to start a refresh.
            refused += error.code() == 16;
            throw;
        }
    }

    // Looks at both memory and storage, because storage is read again after clearSession and a
    // leftover key could return with it.
    bool signedOut() const
    {
        return !api.accessToken() && !api.refreshToken() && !api.userId()
            && !store->values.contains("grpc_access_token") && !store->values.contains("grpc_refresh_token")
            && !store->values.contains("grpc_user_id");
    }
};

} // namespace

TEST(BackendSession, ConcurrentRefusedCallsShareOneRefresh)
{
    Session s;
    auto hold = std::make_shared<Hold>();
    for (int i = 0; i < 3; ++i)
        s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "token expired"));
    s.server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("access-2", "refresh-2")).heldBy(hold));

    // A QCoro task starts running when it is created, so the three calls overlap before the first
    // of them is awaited.
    auto first = s.getMe();
    auto second = s.getMe();
    auto third = s.getMe();
    // All three are refused and waiting before the refresh may answer.
    ASSERT_TRUE(runSync(eventually([&] { return s.refused == 3 && callsTo(s.server, kRefresh) == 1; })));
    EXPECT_TRUE(s.api.isRefreshInFlight());
    hold->release();
    runSync(std::move(first));
    runSync(std::move(second));
    runSync(std::move(third));

    EXPECT_FALSE(s.api.isRefreshInFlight());
    EXPECT_EQ(callsTo(s.server, kRefresh), 1u);
    const auto getMeCalls = callsOf(s.server, kGetMe);
    // Three refused attempts plus three retries; the queue held just three failures, so the
    // retries get through.
    ASSERT_EQ(getMeCalls.size(), 6u);
    int retriesWithNewToken = 0;
    for (const auto &call : getMeCalls)
        retriesWithNewToken += call.header("authorization") == "Bearer access-2";
    EXPECT_EQ(retriesWithNewToken, 3);

    // The refresh goes out with client metadata only.
    const auto refresh = callsOf(s.server, kRefresh).at(0);
    EXPECT_FALSE(refresh.header("authorization"));
    EXPECT_EQ(refresh.headerNamesWithPrefix("x-tavin-").size(), 9u);
    const auto request = refresh.request<usermanager::RefreshTokenRequest>();
    EXPECT_EQ(request.refresh_token(), "refresh-1");
    EXPECT_EQ(request.client_device_id(), kDeviceId.toStdString());
    EXPECT_EQ(s.store->values.value("grpc_access_token"), "access-2");
    EXPECT_EQ(s.store->values.value("grpc_refresh_token"), "refresh-2");
    // The refresh answer named no user, so the stored one stays.
    EXPECT_EQ(s.store->values.value("grpc_user_id"), "user-1");

    // A call refused after the refresh completed starts a new one.
    s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, ""));
    s.server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("access-3")));
    runSync(s.getMe());
    EXPECT_EQ(callsTo(s.server, kRefresh), 2u);
}

// Every row starts with one refused GetMe and adds its own script for the refresh and, if needed,
// the second attempt. The checks ask which error reaches the caller and whether the session
// survives.
TEST(BackendSession, RefreshOutcomes)
{
    // Retried: the second attempt succeeds. FirstFailure: the refresh was refused, so the caller
    // gets the original "first" error and no retry is made. RefreshFailure: the caller gets a
    // later error, from the refresh call itself or from the second attempt.
    enum Outcome { Retried, FirstFailure, RefreshFailure };
    struct Case {
        const char *name;
        std::function<void(TestBackendServer &)> script;
        Outcome outcome;
        bool signedOut;
        const char *accessAfter; // when still signed in
    } cases[] = {
        {"new tokens",
         [](auto &server) { server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("a2", "r2", "u2"))); }, Retried,
         false, "a2"},
        {"access token only keeps refresh token and user",
         [](auto &server) { server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("a2"))); }, Retried, false, "a2"},
        {"success without access token, revoked device with blanks",
         [](auto &server) {
             // Success without an access token counts as a refusal. The error code is trimmed
             // before it is compared, so the blanks do not prevent the sign-out.
             server.enqueue(kRefresh, ScriptedAnswer::reply(refusedRefresh(true, " account_device_revoked ")));
         },
         FirstFailure, true, nullptr},
        {"revoked code in capitals is not revoked",
         [](auto &server) {
             // Error codes are compared with their case, unlike the status message in the next
             // row, so the session stays.
             server.enqueue(kRefresh, ScriptedAnswer::reply(refusedRefresh(false, "ACCOUNT_DEVICE_REVOKED")));
         },
         FirstFailure, false, "access-1"},
        {"status 3 with a fatal message in capitals",
         [](auto &server) {
             server.enqueue(kRefresh,
                            ScriptedAnswer::fail(grpc::StatusCode::INVALID_ARGUMENT, "  Refresh Token Is Invalid "));
         },
         FirstFailure, true, nullptr},
        {"status 16 with another message",
         [](auto &server) {
             server.enqueue(kRefresh, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "expired"));
         },
         FirstFailure, false, "access-1"},
        {"transport failure never signs out",
         [](auto &server) {
             // This text signs out when it comes with status 16 in the next row, but with
             // UNAVAILABLE it is ignored: a broken connection says nothing about the account.
             server.enqueue(kRefresh, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "user_not_found"));
         },
         RefreshFailure, false, "access-1"},
        {"second attempt refused with a fatal message",
         [](auto &server) {
             server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("a2")));
             // The refresh succeeds and brings a2, then the server refuses the second attempt too.
             // The fatal message ends the session, and no second refresh follows.
             server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, " USER_NOT_FOUND"));
         },
         RefreshFailure, true, nullptr},
        {"second attempt refused otherwise",
         [](auto &server) {
             server.enqueue(kRefresh, ScriptedAnswer::reply(refreshed("a2")));
             server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "still no"));
         },
         RefreshFailure, false, "a2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "first"));
        c.script(s.server);
        std::optional<GrpcStatusError> failure;
        try {
            runSync(s.getMe());
        } catch (const GrpcStatusError &error) {
            failure = error;
        }
        switch (c.outcome) {
        case Retried: {
            EXPECT_FALSE(failure);
            const auto attempts = callsOf(s.server, kGetMe);
            ASSERT_EQ(attempts.size(), 2u);
            // The retry goes over the call's own channel, the refresh over one of its own.
            EXPECT_EQ(attempts[0].peerPort(), attempts[1].peerPort());
            EXPECT_NE(callsOf(s.server, kRefresh).at(0).peerPort(), attempts[0].peerPort());
            break;
        }
        case FirstFailure:
            // ASSERT leaves the whole test here, which keeps the next line from reading an empty
            // optional; the remaining rows are then not run.
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->statusMessage(), QString("first"));
            EXPECT_EQ(callsTo(s.server, kGetMe), 1u);
            break;
        case RefreshFailure:
            ASSERT_TRUE(failure);
            EXPECT_NE(failure->statusMessage(), QString("first"));
            break;
        }
        // One refresh per call is the limit, also for the rows whose second attempt ends with
        // status 16 again, so a token the server keeps refusing cannot cause a loop.
        EXPECT_EQ(callsTo(s.server, kRefresh), 1u);
        EXPECT_LE(callsTo(s.server, kGetMe), 2u);
        EXPECT_EQ(s.signedOut(), c.signedOut);
        // accessAfter is null in the signed-out rows, so it may be read only inside this branch.
        if (!c.signedOut) {
            EXPECT_EQ(s.api.accessToken(), QString(c.accessAfter));
            EXPECT_EQ(s.store->values.value("grpc_access_token"), c.accessAfter);
        }
        // Tied to the row's name: rename both together, or these checks stop running.
        if (std::string(c.name) == "access token only keeps refresh token and user") {
            EXPECT_EQ(s.store->values.value("grpc_refresh_token"), "refresh-1");
            EXPECT_EQ(s.store->values.value("grpc_user_id"), "user-1");
        }
    }
}

TEST(BackendSession, RefusalsThatDoNotRefresh)
{
    {
        SCOPED_TRACE("permission denied");
        Session s;
        s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::PERMISSION_DENIED, "no"));
        EXPECT_EQ(statusOf(s.getMe()), 7);
        EXPECT_EQ(callsTo(s.server, kRefresh), 0u);
    }
    {
        SCOPED_TRACE("no refresh token stored");
        Session s;
        // Nothing can be refreshed without this token, so the caller gets the refusal itself and
        // the access token stays in place.
        s.store->values.remove("grpc_refresh_token");
        s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "first"));
        EXPECT_EQ(statusOf(s.getMe()), 16);
        EXPECT_EQ(callsTo(s.server, kRefresh), 0u);
        EXPECT_EQ(s.api.accessToken(), QString("access-1"));
    }
    {
        SCOPED_TRACE("after clearSession storage is read again and the call has no token");
        Session s;
        runSync(s.api.clearSession());
        runSync(s.getMe());
        EXPECT_FALSE(callsOf(s.server, kGetMe).at(0).header("authorization"));
        EXPECT_TRUE(s.signedOut());
    }
}

// The refresh belongs to the old session. What it brings after a sign-out or sign-in must be
// dropped, in memory and in storage, or "late-access" would undo the user's action. The waiting
// call is still retried, with the token of the session that is current by then.
TEST(BackendSession, SignOutOrSignInDuringAHeldRefreshWins)
{
    for (const bool signIn : {false, true}) {
        SCOPED_TRACE(signIn ? "sign-in" : "sign-out");
        Session s;
        auto hold = std::make_shared<Hold>();
        s.server.enqueue(kGetMe, ScriptedAnswer::fail(grpc::StatusCode::UNAUTHENTICATED, "first"));
        s.server.enqueue(kRefresh,
                         ScriptedAnswer::reply(refreshed("late-access", "late-refresh", "late-user")).heldBy(hold));
        auto call = s.getMe();
        // The server must have received the refresh before the session changes; otherwise the
        // change would simply come first and the overlap would not be tested.
        ASSERT_TRUE(runSync(eventually([&] { return callsTo(s.server, kRefresh) == 1; })));
        if (signIn) {
            usermanager::AuthenticateResponse auth;
            auth.set_success(true);
            auth.set_access_token("new-access");
            auth.set_refresh_token("new-refresh");
            auth.set_user_id("new-user");
            runSync(s.api.storeAuthResponseTokens(auth));
        } else {
            runSync(s.api.clearSession());
        }
        hold->release();
        runSync(std::move(call));
        // The refresh has to settle too, so that a late answer wrongly applied would show in the
        // checks below.
        ASSERT_TRUE(runSync(eventually([&] { return !s.api.isRefreshInFlight(); })));

        const auto retry = callsOf(s.server, kGetMe).at(1);
        if (signIn) {
            EXPECT_EQ(retry.header("authorization"), "Bearer new-access");
            EXPECT_EQ(s.api.accessToken(), QString("new-access"));
            EXPECT_EQ(s.api.refreshToken(), QString("new-refresh"));
            EXPECT_EQ(s.store->values.value("grpc_access_token"), "new-access");
            EXPECT_EQ(s.store->values.value("grpc_refresh_token"), "new-refresh");
            EXPECT_EQ(s.store->values.value("grpc_user_id"), "new-user");
        } else {
            EXPECT_FALSE(retry.header("authorization"));
            EXPECT_TRUE(s.signedOut());
        }
    }
}

TEST(BackendSession, StoringSignInTokens)
{
    Session s;
    usermanager::AuthenticateResponse auth;
    auth.set_success(true);
    auth.set_access_token("access-2");
    runSync(s.api.storeAuthResponseTokens(auth));
    // An empty refresh token or user id keeps what is stored.
    EXPECT_EQ(s.store->values.value("grpc_access_token"), "access-2");
    EXPECT_EQ(s.store->values.value("grpc_refresh_token"), "refresh-1");
    EXPECT_EQ(s.store->values.value("grpc_user_id"), "user-1");
    EXPECT_EQ(s.api.refreshToken(), QString("refresh-1"));

    // An answer with success false, or without an access token, must change nothing: neither the
    // access token nor the generation.
    const quint64 generation = s.api.sessionGeneration();
    usermanager::AuthenticateResponse refused;
    refused.set_success(false);
    refused.set_access_token("ignored");
    runSync(s.api.storeAuthResponseTokens(refused));
    usermanager::AuthenticateResponse noToken;
    noToken.set_success(true);
    runSync(s.api.storeAuthResponseTokens(noToken));
    EXPECT_EQ(s.api.sessionGeneration(), generation);
    EXPECT_EQ(s.api.accessToken(), QString("access-2"));
}

TEST(BackendSession, ALateKeychainReadDoesNotOverwriteASignIn)
{
    Session s;
    // The load is started but not awaited until the sign-in is stored, so its result can arrive
    // last. It would bring the older stored values, which must not replace the fresh ones.
    auto loading = s.api.ensureTokensLoaded();
    usermanager::AuthenticateResponse auth;
    auth.set_success(true);
    auth.set_access_token("fresh");
    auth.set_refresh_token("fresh-refresh");
    auth.set_user_id("fresh-user");
    runSync(s.api.storeAuthResponseTokens(auth));
    runSync(std::move(loading));
    EXPECT_EQ(s.api.accessToken(), QString("fresh"));
    EXPECT_EQ(s.api.refreshToken(), QString("fresh-refresh"));
    EXPECT_EQ(s.api.userId(), QString("fresh-user"));
}

TEST(BackendSession, ASignOutDuringTheKeychainReadKeepsTheSessionCleared)
{
    Session s;
    // Replaces the whole map, so that the final isEmpty check concerns these three keys alone.
    s.store->values = {
        {"grpc_access_token", "old-access"}, {"grpc_refresh_token", "old-refresh"}, {"grpc_user_id", "old-user"}};
    // Both tasks are started before either is awaited, so the sign-out falls into the running
    // read. The old values must then remain neither in memory nor in storage.
    auto loading = s.api.ensureTokensLoaded();
    auto clearing = s.api.clearSession();
    runSync(std::move(loading));
    runSync(std::move(clearing));
    EXPECT_EQ(s.api.accessToken(), std::nullopt);
    EXPECT_EQ(s.api.refreshToken(), std::nullopt);
    EXPECT_EQ(s.api.userId(), std::nullopt);
    EXPECT_TRUE(s.store->values.isEmpty());
}
