// The TCP probe and the health monitor against listeners in a private network
// namespace (unshare -C -m -n): loopback only, a dropped port by iptables.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include "connection/health/connection_health_monitor.h"
#include "connection/health/measure_tcp_connect.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "backend/backend_endpoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// A listener that counts and keeps the connections it accepted.
class Listener {
public:
    // Port 0 lets the system pick a free port, which port() reads back. EXPECT is used because the
    // ASSERT macros return from the function and do not compile in a constructor.
    explicit Listener(const QHostAddress &address = QHostAddress::LocalHost)
    {
        EXPECT_TRUE(server.listen(address, 0)) << server.errorString().toStdString();
        // Runs only while the event loop turns, so tests wait for accepts() with waitUntil instead
        // of reading it straight after a probe.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (auto *socket = server.nextPendingConnection())
                accepted.emplace_back(socket);
        });
    }
    int port() const { return server.serverPort(); }
    // Closed connections stay in the vector, so this is the total since the listener was opened.
    int accepts() const { return static_cast<int>(accepted.size()); }

    // Must stay declared before `accepted`. The sockets are children of the server; members are
    // destroyed in reverse order, so the vector deletes them first and each leaves its parent. The
    // other way round they would be deleted twice.
    QTcpServer server;
    std::vector<std::unique_ptr<QTcpSocket>> accepted;
};

// A port nothing listens on.
int closedPort()
{
    // The system picks a free port and the server gives it up on return, so a later connect is
    // refused at once.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Counts this process's descriptors whose link in /proc reads like "socket:[123]". Comparing two
// counts shows whether a probe left a socket open.
int openSockets()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because the link of a socket leads to no existing file, and such
    // entries are left out without it.
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
        count += QFile::symLinkTarget(fds.filePath(fd)).contains(QLatin1String("socket:"));
    return count;
}

// One directory per thread of this process. The ids are kept rather than their number, so a new
// thread that took the place of an ended one is still noticed.
QSet<QString> threadIds()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

class TcpProbeNetnsTest : public ::testing::Test {
protected:
    void SetUp() override { sh(QStringLiteral("ip link set lo up")); }
    // The rules belong to the namespace and would outlast the test, dropping a later listener that
    // is given the same port.
    void TearDown() override { sh(QStringLiteral("iptables -F INPUT")); }

    // A local port whose SYNs vanish.
    int droppedPort()
    {
        // Unlike a closed port, which answers with a refusal, a dropped one gives no answer, so a
        // connect to it lasts until its limit.
        const int port = closedPort();
        sh(QStringLiteral("iptables -A INPUT -p tcp --dport %1 -j DROP").arg(port));
        return port;
    }
};

// The pause between probes, then the limit of one probe. A closed port fails at once, so its
// failures come about 150 ms apart.
const ConnectionHealthTimings kFast{150ms, 300ms};

} // namespace

TEST_F(TcpProbeNetnsTest, ReachableListenersOnBothFamilies)
{
    for (const auto &address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        Listener listener(address);
        // Counted with the listener already open, so its own socket is part of the baseline.
        const int before = openSockets();
        const auto result = runSync(measureTcpConnect(address.toString(), listener.port()));
        EXPECT_TRUE(result.reachable) << address.toString().toStdString();
        ASSERT_TRUE(result.latencyMs.has_value());
        EXPECT_GE(*result.latencyMs, 0);
        EXPECT_LT(*result.latencyMs, 1000);
        EXPECT_EQ(result.toString(), QString::number(*result.latencyMs) + " ms");
        // The listener sees the connection close without a byte.
        ASSERT_TRUE(waitUntil([&] { return listener.accepts() == 1; }, 2000));
        QTcpSocket &peer = *listener.accepted.front();
        EXPECT_TRUE(waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }, 2000));
        EXPECT_TRUE(peer.readAll().isEmpty());
        // The peer let go of its end on the close: nothing of the probe is left.
        EXPECT_EQ(openSockets(), before);
    }
    // Zero is a real latency and must not read as a missing one.
    EXPECT_EQ(TcpConnectResult::connectedAfter(0).toString(), "0 ms");
}

// The figure is the network's: a UI thread busy right after the probe began
// (as while the home is being built) adds nothing to it, even when it is busy
// past the limit.
TEST_F(TcpProbeNetnsTest, ABusyUiThreadDoesNotCountInTheFigure)
{
    struct Case {
        std::chrono::milliseconds limit;
        qint64 busyMs;
    };
    // The first case is busy within the limit, the second for 600 ms against a limit of 200 ms, so
    // a limit judged by the UI thread's clock would have run out. The bounds below come to 100 ms
    // and 200 ms.
    for (const Case c : {Case{kTcpConnectLimit, 300}, Case{200ms, 600}}) {
        Listener listener;
        auto probe = measureTcpConnect(QStringLiteral("127.0.0.1"), listener.port(), c.limit);
        QElapsedTimer busy;
        busy.start();
        // Spins without running events, so this thread cannot handle the probe's outcome before
        // runSync.
        while (busy.elapsed() < c.busyMs) {
        }
        const auto result = runSync(std::move(probe));
        ASSERT_TRUE(result.latencyMs.has_value()) << "busy " << c.busyMs << " ms";
        // Far below the busy time: a loaded machine may still delay the connect itself a little.
        EXPECT_LT(*result.latencyMs, c.busyMs / 3) << "busy " << c.busyMs << " ms";
    }
}

// A name tries its addresses in turn: "dual.test" is ::1 and 127.0.0.1 (an
// /etc/hosts of this mount namespace), and one family's refusal moves on to
// the other, whichever the resolver puts first.
TEST_F(TcpProbeNetnsTest, ANameTriesEachAddress)
{
    QTemporaryDir dir;
    QFile hosts(dir.filePath(QStringLiteral("hosts")));
    ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n::1 dual.test\n127.0.0.1 dual.test\n");
    // Closed before the mount so that the buffered text is in the file when the resolver reads it.
    hosts.close();
    sh(QStringLiteral("mount --bind %1 /etc/hosts").arg(hosts.fileName()));
    // The listener takes one family only, so the other address refuses the port. Whatever order
    // the resolver gives, one of the two rounds has to get past a refusal.
    for (const auto &address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        Listener listener(address);
        const auto result = runSync(measureTcpConnect(QStringLiteral("dual.test"), listener.port()));
        EXPECT_TRUE(result.reachable) << address.toString().toStdString();
        EXPECT_TRUE(waitUntil([&] { return listener.accepts() == 1; }, 2000));
    }
    sh(QStringLiteral("umount /etc/hosts"));
}

TEST_F(TcpProbeNetnsTest, FailuresAreUnreachable)
{
    const int before = openSockets();
    QElapsedTimer clock;

    clock.start();
    EXPECT_EQ(runSync(measureTcpConnect("127.0.0.1", closedPort(), 2000ms)), TcpConnectResult::unreachable());
    // Well under the 2000 ms limit, so the result came from the refusal and not from the limit
    // running out.
    EXPECT_LT(clock.elapsed(), 500) << "a refused port answers at once";

    // The .invalid domain is reserved and does not resolve, so this fails in the name lookup,
    // before any connect.
    EXPECT_EQ(runSync(measureTcpConnect("no-such-host.invalid", 443, 2000ms)), TcpConnectResult::unreachable());

    const int dropped = droppedPort();
    clock.start();
    const auto silent = runSync(measureTcpConnect("127.0.0.1", dropped, 600ms));
    const qint64 waited = clock.elapsed();
    EXPECT_EQ(silent, TcpConnectResult::unreachable());
    EXPECT_GE(waited, 600) << "not given up before the limit";
    EXPECT_LT(waited, 1500);
    EXPECT_EQ(silent.toString(), "unreachable");
    EXPECT_FALSE(silent.latencyMs);

    EXPECT_EQ(openSockets(), before);
}

TEST_F(TcpProbeNetnsTest, TwoFailuresInARowTurnUnstableOnce)
{
    ConnectionHealthMonitor monitor(kFast);
    int calls = 0;
    // The signal reports both directions, while onUnstable is called only on the turn to unstable.
    // Hence one call but two recorded values.
    std::vector<bool> seen;
    monitor.onUnstable = [&] { ++calls; };
    QObject::connect(&monitor, &ConnectionHealthMonitor::unstableChanged, [&](bool value) { seen.push_back(value); });

    monitor.start("127.0.0.1", closedPort());
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() >= 1; }, 3000));
    // The next failure is about 150 ms away, which leaves time to look at the state after exactly
    // one.
    EXPECT_FALSE(monitor.unstable());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() >= 2; }, 3000));
    EXPECT_TRUE(monitor.unstable());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() >= 4; }, 3000));
    EXPECT_EQ(calls, 1) << "further failures only count";
    EXPECT_EQ(monitor.lastResult(), TcpConnectResult::unreachable());

    monitor.stop();
    EXPECT_FALSE(monitor.unstable());
    EXPECT_EQ(monitor.lastResult(), TcpConnectResult::unreachable()) << "kept after stop";
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    const int failures = monitor.consecutiveFailures();
    // More than two pauses of kFast, so a timer still running would have added a failure.
    QTest::qWait(400);
    EXPECT_EQ(monitor.consecutiveFailures(), failures) << "no probe after stop";
}

TEST_F(TcpProbeNetnsTest, ASuccessBetweenFailuresKeepsItStable)
{
    Listener listener;
    const int closed = closedPort();
    ConnectionHealthMonitor monitor(kFast);
    int calls = 0;
    monitor.onUnstable = [&] { ++calls; };

    // The count goes 1, 0, 1: two failures in all, but not in a row.
    monitor.start("127.0.0.1", closed);
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() == 1; }, 3000));
    // Starting a running monitor changes the target of its next probe. The last result is still
    // the failure at first, so the wait is for a reachable one.
    monitor.start("127.0.0.1", listener.port());
    ASSERT_TRUE(waitUntil([&] { return monitor.lastResult() && monitor.lastResult()->reachable; }, 3000));
    EXPECT_EQ(monitor.consecutiveFailures(), 0);
    monitor.start("127.0.0.1", closed);
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() == 1; }, 3000));
    monitor.stop();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(monitor.unstable());
}

// A running connection's probes cost one turn of the event loop each: no
// thread is started or woken for them.
TEST_F(TcpProbeNetnsTest, ProbesStartNoThread)
{
    Listener listener;
    const int refused = closedPort();
    const QSet<QString> before = threadIds();
    ConnectionHealthMonitor monitor(kFast);
    monitor.start("127.0.0.1", listener.port());
    // Several accepts, so the repeated probes are covered and not just the first; the refused port
    // then covers the failing path.
    ASSERT_TRUE(waitUntil([&] { return listener.accepts() >= 3; }, 3000));
    monitor.start("127.0.0.1", refused);
    ASSERT_TRUE(waitUntil([&] { return monitor.consecutiveFailures() >= 2; }, 3000));
    monitor.stop();
    const QSet<QString> after = threadIds();
    // Asks that each thread seen afterwards was there before. A thread that ended meanwhile is no
    // failure.
    EXPECT_TRUE(before.contains(after)) << "threads before " << before.size() << ", after " << after.size();
}

TEST_F(TcpProbeNetnsTest, StartWhileRunningOnlyMovesTheNextProbe)
{
    Listener first;
    Listener second;
    ConnectionHealthMonitor monitor({400ms, 300ms});
    monitor.start("127.0.0.1", first.port());
    ASSERT_TRUE(waitUntil([&] { return first.accepts() == 1; }, 2000));

    monitor.start("127.0.0.1", second.port());
    // A quarter of the 400 ms pause: a probe sent by start() itself would have arrived by now.
    QTest::qWait(100);
    EXPECT_EQ(second.accepts(), 0) << "no immediate probe";
    ASSERT_TRUE(waitUntil([&] { return second.accepts() == 1; }, 2000));
    EXPECT_EQ(first.accepts(), 1);
    // A second timer left over from the second start() would show up as an extra accept.
    QTest::qWait(100);
    EXPECT_EQ(second.accepts(), 1) << "one timer only";
    monitor.stop();
}

TEST_F(TcpProbeNetnsTest, AProbeOfAnEarlierRunCountsNothing)
{
    Listener listener;
    const int dropped = droppedPort();
    // With a 10 s pause only the immediate probe of each start falls within the test, so each
    // result can be traced to one run.
    ConnectionHealthMonitor monitor({10s, 400ms});
    monitor.start("127.0.0.1", dropped);
    // Long enough for the probe to be under way, far too short for its 400 ms limit.
    QTest::qWait(50);
    monitor.stop();
    monitor.start("127.0.0.1", listener.port());
    ASSERT_TRUE(waitUntil([&] { return monitor.lastResult().has_value(); }, 2000));
    EXPECT_TRUE(monitor.lastResult()->reachable);

    QTest::qWait(600); // the dropped probe has given up by now
    EXPECT_TRUE(monitor.lastResult()->reachable);
    EXPECT_EQ(monitor.consecutiveFailures(), 0);

    // Stopped during the dropped probe: the idle state stays.
    monitor.stop();
    monitor.start("127.0.0.1", dropped);
    QTest::qWait(50);
    monitor.stop();
    QTest::qWait(600);
    // Still the result of the listener's run: stop() keeps it, and the late failure must not
    // replace it.
    EXPECT_TRUE(monitor.lastResult()->reachable);
    EXPECT_EQ(monitor.consecutiveFailures(), 0);
}

TEST(ConnectionHealthMonitor, DefaultTargetAndQmlValues)
{
    ConnectionHealthMonitor monitor;
    EXPECT_EQ(monitor.probeHost(), defaultBackendEndpoint().host);
    EXPECT_EQ(monitor.probePort(), 443);
    EXPECT_FALSE(monitor.isRunning());
    // Read through the property system, as QML does, where a result that does not exist yet must
    // come out as null.
    EXPECT_TRUE(monitor.property("lastResult").isNull());
    EXPECT_FALSE(monitor.property("unstable").toBool());
    EXPECT_TRUE(TcpConnectResult::unreachable().latencyValue().isNull());
}
