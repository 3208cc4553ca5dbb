// Times installed-application discovery (run by scripts/bench-app-discovery,
// not by CTest): a synthetic tree of entries (300 unless told) and 50 000 icon files nested
// like icon themes, then this machine's own directories. The scan runs on the
// event loop, so the longest gap between ticks of a 1 ms timer is the stall a
// user would feel.

#include "connection/apps/installed_app_discovery.h"

#include "connection/apps/synthetic_app_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tavin;

namespace {

struct Timing {
    double ms = 0;
    double stallMs = 0;
    qsizetype items = 0;
    qsizetype icons = 0;
};

// Runs `scan` from the event loop while a 1 ms timer watches the loop.
Timing timeOnLoop(const std::function<QCoro::Task<QList<InstalledApp>>()> &scan)
{
    Timing timing;
    QElapsedTimer since;
    qint64 lastTick = 0;
    double longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = since.nsecsElapsed();
        longestGap = std::max(longestGap, (now - lastTick) / 1e6);
        lastTick = now;
    });
    bool done = false;
    QTimer::singleShot(5, [&] {
        QElapsedTimer clock;
        clock.start();
        auto task = scan();
        // Runs to its end without suspending: the scan never waits.
        const QList<InstalledApp> apps = QCoro::waitFor(std::move(task));
        timing.ms = clock.nsecsElapsed() / 1e6;
        timing.items = apps.size();
        timing.icons =
            std::count_if(apps.begin(), apps.end(), [](const InstalledApp &a) { return a.icon.has_value(); });
        done = true;
    });
    since.start();
    ticker.start(1);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // One more tick closes the gap the scan left.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 5)
        QCoreApplication::processEvents();
    timing.stallMs = longestGap;
    return timing;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *what, const InstalledAppDiscovery &discovery, int runs)
{
    const auto list = [&]() -> QCoro::Task<QList<InstalledApp>> {
        co_return co_await discovery.listInstalledApps(AppBypassPlatform::linux);
    };
    const auto firstPage = [&]() -> QCoro::Task<QList<InstalledApp>> {
        co_return (co_await discovery.loadPage(AppBypassPlatform::linux, 1)).items;
    };
    const auto search = [&]() -> QCoro::Task<QList<InstalledApp>> {
        co_return (co_await discovery.loadPage(AppBypassPlatform::linux, 1, QStringLiteral(" app 2"))).items;
    };
    const struct {
        const char *name;
        std::function<QCoro::Task<QList<InstalledApp>>()> run;
    } cases[] = {{"whole list", list}, {"first page", firstPage}, {"search", search}};

    std::printf("%s\n", what);
    std::printf("  %-11s %8s %10s %10s %10s %7s %7s\n", "call", "first ms", "median ms", "max ms", "stall ms", "items",
                "icons");
    for (const auto &c : cases) {
        const Timing first = timeOnLoop(c.run);
        std::vector<double> times, stalls;
        Timing last;
        for (int i = 0; i < runs; ++i) {
            last = timeOnLoop(c.run);
            times.push_back(last.ms);
            stalls.push_back(last.stallMs);
        }
        std::printf("  %-11s %8.1f %10.1f %10.1f %10.1f %7lld %7lld\n", c.name, first.ms, median(times),
                    *std::max_element(times.begin(), times.end()), *std::max_element(stalls.begin(), stalls.end()),
                    static_cast<long long>(last.items), static_cast<long long>(last.icons));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int entries = argc > 2 ? std::max(11, atoi(argv[2])) : 300;

    QTemporaryDir root;
    QElapsedTimer build;
    build.start();
    bench::buildSyntheticTree(root.path(), entries);
    std::printf("synthetic tree written in %.1f s (%d entries, 50 000 theme icons, %d used icons of 20 kB)\n",
                build.elapsed() / 1000.0, entries, entries - 10);
    report("synthetic tree (warm cache)", InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, root.path())),
           runs);
    report("this machine's directories", InstalledAppDiscovery(), runs);
    return 0;
}
