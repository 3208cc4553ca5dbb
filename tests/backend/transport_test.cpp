// The transport against a real local TLS gRPC server.
#include "common/fake_secure_value_store.h"
#include "common/log_capture.h"
#include "common/run_sync.h"
#include "common/wait_until.h"
#include "test_backend_server.h"

#include "backend/backend_api.h"
#include "backend/backend_channel.h"
#include "core/async.h"
#include "core/logger.h"

#include "usermanager.pb.h"
#include "xray.pb.h"

#include <grpc/support/log.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace tavin;
using namespace std::chrono_literals;
using tavin::test::eventually;
using tavin::test::FakeSecureValueStore;
using tavin::test::Hold;
using tavin::test::runSync;
using tavin::test::ScriptedAnswer;
using tavin::test::TestBackendServer;
using tavin::test::TestPki;

namespace {

// The test CA must be the trusted root before the first TLS channel exists.
class PkiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestPki::instance(); }
};
// The same path in two string types: the client calls take a QString, the server's script and
// records a std::string.
const QString kGetMe = QStringLiteral("/usermanager.UserManager/GetMe");
const std::string kGetMePath = kGetMe.toStdString();

// Makes one GetMe call on a connection of its own: runOnConnection() opens the channel, runs the
// body and shuts the channel down, also on failure. The parameters are taken by value because a
// coroutine keeps its own copies across suspension, while references could outlive the caller's
// temporaries.
QCoro::Task<usermanager::GetMeResponse> getMe(BackendEndpoint endpoint, CallOptions options)
{
    // Named: g++ 12 destroys a lambda temporary inside a co_await operand twice.
    auto body = [options](std::shared_ptr<BackendChannel> &channel) {
        return channel->unary<usermanager::GetMeResponse>(kGetMe, usermanager::GetMeRequest(), options);
    };
    // body is a local in the coroutine frame, so it stays alive until the awaited call below has
    // finished.
    auto call = runOnConnection(BackendChannel::open(endpoint), body);
    co_return co_await std::move(call);
}

// Polls, because the server notices a closed client socket slightly later than the client's call
// returns.
bool noConnectionLeft(const TestBackendServer &server)
{
    return runSync(eventually([&] { return server.establishedClientConnections() == 0; }));
}

// Turns the outcome into a number that can be compared: the gRPC code of the failure, or 0 if
// nothing was thrown, which is also gRPC's OK. Other exception types pass through and fail the
// test.
int statusOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const GrpcStatusError &error) {
        return error.code();
    }
    return 0;
}

// Presets the rollout hash so that the header made from it has a known value to compare with.
std::shared_ptr<FakeSecureValueStore> storeWithHash()
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(QStringLiteral("client_version_rollout_hash"),
                         QStringLiteral("00112233445566778899aabbccddeeff"));
    return store;
}

} // namespace

TEST(BackendTransport, CallsCarryClientHeadersAuthorityAndANewConnectionEach)
{
    TestBackendServer server;
    usermanager::GetMeResponse scripted;
    scripted.set_success(true);
    scripted.set_login("логин");
    // Only the first of the three calls is scripted; the other two get the server's default
    // answer, since just their headers are checked.
    server.enqueue(kGetMePath, ScriptedAnswer::reply(scripted));
    BackendApi api(server.endpoint(), storeWithHash());

    // The store holds no access token yet, so even the authorized options send no authorization
    // header in this first call.
    const auto first = runSync(getMe(server.endpoint(), api.authorizedCallOptions(10s)));
    EXPECT_TRUE(first.success());
    EXPECT_EQ(first.login(), "логин");
    EXPECT_TRUE(noConnectionLeft(server));

    api.setAccessToken(QStringLiteral("access-1"));
    runSync(getMe(server.endpoint(), api.authorizedCallOptions(10s)));
    EXPECT_TRUE(noConnectionLeft(server));
    // The token is still set here, but these options leave it out, as calls[2] shows below.
    runSync(getMe(server.endpoint(), api.clientMetadataCallOptions(10s)));
    EXPECT_TRUE(noConnectionLeft(server));

    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 3u);
    const std::set<std::string> expectedNames = {"x-tavin-app-name",
                                                 "x-tavin-client-platform",
                                                 "x-tavin-distribution-channel",
                                                 "x-tavin-client-version",
                                                 "x-tavin-client-build",
                                                 "x-tavin-protocol-version",
                                                 "x-tavin-xray-config-schema-version",
                                                 "x-tavin-install-rollout-hash",
                                                 "x-tavin-client-capabilities"};
    std::set<int> peerPorts;
    for (const auto &call : calls) {
        const auto names = call.headerNamesWithPrefix("x-tavin-");
        // The count is checked as well as the set because a set hides duplicates: one header sent
        // twice gives 10 names here and still the same set.
        EXPECT_EQ(names.size(), 9u);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
        EXPECT_EQ(call.path, kGetMePath);
        EXPECT_EQ(call.authority, "localhost");
        peerPorts.insert(call.peerPort());
    }
    EXPECT_EQ(calls[0].header("x-tavin-install-rollout-hash"), "00112233445566778899aabbccddeeff");
    EXPECT_EQ(calls[0].header("x-tavin-client-build"), "5");
    EXPECT_FALSE(calls[0].header("authorization"));
    EXPECT_EQ(calls[1].header("authorization"), "Bearer access-1");
    EXPECT_FALSE(calls[2].header("authorization"));
    // Each connection has its own client port, so a connection shared by two calls would leave
    // fewer than three ports.
    EXPECT_EQ(peerPorts.size(), 3u);
}

TEST(BackendTransport, PlainAndLocaleCallsSendOnlyTheirHeaders)
{
    TestBackendServer server;
    runSync(getMe(server.endpoint(), CallOptions::plain(8s)));
    runSync(getMe(server.endpoint(), CallOptions::localeOnly(QStringLiteral("ru"), 8s)));
    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 2u);
    // The prefix is shorter than in the test above, so that any custom header is found, not just
    // the client ones.
    EXPECT_TRUE(calls[0].headerNamesWithPrefix("x-").empty());
    EXPECT_FALSE(calls[0].header("authorization"));
    EXPECT_EQ(calls[1].headerNamesWithPrefix("x-"), std::vector<std::string>{"x-locale"});
    EXPECT_EQ(calls[1].header("x-locale"), "ru");
    // The deadline travels with the call.
    const auto remaining = calls[0].deadline - calls[0].receivedAt;
    // Time spent before the request arrives is already gone: 0.5 s of connecting would leave 7.5
    // s. The lower bound allows 2 s for a slow machine, and more than 8 s would mean that the
    // deadline was not passed on as given.
    EXPECT_GT(remaining, 6s);
    EXPECT_LE(remaining, 8s);
}

TEST(BackendTransport, FailuresArriveAsStatusAndLeaveNoConnection)
{
    // Held in an optional so that the server can be destroyed in the middle of the test; the
    // reference below is valid only until then.
    std::optional<TestBackendServer> running;
    running.emplace();
    TestBackendServer &server = *running;
    server.enqueue(kGetMePath, ScriptedAnswer::fail(grpc::StatusCode::PERMISSION_DENIED, "client_version_blocked"));
    try {
        runSync(getMe(server.endpoint(), CallOptions::plain(10s)));
        // ADD_FAILURE() records the failure without leaving the test, so the later cases still
        // run.
        ADD_FAILURE() << "no failure";
    } catch (const GrpcStatusError &error) {
        // 7 is PERMISSION_DENIED; the scripted code and text both have to arrive unchanged.
        EXPECT_EQ(error.code(), 7);
        EXPECT_EQ(error.statusMessage(), QStringLiteral("client_version_blocked"));
    }
    EXPECT_TRUE(noConnectionLeft(server));

    // A held answer outlives the deadline: status 4, and the connection closes.
    auto hold = std::make_shared<Hold>();
    server.enqueue(kGetMePath, ScriptedAnswer().heldBy(hold));
    // 4 is DEADLINE_EXCEEDED. The hold is released only further down, so the 300 ms deadline has
    // to end this call.
    EXPECT_EQ(statusOf([&] { runSync(getMe(server.endpoint(), CallOptions::plain(300ms))); }), 4);
    EXPECT_TRUE(noConnectionLeft(server));
    // Lets the held handler finish before the server is torn down.
    hold->release();

    // Nothing listens any more: unavailable.
    const BackendEndpoint gone = server.endpoint();
    // The endpoint was copied first because server refers to a destroyed object after this line.
    running.reset();
    // 14 is UNAVAILABLE. A refused connection has to be reported as such, and not as 4 after
    // waiting out the 5 s.
    EXPECT_EQ(statusOf([&] { runSync(getMe(gone, CallOptions::plain(5s))); }), 14);
}

TEST(BackendTransport, TlsFailsForAnUntrustedOrWrongCertificate)
{
    const auto &pki = TestPki::instance();
    // Each certificate breaks a different check: the issuer, the host name or the validity period.
    // A client that skipped one of them would fail in just that case.
    for (const auto &[name, certificate] : std::vector<std::pair<std::string, tavin::test::PemPair>>{
             {"other CA", pki.otherCa}, {"wrong name", pki.wrongName}, {"expired", pki.expired}}) {
        SCOPED_TRACE(name);
        TestBackendServer::Options options;
        options.certificate = certificate;
        TestBackendServer server(options);
        // A failed handshake also counts as unavailable (14). The empty call list then shows that
        // no request got past it.
        EXPECT_EQ(statusOf([&] { runSync(getMe(server.endpoint(), CallOptions::plain(5s))); }), 14);
        EXPECT_TRUE(server.calls().empty());
        EXPECT_TRUE(noConnectionLeft(server));
    }
}

TEST(BackendTransport, InvalidMetadataFailsTheCallLocally)
{
    TestBackendServer server;
    auto store = storeWithHash();
    // Sent as it stands, the line break would end the authorization header and begin a second one.
    // The value is put into the store because that is where BackendApi gets the token from.
    store->values.insert(QStringLiteral("grpc_access_token"), QStringLiteral("token-part\r\nx-evil: 1"));
    BackendApi api(server.endpoint(), store);
    try {
        runSync(getMe(server.endpoint(), api.authorizedCallOptions(10s)));
        ADD_FAILURE() << "no failure";
    } catch (const InvalidCallMetadataError &error) {
        // The error has to name the header for diagnosis but must not repeat its value, which is a
        // token.
        EXPECT_FALSE(error.message().contains(QLatin1String("token-part")));
        EXPECT_TRUE(error.message().contains(QLatin1String("authorization")));
    }
    CallOptions options = CallOptions::plain(10s);
    // One trailing newline is enough for a refusal. set() takes the value without complaint; the
    // exception is expected from the call itself.
    options.metadata.set(QStringLiteral("x-locale"), QStringLiteral("ru\n"));
    EXPECT_THROW(runSync(getMe(server.endpoint(), options)), InvalidCallMetadataError);
    EXPECT_TRUE(server.calls().empty());
    EXPECT_TRUE(noConnectionLeft(server));

    // The process is fine: the next call goes through.
    runSync(getMe(server.endpoint(), CallOptions::plain(10s)));
    // The count covers the whole test, so 1 also confirms that neither refused call reached the
    // server.
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST(BackendTransport, EventLoopRunsDuringASlowCallAndResumesOnItsThread)
{
    TestBackendServer server;
    // A free event loop would tick about 40 times in 400 ms at 10 ms each. Asking for 10 leaves
    // room for a busy machine, while a call that blocked the loop would stay well below that.
    server.enqueue(kGetMePath, ScriptedAnswer().after(400ms));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QThread *resumedOn = nullptr;
    // The lambda needs a name because its captures live in the lambda object, which has to exist
    // until the coroutine has finished.
    auto call = [&]() -> QCoro::Task<> {
        co_await getMe(server.endpoint(), CallOptions::plain(10s));
        // Reached only after the answer has come in, so it records the thread on which the
        // awaiting code goes on.
        resumedOn = QThread::currentThread();
    };
    runSync(call());
    timer.stop();
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST(BackendTransport, TwoChannelsAtOnceAreIndependent)
{
    TestBackendServer server;
    // One hold per answer lets the test choose the order in which the two calls complete.
    auto holdA = std::make_shared<Hold>();
    auto holdB = std::make_shared<Hold>();
    usermanager::GetMeResponse a;
    a.set_user_id("a");
    usermanager::GetMeResponse b;
    b.set_user_id("b");
    server.enqueue(kGetMePath, ScriptedAnswer::reply(a).heldBy(holdA));
    server.enqueue(kGetMePath, ScriptedAnswer::reply(b).heldBy(holdB));

    auto scenario = [&]() -> QCoro::Task<std::pair<std::string, std::string>> {
        auto channelA = co_await BackendChannel::open(server.endpoint());
        auto channelB = co_await BackendChannel::open(server.endpoint());
        auto first =
            channelA->unary<usermanager::GetMeResponse>(kGetMe, usermanager::GetMeRequest(), CallOptions::plain(10s));
        // Scripted answers are handed out in order of arrival. Waiting for the first call to
        // arrive before starting the second ties answer "a" to channelA and "b" to channelB.
        co_await eventually([&] { return server.calls().size() == 1; });
        auto second =
            channelB->unary<usermanager::GetMeResponse>(kGetMe, usermanager::GetMeRequest(), CallOptions::plain(10s));
        co_await eventually([&] { return server.calls().size() == 2; });
        // The call started last is answered first. If the channels waited for each other, the next
        // await would not complete while A is still held.
        holdB->release();
        const auto gotB = co_await std::move(second);
        // A weak pointer observes the channel without keeping it alive, so it expires only when
        // shutdown() has let go of the last owner.
        std::weak_ptr<grpc::Channel> releasedB = channelB->grpcChannel();
        co_await channelB->shutdown();
        EXPECT_TRUE(releasedB.expired());
        // A is answered only after B has been shut down, which shows that closing one channel
        // leaves a call in flight on the other intact.
        holdA->release();
        const auto gotA = co_await std::move(first);
        co_await channelA->shutdown();
        co_return std::make_pair(gotA.user_id(), gotB.user_id());
    };
    const auto [gotA, gotB] = runSync(scenario());
    EXPECT_EQ(gotA, "a");
    EXPECT_EQ(gotB, "b");
    const auto calls = server.calls();
    ASSERT_EQ(calls.size(), 2u);
    // Different client ports mean two real connections; gRPC could otherwise share one between
    // channels to the same target.
    EXPECT_NE(calls[0].peerPort(), calls[1].peerPort());
    EXPECT_TRUE(noConnectionLeft(server));
}

TEST(BackendTransport, GuardedBlockShutsDownAndRethrowsTheSameFailure)
{
    TestBackendServer server;
    std::weak_ptr<grpc::Channel> channelSeen;
    // Kept as an exception_ptr so that the caught error can later be compared by identity and not
    // just by type or text.
    const auto failure = std::make_exception_ptr(StateError(QStringLiteral("post-processing failed")));
    auto body = [&](std::shared_ptr<BackendChannel> &channel) -> QCoro::Task<int> {
        channelSeen = channel->grpcChannel();
        // The call itself succeeds. The error comes afterwards, so the shutdown is tested for a
        // failure in the caller's own code.
        co_await channel->unary<usermanager::GetMeResponse>(kGetMe, usermanager::GetMeRequest(),
                                                            CallOptions::plain(10s));
        std::rethrow_exception(failure);
    };
    // Starts out null, so the comparison below also fails if nothing was thrown.
    std::exception_ptr caught;
    try {
        runSync(runOnConnection(BackendChannel::open(server.endpoint()), body));
    } catch (...) {
        caught = std::current_exception();
    }
    // The very same error object, after the channel was released.
    EXPECT_EQ(caught, failure);
    EXPECT_TRUE(channelSeen.expired());
    EXPECT_TRUE(noConnectionLeft(server));

    // A call made on a channel already shut down fails without a call.
    auto late = [&]() -> QCoro::Task<> {
        auto channel = co_await BackendChannel::open(server.endpoint());
        co_await channel->shutdown();
        co_await channel->unary<usermanager::GetMeResponse>(kGetMe, usermanager::GetMeRequest(),
                                                            CallOptions::plain(10s));
    };
    EXPECT_THROW(runSync(late()), StateError);
    // The one recorded call is the one from body; the late call added none.
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST(BackendTransport, MessagesOfEveryServiceTravel)
{
    TestBackendServer server;
    // The types and the path of this service have no package prefix, unlike those of usermanager,
    // so both forms of method path are covered.
    GetServersListResponse servers;
    auto *info = servers.add_servers();
    info->set_port("8443");
    info->set_mode(XRAY_SERVER_ROUTE_MODE_TAVIN_5G);
    server.enqueue("/XrayServer/GetServersList", ScriptedAnswer::reply(servers));
    auto scenario = [&]() -> QCoro::Task<GetServersListResponse> {
        auto channel = co_await BackendChannel::open(server.endpoint());
        GetServersListRequest request;
        auto response = co_await channel->unary<GetServersListResponse>(QStringLiteral("/XrayServer/GetServersList"),
                                                                        request, CallOptions::plain(8s));
        co_await channel->shutdown();
        co_return response;
    };
    const auto got = runSync(scenario());
    ASSERT_EQ(got.servers_size(), 1);
    EXPECT_EQ(got.servers(0).port(), "8443");
    EXPECT_EQ(got.servers(0).mode(), XRAY_SERVER_ROUTE_MODE_TAVIN_5G);
    EXPECT_EQ(server.calls().at(0).path, "/XrayServer/GetServersList");
    // A fixed count: adding or removing a backend method changes it, and this number has to
    // follow.
    EXPECT_EQ(tavin::test::allBackendMethodPaths().size(), 48u);

    // A path and message types that do not belong together never go out.
    auto wrong = [&]() -> QCoro::Task<> {
        auto channel = co_await BackendChannel::open(server.endpoint());
        // The request fits the path but the response type belongs to another service. The mismatch
        // has to be found before sending, so the server's count stays at 1.
        co_await channel->unary<GetServersListResponse>(kGetMe, usermanager::GetMeRequest(), CallOptions::plain(8s));
    };
    EXPECT_THROW(runSync(wrong()), StateError);
    EXPECT_EQ(server.calls().size(), 1u);
}

TEST(BackendTransport, GrpcLogReachesTheApplicationLogWithoutMetadataValues)
{
    TestBackendServer server;
    auto hold = std::make_shared<Hold>();
    server.enqueue(kGetMePath, ScriptedAnswer().heldBy(hold));
    // Created before the call and the log lines, so that it captures all of them.
    tavin::test::LogCapture log;
    BackendApi api(server.endpoint(), storeWithHash());
    api.setAccessToken(QStringLiteral("very-secret-access-token"));
    auto scenario = [&]() -> QCoro::Task<> {
        auto call = getMe(server.endpoint(), api.authorizedCallOptions(10s));
        // The held answer keeps the authorized call in flight while the lines below are logged, so
        // its token is in use at that moment.
        co_await eventually([&] { return server.calls().size() == 1; });
        // Here the token follows its header name. The text up to the equals sign should stay in
        // the log, and the value should not.
        gpr_log(__FILE__, __LINE__, GPR_LOG_SEVERITY_ERROR, "metadata: authorization=%s",
                "Bearer very-secret-access-token");
        // The same token without the header name, so hiding it cannot depend on finding
        // "authorization=" in front of it.
        gpr_log(__FILE__, __LINE__, GPR_LOG_SEVERITY_ERROR, "value very-secret-access-token");
        hold->release();
        co_await std::move(call);
    };
    runSync(scenario());
    const QString all = log.lines().join(QLatin1Char('\n'));
    // Without this check the next one would also pass if no gRPC line had reached the log at all.
    EXPECT_TRUE(all.contains(QLatin1String("metadata: authorization="))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("very-secret"))) << all.toStdString();
}

TEST(BackendTransport, StandaloneServerServesItsScript)
{
    const auto &pki = TestPki::instance();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("answers.json"));
    {
        // The inner scope closes the file, which flushes the script to disk before the server
        // process opens it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The balance is a string because protobuf's JSON form writes 64-bit integers that way.
        // Its value is zero on purpose: the presence check below passes only if an explicit zero
        // is kept apart from a field left out.
        file.write(R"({"/usermanager.UserManager/GetMe": [
            {"response": {"success": true, "login": "first", "trafficBalanceBytes": "0"}},
            {"status": 5, "message": "gone"}]})");
    }
    QProcess server;
    // Error output goes straight to the test's own, so only standard output ends up in the banner.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(TAVIN_TEST_BACKEND_SERVER),
                 {QStringLiteral("--script"), script, QStringLiteral("--cert"),
                  QString::fromStdString(pki.serverCertificateFile), QStringLiteral("--key"),
                  QString::fromStdString(pki.serverKeyFile)});
    ASSERT_TRUE(server.waitForStarted());
    QString banner;
    // Output can arrive in pieces, so reading goes on until a full line is there; otherwise a port
    // such as 50051 might be cut to 500. If nothing comes for 10 s the loop ends, and the match
    // below fails with the text read so far.
    while (!banner.contains(QLatin1Char('\n')) && server.waitForReadyRead(10000))
        banner += QString::fromUtf8(server.readAll());
    const auto match = QRegularExpression(QStringLiteral("localhost:(\\d+)")).match(banner);
    ASSERT_TRUE(match.hasMatch()) << banner.toStdString();
    const BackendEndpoint endpoint{QStringLiteral("localhost"), match.captured(1).toInt()};

    const auto first = runSync(getMe(endpoint, CallOptions::plain(5s)));
    EXPECT_EQ(first.login(), "first");
    EXPECT_TRUE(first.has_traffic_balance_bytes());
    // The last answer keeps being served.
    EXPECT_EQ(statusOf([&] { runSync(getMe(endpoint, CallOptions::plain(5s))); }), 5);
    EXPECT_EQ(statusOf([&] { runSync(getMe(endpoint, CallOptions::plain(5s))); }), 5);

    // On Unix this sends SIGTERM. A process that did not handle it would count as crashed, so a
    // normal exit with code 0 shows an orderly stop.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}
