// Times the app selection screen over the discovery benchmark's tree (run by
// scripts/bench-app-discovery, not by CTest): from "Choose apps" until the
// screen is open with its first page (the home's page load and the first
// icon batch), and one search through the screen. Discovery does not yield
// to the event loop, so each figure is also the longest stall.
#include "home/home_page_state.h"
#include "home/home_routes.h"
#include "home/routing/app_selection_screen_state.h"
#include "home/routing/routing_service_adapters.h"

#include "connection/apps/synthetic_app_tree.h"
#include "home/home_fakes.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavin;
using namespace tavin::test;

namespace {

// Nothing stored: the screen opens with no saved selection.
class NoStoredRouting : public HomeRoutingSettings {
public:
    QCoro::Task<QStringList> readBypassCountries() override { co_return QStringList(); }
    QCoro::Task<QStringList> readBypassDomains() override { co_return QStringList(); }
    QCoro::Task<QStringList> readBypassIpRules() override { co_return QStringList(); }
    QCoro::Task<QStringList> readBypassServiceIds() override { co_return QStringList(); }
    QCoro::Task<QStringList> readExcludedApps() override { co_return QStringList(); }
    QCoro::Task<QString> readAppBypassMode() override { co_return QStringLiteral("bypassSelected"); }
    QCoro::Task<> saveBypassCountries(QStringList) override { co_return; }
    QCoro::Task<> saveBypassDomains(QStringList) override { co_return; }
    QCoro::Task<> saveBypassIpRules(QStringList) override { co_return; }
    QCoro::Task<> saveBypassServiceIds(QStringList) override { co_return; }
    QCoro::Task<> saveExcludedApps(QStringList) override { co_return; }
    QCoro::Task<> saveAppBypassMode(QString) override { co_return; }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int entries = argc > 2 ? std::max(1, atoi(argv[2])) : 300;

    QTemporaryDir root;
    bench::buildSyntheticTree(root.path(), entries);
    DiscoveryAppCatalog catalog(InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, root.path())));
    HomeFakes stubs;
    ScriptedUiHost ui;
    NoStoredRouting routing;
    HomePageState home(stubs.services(ui, routing, catalog));
    while (!home.routingPanel().routing().installedAppsLoaded
           || home.routingPanel().routing().appBypassMode == AppBypassMode::disabled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ui.hold(home_routes::appSelection);

    std::vector<double> opens, searches;
    double firstOpen = 0;
    double firstSearch = 0;
    int shown = 0;
    int found = 0;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        auto choosing = home.routingPanel().chooseApps();
        while (ui.openCount() == 0)
            QCoreApplication::processEvents();
        const double openMs = clock.nsecsElapsed() / 1e6;
        auto *screen =
            qobject_cast<AppSelectionScreenState *>(ui.opened.back().properties.value("screen").value<QObject *>());
        shown = int(screen->loadedApps().size());

        clock.restart();
        runSync(screen->search(QStringLiteral(" app 2")));
        const double searchMs = clock.nsecsElapsed() / 1e6;
        found = screen->total();
        ui.completeHeld(home_routes::appSelection, std::nullopt);
        runSync(std::move(choosing));
        // The first run fills the page cache of the file system; the median is of the rest.
        if (run == 0) {
            firstOpen = openMs;
            firstSearch = searchMs;
            continue;
        }
        opens.push_back(openMs);
        searches.push_back(searchMs);
    }
    std::printf("app selection screen (the same tree: %d entries)\n", entries);
    std::printf("  %-18s %8s %10s %10s %7s\n", "step", "first ms", "median ms", "max ms", "items");
    std::printf("  %-18s %8.1f %10.1f %10.1f %7d\n", "open with page 1", firstOpen, median(opens),
                *std::max_element(opens.begin(), opens.end()), shown);
    std::printf("  %-18s %8.1f %10.1f %10.1f %7d\n", "search \"app 2\"", firstSearch, median(searches),
                *std::max_element(searches.begin(), searches.end()), found);
    return 0;
}
