// The routing panel's part of the home state over the real settings file
// (the harness's private config home) and the real discovery over a
// generated tree; the sheets are answered by the scripted UI host.
#include "home/home_page_state.h"
#include "home/home_routes.h"
#include "home/routing/app_selection_screen_state.h"
#include "home/routing/exceptions_sheet_state.h"
#include "home/routing/routing_service_adapters.h"

#include "settings/appearance_settings.h"
#include "settings/preferences_store.h"
#include "settings/settings_store.h"
#include "settings/texts.h"

#include "frame/frame_test_support.h"
#include "home/routing/app_tree.h"
#include "home/home_fakes.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

// SetUp removes these keys before each test, so no stored routing leaks from one test into the
// next. A routing setting added to the store needs its key here too.
const char *const routingKeys[] = {"app_bypass_mode", "excluded_apps",  "bypass_service_ids",
                                   "bypass_ip_rules", "bypass_domains", "bypass_countries"};

// Runs the home page against the shared settings store and a generated tree of applications. The
// homes a test builds one after another read the same store, so a second home shows what was
// really saved, not what the first one held in memory. The homes are locals of the tests and go
// away before the fixture members they use.
class HomeRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before the loop below, which deletes keys from the settings file: the harness
        // supplies the private config home that file lives in.
        TAVIN_REQUIRE_HARNESS();
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        for (const char *key : routingKeys)
            PreferencesStore::instance().remove(QString::fromLatin1(key));
        ASSERT_TRUE(tree.isValid());
        // 250 applications are more than two pages of 100, so the selection screen opens with a
        // part of the list only.
        catalog = std::make_unique<DiscoveryAppCatalog>(InstalledAppDiscovery(writeAppTree(tree.path(), 250)));
    }
    // rmdir removes nothing but an empty directory, so after a test that left a regular settings
    // file, or none, the call has no effect.
    void TearDown() override
    {
        // A test that broke the settings file on purpose leaves it usable again.
        QDir().rmdir(PreferencesStore::defaultFilePath());
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    std::unique_ptr<HomePageState> makeHome()
    {
        auto home = std::make_unique<HomePageState>(stubs.services(ui, routing, *catalog));
        // This waits for the application list and the locations, not for the stored routing
        // values. A test that expects stored values has to wait for them itself after makeHome().
        EXPECT_TRUE(
            waitUntil([&] { return home->routingPanel().routing().installedAppsLoaded && !home->locationsLoading(); }));
        return home;
    }

    QStringList snacks() const { return ui.snackTexts(); }

    HomeFakes stubs;
    // Refers into stubs, so it has to stay declared after it.
    FakeSession &session = stubs.session;
    ScriptedUiHost ui;
    StoreRoutingSettings routing{SettingsStore::instance()};
    QTemporaryDir tree;
    // A pointer, because the tree is written in SetUp and one test puts its own catalog here. The
    // home works on the object itself, so a replacement must be in place before makeHome() and
    // stay until the home is gone.
    std::unique_ptr<DiscoveryAppCatalog> catalog;
};

// Icon loads answered by the test.
class HeldIconCatalog : public DiscoveryAppCatalog {
public:
    using DiscoveryAppCatalog::DiscoveryAppCatalog;
    // Every load waits on the same result: one complete() ends all pending loads, and a later load
    // returns at once. The local copy keeps the result alive for this coroutine even if hold is
    // replaced meanwhile.
    QCoro::Task<std::optional<QByteArray>> loadIcon(InstalledApp) override
    {
        ++loads;
        auto h = hold;
        co_return co_await h->wait();
    }
    std::shared_ptr<SharedResult<std::optional<QByteArray>>> hold = SharedResult<std::optional<QByteArray>>::create();
    int loads = 0;
};

// The fields are, in order, countries, domains, IP rules and service ids. The constructor of
// ExceptionsSheetState takes the services second, so the two orders must not be mixed up.
RoutingExceptions sampleExceptions()
{
    return {{"ru", "cn"}, {"a.com", "b.com", "c.com"}, {"1.2.3.4"}, {"telegram", "banking"}};
}

} // namespace

TEST_F(HomeRoutingTest, SaveStoresTheFourListsAndTheNextHomeReadsThemBack)
{
    auto home = makeHome();
    EXPECT_EQ(home->routingPanel().exceptionsSummary(), "Local services are protected");
    ui.answer(home_routes::exceptions, sampleExceptions().toVariant());
    runSync(home->routingPanel().openExceptionsSheet());
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0].options.kind, RouteKind::sheet);
    // Each item isolated (routing_model.h).
    const QString summary =
        "Direct: " + isolated("Telegram") + " · " + isolated("Banks") + " · " + isolated("RU") + " +3";
    // Services are named before regions although the sample lists countries first; three names are
    // shown and what remains is folded into +3.
    EXPECT_EQ(home->routingPanel().exceptionsSummary(), summary);

    // Countries are stored as one comma-joined text, which is why the value is quoted; the other
    // three are stored as lists, with a space after each comma.
    const QString text = QString::fromUtf8(preferencesFileText());
    EXPECT_TRUE(text.contains("bypass_countries=\"ru,cn\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("bypass_domains=a.com, b.com, c.com")) << text.toStdString();
    EXPECT_TRUE(text.contains("bypass_ip_rules=1.2.3.4")) << text.toStdString();
    EXPECT_TRUE(text.contains("bypass_service_ids=telegram, banking")) << text.toStdString();

    // The first home is destroyed before the second is built, so the values checked below can come
    // only from the store.
    home.reset();
    auto again = makeHome();
    ASSERT_TRUE(waitUntil([&] { return !again->routingPanel().routing().bypassCountries.isEmpty(); }));
    EXPECT_EQ(again->routingPanel().exceptionsSummary(), summary);
    EXPECT_EQ(again->routingPanel().routing().bypassDomains, (QStringList{"a.com", "b.com", "c.com"}));
}

TEST_F(HomeRoutingTest, CancelOrDismissStoresNothingAndStoredIdsAreCleanedOnLoad)
{
    // Loading trims and lowercases " Telegram " to telegram and drops the id it does not know. The
    // countries text is split at its comma and trimmed, giving ru and ir.
    PreferencesStore::instance().setTextList(QStringLiteral("bypass_service_ids"), {" Telegram ", "unknown"});
    PreferencesStore::instance().setText(QStringLiteral("bypass_countries"), QStringLiteral(" ru , ir "));
    auto home = makeHome();
    ASSERT_TRUE(waitUntil([&] { return !home->routingPanel().routing().bypassServiceIds.isEmpty(); }));
    EXPECT_EQ(home->routingPanel().routing().bypassServiceIds, QStringList{"telegram"});
    EXPECT_EQ(home->routingPanel().routing().bypassCountries, (QStringList{"ru", "ir"}));

    // Taken after the load, so the comparison at the end covers just the two sheet openings. It
    // compares the whole file and would also catch a rewrite of other keys.
    const QByteArray before = preferencesFileText();
    ui.dismiss(home_routes::exceptions);
    runSync(home->routingPanel().openExceptionsSheet());
    // The sheet's working copies hold what the home shows.
    auto *sheet = qobject_cast<ExceptionsSheetState *>(ui.opened.back().properties.value("sheet").value<QObject *>());
    ASSERT_NE(sheet, nullptr);
    // A plain true is an answer but holds no exceptions, and fromVariant() turns it into nullopt.
    // The panel must treat it like a dismissal instead of storing four empty lists.
    ui.answer(home_routes::exceptions, QVariant(true));
    runSync(home->routingPanel().openExceptionsSheet());
    EXPECT_EQ(preferencesFileText(), before);
    EXPECT_EQ(home->routingPanel().routing().bypassServiceIds, QStringList{"telegram"});
}

TEST_F(HomeRoutingTest, TheSheetStateEditsOnlyItsCopies)
{
    ExceptionsSheetState sheet({"kz"}, {"telegram"}, {"a.com"}, {});
    sheet.toggleService(QStringLiteral("telegram"));
    sheet.toggleService(QStringLiteral("ai"));
    sheet.toggleRegion(QStringLiteral("ru"));
    // New lines and semicolons both separate domains, and A.COM counts as a repeat of a.com, so
    // three entries become two. The IP rules below are split at a comma in the same way.
    sheet.setDomainsText(QStringLiteral("a.com\nb.org; A.COM"));
    sheet.setIpRulesText(QStringLiteral("10.0.0.0/8,2001:db8::/32"));
    const RoutingExceptions result = sheet.exceptions();
    // A region the tiles do not offer is saved again.
    EXPECT_EQ(result.countries, (QStringList{"kz", "ru"}));
    EXPECT_EQ(result.serviceIds, QStringList{"ai"});
    EXPECT_EQ(result.domains, (QStringList{"a.com", "b.org"}));
    EXPECT_EQ(result.ipRules, (QStringList{"10.0.0.0/8", "2001:db8::/32"}));
    // The variant is the form in which the sheet's answer reaches the panel, so the round trip
    // must lose nothing.
    EXPECT_EQ(RoutingExceptions::fromVariant(sheet.result()), result);
    EXPECT_EQ(RoutingExceptions::fromVariant(QVariant(true)), std::nullopt);
}

TEST_F(HomeRoutingTest, AFailedWriteShowsWhatIsStoredWithOneSnack)
{
    auto home = makeHome();
    // This successful write makes sure that the settings file exists, as the removal below
    // requires, and gives the panel a value to fall back to.
    runSync(home->routingPanel().toggleDirectRegion(QStringLiteral("ru")));
    ASSERT_EQ(home->routingPanel().routing().bypassCountries, QStringList{"ru"});

    const QString path = PreferencesStore::defaultFilePath();
    ASSERT_TRUE(QFile::remove(path));
    // A directory in place of the file makes the following writes fail without depending on file
    // permissions, which would not stop a privileged user.
    ASSERT_TRUE(QDir().mkdir(path));
    runSync(home->routingPanel().toggleDirectRegion(QStringLiteral("cn")));
    // The refused toggle must not leave cn on display: the panel shows ru alone, as before the
    // attempt.
    EXPECT_EQ(home->routingPanel().routing().bypassCountries, QStringList{"ru"});
    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    EXPECT_EQ(home->routingPanel().routing().appBypassMode, AppBypassMode::disabled);

    ui.answer(home_routes::exceptions, sampleExceptions().toVariant());
    runSync(home->routingPanel().openExceptionsSheet());
    ASSERT_TRUE(QDir().rmdir(path));
    // A settings file that is no regular file reads as the defaults: the
    // panel shows what the store reads, nothing of the refused writes.
    EXPECT_TRUE(home->routingPanel().routing().bypassCountries.isEmpty());
    EXPECT_TRUE(home->routingPanel().routing().bypassDomains.isEmpty());
    // One snack for the repeated text (the home's repeat filter).
    EXPECT_EQ(snacks(), QStringList{"Could not save the settings. Try again."});
}

TEST_F(HomeRoutingTest, PerAppSwitchModesAndTheSavedSelection)
{
    // The capital B makes this an unknown mode name, because names are matched exactly. The home
    // falls back to disabled.
    PreferencesStore::instance().setText(QStringLiteral("app_bypass_mode"), QStringLiteral("BypassSelected"));
    auto home = makeHome();
    EXPECT_EQ(home->routingPanel().routing().appBypassMode, AppBypassMode::disabled);

    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    EXPECT_EQ(home->routingPanel().routing().appBypassMode, AppBypassMode::bypassSelected);
    runSync(home->routingPanel().setAppBypassMode(AppBypassMode::vpnOnlySelected));
    EXPECT_EQ(home->routingPanel().perAppRoutingSummary(), "Mode: only selected");
    // Switching off forgets which mode was chosen: the next switch-on starts with bypassSelected,
    // not with the vpnOnlySelected set above.
    runSync(home->routingPanel().setPerAppRoutingEnabled(false));
    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    EXPECT_EQ(home->routingPanel().routing().appBypassMode, AppBypassMode::bypassSelected);
    EXPECT_EQ(runSync(SettingsStore::instance().readAppBypassMode()), "bypassSelected");

    // The id is 122 characters long and is refused for its length. Of the four ids saved below
    // only Foo remains: foo repeats it in another case, and "bad id" contains a space. The
    // selection screen does keep ids that differ in case apart, so this folding belongs to the
    // save.
    const QString longId = QStringLiteral("a") + QString(121, QLatin1Char('b'));
    runSync(home->routingPanel().saveSelectedApps({"Foo", "foo", "bad id", longId}));
    EXPECT_EQ(home->routingPanel().routing().excludedApps, QStringList{"Foo"});
    EXPECT_EQ(runSync(SettingsStore::instance().readExcludedApps()), QStringList{"Foo"});
    EXPECT_EQ(home->routingPanel().perAppRoutingSummary(), "1 apps outside VPN");

    // Off keeps the list; the tiles lose their remove buttons.
    runSync(home->routingPanel().setPerAppRoutingEnabled(false));
    EXPECT_EQ(runSync(SettingsStore::instance().readExcludedApps()), QStringList{"Foo"});
    const QVariantList tiles = home->routingPanel().property("view").value<RoutingPanelView>().selectedApps;
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_FALSE(tiles[0].toMap().value("removable").toBool());
    // While per-app routing is off, a removal is refused in the panel itself and not merely hidden
    // by the missing button.
    runSync(home->routingPanel().removeSelectedApp(QStringLiteral("Foo")));
    EXPECT_EQ(home->routingPanel().routing().excludedApps, QStringList{"Foo"});
}

TEST_F(HomeRoutingTest, BusyOrConnectedRefusesEveryRoutingEdit)
{
    auto home = makeHome();
    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    // Per-app routing is switched on before this snapshot, so any later difference comes from an
    // edit that should have been refused.
    const QByteArray before = preferencesFileText();

    // A connect in flight (its session check held) before the busy flag is set.
    session.backgroundHold = SharedResult<>::create();
    // connect() runs up to the held session check and suspends there. In this window connecting()
    // is still false, so a lock built on that flag alone would let the three edits below through.
    auto connecting = home->connect(false);
    EXPECT_TRUE(home->routingLocked());
    EXPECT_FALSE(home->connecting());
    runSync(home->routingPanel().toggleDirectRegion(QStringLiteral("ru")));
    runSync(home->routingPanel().setAppBypassMode(AppBypassMode::vpnOnlySelected));
    runSync(home->routingPanel().chooseApps());
    EXPECT_TRUE(home->routingPanel().property("view").value<RoutingPanelView>().locked);
    session.backgroundHold->complete();
    runSync(std::move(connecting));
    ASSERT_TRUE(home->connected());

    // The same refusals are now checked for the connected state, with the sheet and the per-app
    // switch added.
    runSync(home->routingPanel().toggleDirectRegion(QStringLiteral("ru")));
    runSync(home->routingPanel().openExceptionsSheet());
    runSync(home->routingPanel().setPerAppRoutingEnabled(false));
    EXPECT_EQ(preferencesFileText(), before);
    // Covers both chooseApps() during the connect and the exceptions sheet after it: neither may
    // open a route.
    EXPECT_TRUE(ui.opened.empty());
    EXPECT_TRUE(snacks().contains("Disconnect to change app rules."));
    EXPECT_EQ(home->routingPanel().property("view").value<RoutingPanelView>().configureText,
              "Changes are available after disconnecting");
}

// The removal reaches the settings file: a later home shows the shorter list.
TEST_F(HomeRoutingTest, RemovingASelectedAppStoresTheShorterList)
{
    auto home = makeHome();
    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    runSync(home->routingPanel().saveSelectedApps({"app001", "app002"}));
    runSync(home->routingPanel().removeSelectedApp(QStringLiteral("app001")));
    EXPECT_EQ(home->routingPanel().routing().excludedApps, QStringList{"app002"});
    const QString text = QString::fromUtf8(preferencesFileText());
    EXPECT_TRUE(text.contains("excluded_apps=app002")) << text.toStdString();
    // Searching the whole file also catches a removed id left behind under another key.
    EXPECT_FALSE(text.contains("app001")) << text.toStdString();

    home.reset();
    auto again = makeHome();
    ASSERT_TRUE(waitUntil([&] { return !again->routingPanel().routing().excludedApps.isEmpty(); }));
    EXPECT_EQ(again->routingPanel().routing().excludedApps, QStringList{"app002"});
}

// What the panel reads at each of its change signals: locked from the
// connect's first check, unlocked at once when the failed connect ends.
TEST_F(HomeRoutingTest, TheLockFollowsAFailedConnectAtEveryChange)
{
    auto home = makeHome();
    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    QList<bool> shown;
    // The view is read inside the slot, as a bound view would do. A signal sent before the lock
    // has changed would therefore record the old value.
    QObject::connect(&home->routingPanel(), &RoutingPanelState::viewChanged, home.get(),
                     [&] { shown << home->routingPanel().property("view").value<RoutingPanelView>().locked; });
    // The engine reports this error once the held session check has passed, so the connect gets
    // past its first step and then fails.
    stubs.engine.connectError =
        std::make_exception_ptr(StateError(QStringLiteral("Не найден libXray.so для Linux helper.")));
    session.backgroundHold = SharedResult<>::create();
    auto connecting = home->connect(false);
    // Must stop the test when no signal came, because last() may not be called on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last());
    session.backgroundHold->complete();
    runSync(std::move(connecting));

    EXPECT_FALSE(home->connected());
    EXPECT_FALSE(home->connecting());
    EXPECT_FALSE(home->connectInFlight());
    // If the unlock came without a signal, the last recorded value would still be true, even
    // though the view read directly would look right.
    EXPECT_FALSE(shown.last());
    const RoutingPanelView view = home->routingPanel().property("view").value<RoutingPanelView>();
    EXPECT_TRUE(view.chooseAppsEnabled);
    EXPECT_EQ(view.configureText, "Configure");
    // An accepted edit shows that the lock itself is gone, not just its display.
    runSync(home->routingPanel().toggleDirectRegion(QStringLiteral("ru")));
    EXPECT_EQ(home->routingPanel().routing().bypassCountries, QStringList{"ru"});
}

// Save's check: a /0 or /1 rule keeps the sheet open with a line that names it.
TEST(ExceptionsSheetCheck, RefusesHalfTheAddressSpaceOrMore)
{
    // This test does not use the fixture, so it publishes the English locale itself and withdraws
    // it at the end.
    AppearanceSettings::instance().publishLocale(AppLanguage::en);
    ExceptionsSheetState sheet({}, {}, {}, {"10.0.0.0/8"});
    EXPECT_TRUE(sheet.checkRules());
    for (const char *rule : {"0.0.0.0/0", "128.0.0.0/1", "8.8.8.8/1", "0.0.0.0/01"}) {
        sheet.setIpRulesText(QStringLiteral("1.2.3.4\n") + QString::fromLatin1(rule));
        EXPECT_FALSE(sheet.checkRules()) << rule;
        EXPECT_EQ(sheet.ipRulesError(),
                  isolated(QString::fromLatin1(rule))
                      + " covers half of all addresses or more. Use a prefix of /2 or longer.");
    }
    // An edit clears the line; /2, a single address and rules of other kinds pass.
    sheet.setIpRulesText(QStringLiteral("64.0.0.0/2\n1.2.3.4\ngeoip:ru\n2001:db8::/1"));
    EXPECT_TRUE(sheet.ipRulesError().isEmpty());
    EXPECT_TRUE(sheet.checkRules());
    AppearanceSettings::instance().publishLocale(std::nullopt);
}

TEST_F(HomeRoutingTest, ChooseAppsOpensTheFirstPageWithSavedIdsAndApplyStoresTheChoice)
{
    auto home = makeHome();
    // Per-app routing is still disabled here, so chooseApps() ends with a snack. Once the switch
    // is on, the same call opens the screen.
    runSync(home->routingPanel().chooseApps());
    EXPECT_TRUE(snacks().last().startsWith("VPN по приложениям на Linux требует VPN helper"));

    runSync(home->routingPanel().setPerAppRoutingEnabled(true));
    runSync(home->routingPanel().saveSelectedApps({"ghost-app", "app001"}));
    ASSERT_EQ(home->routingPanel().routing().excludedApps, (QStringList{"ghost-app", "app001"}));
    // An unknown id shows as itself.
    const QVariantMap ghost = home->routingPanel().property("view").value<RoutingPanelView>().selectedApps[0].toMap();
    EXPECT_EQ(ghost.value("name"), "ghost-app");
    EXPECT_EQ(ghost.value("subtitle"), "ghost-app");

    ui.hold(home_routes::appSelection);
    // The route is held, so chooseApps() stays suspended while the test works on the open screen.
    // It stores the choice only after completeHeld() delivers an answer.
    auto choosing = home->routingPanel().chooseApps();
    ASSERT_TRUE(waitUntil([&] { return ui.openCount() == 1; }));
    auto *screen =
        qobject_cast<AppSelectionScreenState *>(ui.opened.back().properties.value("screen").value<QObject *>());
    ASSERT_NE(screen, nullptr);
    // 100 entries and the placeholder; total counts the entries only.
    ASSERT_EQ(screen->loadedApps().size(), 101);
    // Only ghost-app gets a placeholder, at the end of the list; app001 is selected too but
    // already has its entry on the first page.
    EXPECT_EQ(screen->loadedApps().last().id, "ghost-app");
    EXPECT_TRUE(screen->isSelected("ghost-app"));
    EXPECT_EQ(screen->counterText(), "2 selected - 101/250");
    screen->toggleSelection(QStringLiteral("app002"));
    ASSERT_TRUE(ui.completeHeld(home_routes::appSelection, QVariant(screen->selectedIds())));
    runSync(std::move(choosing));
    EXPECT_EQ(runSync(SettingsStore::instance().readExcludedApps()), (QStringList{"ghost-app", "app001", "app002"}));

    // Reset, then close: nothing stored.
    const QByteArray before = preferencesFileText();
    auto again = home->routingPanel().chooseApps();
    ASSERT_TRUE(waitUntil([&] { return ui.openCount() == 1; }));
    screen = qobject_cast<AppSelectionScreenState *>(ui.opened.back().properties.value("screen").value<QObject *>());
    // The reset empties the screen's own selection. Closing with nullopt instead of a list means
    // that this empty selection never reaches the store.
    screen->reset();
    ASSERT_TRUE(ui.completeHeld(home_routes::appSelection, std::nullopt));
    runSync(std::move(again));
    EXPECT_EQ(preferencesFileText(), before);
}

TEST_F(HomeRoutingTest, IconLoadsAreSharedAndTheOwnBytesAreCached)
{
    // The tree was already written in SetUp, so only its roots are needed here. The fixture's
    // pointer takes ownership, and held stays usable for reading the counter as long as catalog is
    // not replaced again.
    auto *held = new HeldIconCatalog(InstalledAppDiscovery(AppDiscoveryRoots::standard(std::nullopt, tree.path())));
    catalog.reset(held);
    auto home = makeHome();
    InstalledApp bare;
    bare.id = QStringLiteral("Bare");
    // The record has no icon bytes, so the first call starts a load. The second arrives while that
    // load is pending and must get the same result object, leaving the counter at 1.
    auto first = home->routingPanel().appIcon(bare);
    auto second = home->routingPanel().appIcon(bare);
    EXPECT_EQ(first, second);
    EXPECT_EQ(held->loads, 1);
    held->hold->complete(std::nullopt);
    EXPECT_EQ(runSync(awaitResult(first)), std::nullopt);
    // The load gave nothing: the next call starts another.
    EXPECT_NE(home->routingPanel().appIcon(bare), first);
    // hold is already completed, so this second load ends without a further answer from the test.
    EXPECT_EQ(held->loads, 2);

    InstalledApp withIcon = bare;
    // A record that brings its own bytes needs no load: the result is complete at once and the
    // bytes enter the cache. The cache finds them under "bare" although the id is "Bare", and from
    // then on the record without bytes is served from there too.
    withIcon.icon = QByteArray("bytes");
    auto cached = home->routingPanel().appIcon(withIcon);
    EXPECT_TRUE(cached->isCompleted());
    EXPECT_EQ(home->routingPanel().routing().appIconCache->bytes("bare"), "bytes");
    EXPECT_TRUE(home->routingPanel().appIcon(bare)->isCompleted());
}
