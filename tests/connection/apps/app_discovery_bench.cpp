// Times installed-application discovery (run by scripts/bench-app-discovery,
// not by CTest): a synthetic tree of 300 entries and 50 000 icon files nested
// like icon themes, then this machine's own directories. The scan runs on the
// event loop, so the longest gap between ticks of a 1 ms timer is the stall a
// user would feel.

#include "connection/apps/installed_app_discovery.h"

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

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// 300 entries; 290 name an icon of 20 kB under hicolor, 10 name none that
// exists (so every scan walks all icon directories to their end).
void buildSyntheticTree(const QString &root)
{
    const QString apps = root + "/usr/share/applications";
    const QString used = root + "/usr/share/icons/hicolor/256x256/apps";
    QDir().mkpath(apps);
    QDir().mkpath(used);
    const QByteArray icon(20 * 1024, 'i');
    for (int i = 0; i < 300; ++i) {
        const QString name = QString("bench-app-%1").arg(i);
        writeFile(apps + "/" + name + ".desktop",
                  QString("[Desktop Entry]\nType=Application\nName=Bench App %1\nName[de]=Bench Anwendung %1\n"
                          "Comment=A synthetic application\nExec=/usr/bin/%2 --flag %U\nIcon=%2\nCategories=Utility;\n")
                      .arg(i)
                      .arg(name)
                      .toUtf8());
        if (i < 290)
            writeFile(used + "/" + name + ".png", icon);
    }
    // 50 000 icon files: 25 themes x 10 sizes x 5 contexts x 40 icons.
    const char *sizes[] = {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "96x96", "128x128", "256x256", "scalable"};
    const char *contexts[] = {"actions", "apps", "devices", "mimetypes", "places"};
    for (int theme = 0; theme < 25; ++theme) {
        for (const char *size : sizes) {
            for (const char *context : contexts) {
                const QString dir = QString("%1/usr/share/icons/theme-%2/%3/%4").arg(root).arg(theme).arg(size).arg(context);
                QDir().mkpath(dir);
                for (int n = 0; n < 40; ++n)
                    writeFile(QString("%1/icon-%2-%3.png").arg(dir).arg(context).arg(n), "x");
            }
        }
    }
}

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
        timing.icons = std::count_if(apps.begin(), apps.end(), [](const InstalledApp &a) { return a.icon.has_value(); });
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
    std::printf("  %-11s %8s %10s %10s %10s %7s %7s\n", "call", "first ms", "median ms", "max ms", "stall ms", "items", "icons");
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

    QTemporaryDir root;
    QElapsedTimer build;
    build.start();
    buildSyntheticTree(root.path());
    std::printf("synthetic tree written in %.1f s (300 entries, 50 000 theme icons, 290 used icons of 20 kB)\n",
                build.elapsed() / 1000.0);
    report("synthetic tree (warm cache)", InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, root.path())), runs);
    report("this machine's directories", InstalledAppDiscovery(), runs);
    return 0;
}
