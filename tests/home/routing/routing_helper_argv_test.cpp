// What the routing panel stores reaches the network helper: the desktop VPN
// service (with the fake helper) reads the settings the home wrote when it
// builds the next session's command line.
#include "home/home_page_state.h"
#include "home/home_routes.h"
#include "home/routing/exceptions_sheet_state.h"
#include "home/routing/routing_service_adapters.h"

#include "connection/service/session_start_services.h"
#include "settings/preferences_store.h"
#include "settings/settings_store.h"

#include "connection/fake_helper_environment.h"
#include "frame/frame_test_support.h"
#include "home/home_fakes.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

TEST(RoutingHelperArguments, TheNextConnectCarriesTheStoredChoices)
{
    // The stores are process-wide, so values left by an earlier test would otherwise mix into the
    // prefixes and the app list checked at the end.
    TAVIN_REQUIRE_HARNESS();
    for (const char *key : {"app_bypass_mode", "excluded_apps", "bypass_service_ids", "bypass_ip_rules",
                            "bypass_domains", "bypass_countries"})
        PreferencesStore::instance().remove(QString::fromLatin1(key));

    HomeFakes stubs;
    ScriptedUiHost ui;
    StoreRoutingSettings routing(SettingsStore::instance());
    DiscoveryAppCatalog apps(
        InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, QStringLiteral("/nonexistent"))));
    HomePageState home(stubs.services(ui, routing, apps));
    runSync(home.routingPanel().setPerAppRoutingEnabled(true));
    runSync(home.routingPanel().setAppBypassMode(AppBypassMode::vpnOnlySelected));
    // Of these four, two survive: " Foo " is trimmed, "foo" repeats it in another case and "bad
    // id" is refused. The policy checked below therefore lists Foo and org.example.Tool, in this
    // order.
    runSync(home.routingPanel().saveSelectedApps({" Foo ", "foo", "bad id", "org.example.Tool"}));
    // The answer has to be in place before the sheet is opened, because opening it asks the UI
    // host for the result. It carries one bare address and one service id.
    ui.answer(home_routes::exceptions, RoutingExceptions{{}, {}, {"198.18.0.7"}, {"telegram"}}.toVariant());
    runSync(home.routingPanel().openExceptionsSheet());

    FakeHelperEnvironment environment;
    environment.setScript(QStringLiteral("out:READY;wait"));
    LinuxVpnServiceOptions options;
    options.locations = environment.locations();
    options.steps = fakeSessionSteps();
    // The settings half of a start is the application's own.
    const SessionStartServices real = SessionStartServices::defaults();
    // These three replace entries of the fake steps, so they must come after fakeSessionSteps() is
    // assigned. The other steps stay fake.
    options.steps.buildBypassPrefixes = real.buildBypassPrefixes;
    options.steps.readBypassSelection = real.readBypassSelection;
    options.steps.appRoutingPolicyJson = real.appRoutingPolicyJson;
    options.timings = ServiceSetup{}.timings;
    options.postConnectChecks = false;
    LinuxVpnService service(std::move(options));
    runSync(service.connect(testConfig()));

    // Stops the test here unless there was exactly one run, since the next line indexes the first.
    ASSERT_EQ(environment.sessionRuns().size(), 1u);
    const QStringList argv = environment.sessionRuns()[0].arguments;
    // The value follows its flag. For a missing flag indexOf gives -1, so argument 0 is read and
    // the checks fail without leaving the list's range.
    const QStringList prefixes = argv.value(argv.indexOf("--bypass-prefixes") + 1).split(',');
    // A single address is stored bare and reaches the helper as a /32 prefix.
    EXPECT_TRUE(prefixes.contains("198.18.0.7/32")) << argv.join(' ').toStdString();
    // Nobody typed these ranges: they come from the service id "telegram". Only membership is
    // checked, so further prefixes may stand beside them.
    for (const char *range : {"91.108.4.0/22", "91.108.56.0/22", "149.154.160.0/20"})
        EXPECT_TRUE(prefixes.contains(QString::fromLatin1(range))) << range;
    // Compared as text, so the order of the keys and the absence of blanks count too.
    EXPECT_EQ(argv.value(argv.indexOf("--app-routing-policy") + 1),
              R"({"enabled":true,"mode":"vpnOnlySelected","apps":["Foo","org.example.Tool"]})");
    runSync(service.disconnect());
}
