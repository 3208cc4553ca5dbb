// Traffic sampling over a counter tree in a temporary directory laid out like
// /sys/class/net, with a hand-moved clock.

#include "common/manual_clock.h"

#include "connection/health/traffic_statistics_service.h"

#include "core/async.h"
#include "common/run_sync.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// One directory per interface with statistics/rx_bytes and statistics/tx_bytes below it. Its path
// is given to the reader as the root in place of the system's.
class CounterTree {
public:
    // Takes raw text rather than numbers so that malformed counters can be written too. Calling it
    // again for the same name replaces both values.
    void set(const QString &name, const QByteArray &rx, const QByteArray &tx)
    {
        const QString stats = dir.path() + "/" + name + "/statistics";
        QDir().mkpath(stats);
        write(stats + "/rx_bytes", rx);
        write(stats + "/tx_bytes", tx);
    }
    void remove(const QString &name) { QDir(dir.path() + "/" + name).removeRecursively(); }
    // Separate from set() so that a test can spoil one file and leave the other intact.
    static void write(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        // Without Truncate a shorter value could keep the tail of a longer one, such as "10"
        // written over "1001000".
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QTemporaryDir dir;
};

} // namespace

TEST(InterfaceCounterReader, ReadsPlainNamesOnly)
{
    CounterTree tree;
    // White space around the number is accepted, as is white space around the name in the read
    // below.
    tree.set("tun0", "123\n", " 456 ");
    tree.set("bad", "12x", "1");
    tree.set("neg", "-5", "1");
    // Has the directory but no counter files, unlike "missing", which has nothing at all.
    QDir().mkpath(tree.dir.path() + "/sub/statistics");
    InterfaceCounterReader reader(tree.dir.path());

    EXPECT_EQ(runSync(reader.read(" tun0 ")), (InterfaceCounters{123, 456}));
    // The names with dots or slashes would lead out of the interface's own directory, and
    // "tun0/.." names the root itself. Linux interface names have at most 15 characters, so the
    // 16-character one is refused.
    for (const char *name :
         {"", "  ", "bad", "neg", "missing", "sub", ".", "..", "../tun0", "tun0/..", "a-name-of-16-chr"})
        EXPECT_FALSE(runSync(reader.read(name))) << name;
    EXPECT_TRUE(InterfaceCounterReader::isPlainInterfaceName("a-name-of-15-ch"));
}

TEST(TrafficStatisticsService, RatesBetweenSamples)
{
    CounterTree tree;
    ManualClock clock;
    // An interval of one hour keeps the timer out of the test: after start() takes its first
    // sample, the others come from explicit sample() calls.
    TrafficStatisticsService service(InterfaceCounterReader(tree.dir.path()), clock, 1h);
    int published = 0;
    QObject::connect(&service, &TrafficStatisticsService::statisticsChanged, [&] { ++published; });

    tree.set("tun0", "1000", "50");
    service.start(QString(" tun0 "));
    EXPECT_TRUE(service.isSampling());
    TrafficStatistics first = TrafficStatistics::runningOn("tun0");
    first.rxBytes = 1000;
    first.txBytes = 50;
    EXPECT_EQ(service.statistics(), first) << "the first sample carries counters only";

    // Received: (1001000 - 1000) bytes * 8 / 1 s = 8 Mbps. Sent: (250050 - 50) * 8 / 1 s = 2 Mbps.
    tree.set("tun0", "1001000", "250050");
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics().downloadMbps, 8.0);
    EXPECT_EQ(service.statistics().uploadMbps, 2.0);

    // Counters that went down (a recreated device) give 0, not a negative rate.
    tree.set("tun0", "10", "10");
    clock.ms += 500;
    runSync(service.sample());
    EXPECT_EQ(service.statistics().downloadMbps, 0.0);
    EXPECT_EQ(service.statistics().uploadMbps, 0.0);

    // A clock that did not advance gives no rates.
    runSync(service.sample());
    EXPECT_FALSE(service.statistics().downloadMbps);
    EXPECT_EQ(service.statistics().rxBytes, 10u);

    // Unreadable counters keep the previous ones: the next rate spans the gap.
    CounterTree::write(tree.dir.path() + "/tun0/statistics/rx_bytes", "garbage");
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics(), TrafficStatistics::runningOn("tun0"));
    // The last readable sample was 10 bytes, two seconds ago: (500010 - 10) * 8 / 2 s = 2 Mbps.
    // Counting only the last second would give 4.
    tree.set("tun0", "500010", "10");
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics().downloadMbps, 2.0);

    service.stop();
    EXPECT_EQ(service.statistics(), TrafficStatistics::idle());
    EXPECT_FALSE(service.isSampling());
    // A sample asked for after stop() must not bring the statistics back.
    runSync(service.sample());
    EXPECT_EQ(service.statistics(), TrafficStatistics::idle());

    // A restart forgets the previous counters.
    service.start(QString("tun0"));
    EXPECT_FALSE(service.statistics().downloadMbps);
    EXPECT_EQ(service.statistics().rxBytes, 500010u);
    EXPECT_GT(published, 5);
}

TEST(TrafficStatisticsService, NoNameIsIdleWithoutTimer)
{
    CounterTree tree;
    TrafficStatisticsService service(InterfaceCounterReader(tree.dir.path()));
    for (const std::optional<QString> &name :
         {std::optional<QString>(), std::optional<QString>("   "), std::optional<QString>("")}) {
        // Started again in each round, so each blank name has to end a running sampling. The tree
        // is empty: a name is enough to be running, even with unreadable counters.
        service.start(QString("tun0"));
        EXPECT_TRUE(service.statistics().running);
        service.start(name);
        EXPECT_EQ(service.statistics(), TrafficStatistics::idle());
        EXPECT_FALSE(service.isSampling());
    }
    // Absent fields are null for QML, not undefined.
    QJSEngine engine;
    // Converted by a script engine, since QML sees the converted object and not the C++ optionals.
    const QJSValue idle = engine.toScriptValue(service.property("statistics").value<TrafficStatistics>());
    EXPECT_FALSE(idle.property("running").toBool());
    EXPECT_TRUE(idle.property("downloadMbps").isNull());
    EXPECT_TRUE(idle.property("interfaceName").isNull());
    TrafficStatistics sample = TrafficStatistics::runningOn("tun0");
    sample.rxBytes = 42;
    const QJSValue running = engine.toScriptValue(sample);
    EXPECT_EQ(running.property("interfaceName").toString(), "tun0");
    EXPECT_EQ(running.property("rxBytes").toNumber(), 42);
    EXPECT_TRUE(running.property("uploadMbps").isNull());
}

TEST(TrafficStatisticsService, TheTimerSamples)
{
    CounterTree tree;
    tree.set("tun0", "1", "2");
    ManualClock clock;
    TrafficStatisticsService service(InterfaceCounterReader(tree.dir.path()), clock, 20ms);
    service.start(QString("tun0"));
    tree.set("tun0", "125001", "2");
    // The timer runs on real time but the samples are dated by this clock, so it has to be moved
    // by hand.
    clock.ms += 1000;
    runSync(delay(100ms));
    // Only the counter is checked. The first tick after the change gives 1 Mbps, but later ticks
    // find the clock standing still and clear the rate again.
    EXPECT_EQ(service.statistics().rxBytes, 125001u);
    service.stop();
}
