/*
 * Checks what the settings store writes to the preferences file, what it reads back and what it
 * publishes to observers. Many tests go around the store through the preferences object, either to
 * plant a value that the store would not write itself or to see the exact stored text. Both
 * objects are process-wide singletons, so the fixture removes the keys before each test. A child
 * process reads the same file to show that values really reach the disk, and one test puts a
 * directory in the file's place to make writing fail. The rule list helpers are tested directly at
 * the end, without the fixture.
 */
#include "settings/normalize_rule_list.h"
#include "settings/preferences_store.h"
#include "settings/settings_store.h"

#include "frame/frame_test_support.h"
#include "common/run_sync.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace tavin;
using tavin::test::runSync;

namespace {

// The fixture and the two-process test clear the store from this list. A new setting has to be
// added here, or its value can carry over from one test to the next.
const char *const allKeys[] = {
    "theme_mode",      "locale",          "auto_start",       "auto_reconnect",
    "kill_switch",     "app_bypass_mode", "excluded_apps",    "bypass_service_ids",
    "bypass_ip_rules", "bypass_domains",  "bypass_countries", "last_successful_diagnostic_server",
    "auth_method",     "auth_identity"};

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVIN_REQUIRE_HARNESS();
        // The keys are removed underneath the settings store, without calling its writers, so this
        // step is about the stored values and not about what the store has published.
        for (const char *key : allKeys)
            prefs().remove(QString::fromLatin1(key));
    }
    static PreferencesStore &prefs() { return PreferencesStore::instance(); }
    static SettingsStore &store() { return SettingsStore::instance(); }
};

// Runs the probe in a second process that reads every key afresh from the file.
QString readAllInChild()
{
    QProcess probe;
    probe.start(QStringLiteral(TAVIN_SETTINGS_PROBE), {QStringLiteral("read-all")});
    // EXPECT is used because this function returns a value, which an ASSERT does not allow.
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(SettingsStoreTest, FreshInstallReadsEveryDefault)
{
    EXPECT_EQ(runSync(store().readThemeMode()), "dark");
    EXPECT_EQ(runSync(store().readLocale()), std::nullopt);
    EXPECT_FALSE(runSync(store().readAutoStart()));
    EXPECT_FALSE(runSync(store().readAutoReconnect()));
    EXPECT_FALSE(runSync(store().readKillSwitch()));
    EXPECT_EQ(runSync(store().readAppBypassMode()), "disabled");
    EXPECT_TRUE(runSync(store().readExcludedApps()).isEmpty());
    EXPECT_TRUE(runSync(store().readBypassServiceIds()).isEmpty());
    EXPECT_TRUE(runSync(store().readBypassIpRules()).isEmpty());
    EXPECT_TRUE(runSync(store().readBypassDomains()).isEmpty());
    EXPECT_TRUE(runSync(store().readBypassCountries()).isEmpty());
    EXPECT_EQ(runSync(store().readLastSuccessfulDiagnosticServer()), std::nullopt);
    EXPECT_EQ(runSync(store().readAuthMethod()), std::nullopt);
    EXPECT_EQ(runSync(store().readAuthIdentity()), std::nullopt);
}

TEST_F(SettingsStoreTest, FileIsPrivateAndAtItsFixedPath)
{
    // A value is saved first so that the file and its directory exist when their modes are
    // checked.
    runSync(store().saveAutoStart(true));
    const QString path = PreferencesStore::defaultFilePath();
    EXPECT_EQ(path, qEnvironmentVariable("XDG_CONFIG_HOME") + "/tavin-vpn/settings.ini");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries. 0600
    // means that only the owner can read or write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &info), 0);
    // The directory needs the execute bit as well, since without it the owner could not open files
    // inside.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SettingsStoreTest, ThemeModeIsDarkWhateverIsStoredAndTheKeyStays)
{
    prefs().setText("theme_mode", "light");
    // The reader neither returns the stored text nor rewrites it, as the next check shows.
    EXPECT_EQ(runSync(store().readThemeMode()), "dark");
    EXPECT_EQ(prefs().text("theme_mode"), "light");
}

TEST_F(SettingsStoreTest, OptionalTextsAreStoredUntrimmedAndRemovedWhenEmpty)
{
    using Reader = QCoro::Task<std::optional<QString>> (SettingsStore::*)();
    using Writer = QCoro::Task<> (SettingsStore::*)(std::optional<QString>);
    // The three settings share one pair of signatures, so a table of member pointers runs the same
    // steps for each. A further optional text setting needs only another row.
    const struct {
        const char *key;
        Reader read;
        Writer save;
    } cases[] = {{"locale", &SettingsStore::readLocale, &SettingsStore::saveLocale},
                 {"auth_method", &SettingsStore::readAuthMethod, &SettingsStore::saveAuthMethod},
                 {"auth_identity", &SettingsStore::readAuthIdentity, &SettingsStore::saveAuthIdentity}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // The outer spaces show that nothing is trimmed. The comma matters because an unquoted one
        // in an INI value is read by QSettings as a list separator.
        runSync((store().*c.save)(QStringLiteral(" user@example.com, b ")));
        EXPECT_EQ(runSync((store().*c.read)()), " user@example.com, b ");
        runSync((store().*c.save)(QString()));
        EXPECT_FALSE(prefs().contains(c.key));
        // Stores something again, since the empty text above has already removed the key and the
        // none that follows would have nothing to delete.
        runSync((store().*c.save)(QStringLiteral("x")));
        runSync((store().*c.save)(std::nullopt));
        EXPECT_FALSE(prefs().contains(c.key));
        EXPECT_EQ(runSync((store().*c.read)()), std::nullopt);
    }
}

TEST_F(SettingsStoreTest, BooleansRoundTripAndObservablesNotifyOnlyOnChange)
{
    // The counts assume that both published values are false at this point. The first save of true
    // then emits once and the repeated save emits nothing, which gives 1.
    QSignalSpy killSpy(&store(), &SettingsStore::killSwitchChanged);
    QSignalSpy reconnectSpy(&store(), &SettingsStore::autoReconnectChanged);
    runSync(store().saveKillSwitch(true));
    runSync(store().saveKillSwitch(true));
    EXPECT_TRUE(store().killSwitch());
    EXPECT_EQ(killSpy.count(), 1);
    EXPECT_TRUE(runSync(store().readKillSwitch()));

    // Another writer changed the file: the reader publishes what it finds.
    prefs().setBoolean("kill_switch", false);
    // The line above changed only the file, so the store still publishes true until this read.
    // Reading is therefore not free of side effects: it updates the published value and emits the
    // second signal.
    EXPECT_FALSE(runSync(store().readKillSwitch()));
    EXPECT_FALSE(store().killSwitch());
    EXPECT_EQ(killSpy.count(), 2);

    runSync(store().saveAutoReconnect(true));
    EXPECT_TRUE(runSync(store().readAutoReconnect()));
    // Saving true emitted once, and the read in between found the same value and added nothing.
    // The save of false below makes it 2.
    EXPECT_EQ(reconnectSpy.count(), 1);
    runSync(store().saveAutoReconnect(false));
    EXPECT_FALSE(store().autoReconnect());
    EXPECT_EQ(reconnectSpy.count(), 2);

    runSync(store().saveAutoStart(true));
    EXPECT_TRUE(runSync(store().readAutoStart()));
    // A value that is no boolean reads as the default.
    prefs().setText("auto_start", "maybe");
    EXPECT_FALSE(runSync(store().readAutoStart()));
}

TEST_F(SettingsStoreTest, AppBypassModeKeepsOnlyTheThreeModeNames)
{
    // Names are matched with their case, so "VPNONLYSELECTED" is as unknown as "everything". Both
    // fall back to "disabled".
    const std::pair<const char *, const char *> cases[] = {{"disabled", "disabled"},
                                                           {"bypassSelected", "bypassSelected"},
                                                           {"vpnOnlySelected", "vpnOnlySelected"},
                                                           {"VPNONLYSELECTED", "disabled"},
                                                           {"", "disabled"},
                                                           {"everything", "disabled"}};
    for (const auto &[given, stored] : cases) {
        runSync(store().saveAppBypassMode(given));
        // The raw text is checked too, because the fallback is applied when saving: an unknown
        // name never reaches the file.
        EXPECT_EQ(prefs().text("app_bypass_mode"), stored) << given;
        EXPECT_EQ(runSync(store().readAppBypassMode()), stored) << given;
    }
}

TEST_F(SettingsStoreTest, RuleListsAreNormalisedAndKeepTheirTypeInTheFile)
{
    using Reader = QCoro::Task<QStringList> (SettingsStore::*)();
    using Writer = QCoro::Task<> (SettingsStore::*)(QStringList);
    // The countries are left out because they are stored as one comma-joined text, in which an
    // element such as "a,b" would come back as two.
    const std::pair<Reader, Writer> lists[] = {
        {&SettingsStore::readExcludedApps, &SettingsStore::saveExcludedApps},
        {&SettingsStore::readBypassServiceIds, &SettingsStore::saveBypassServiceIds},
        {&SettingsStore::readBypassIpRules, &SettingsStore::saveBypassIpRules},
        {&SettingsStore::readBypassDomains, &SettingsStore::saveBypassDomains}};
    // Texts QSettings would otherwise read back differently: a lone element,
    // commas and quotes inside an element, the variant marker "@".
    const QStringList roundTrips[] = {{},
                                      {"one"},
                                      {"a,b"},
                                      {"a,b", "c"},
                                      {"\"quoted\"", "@Variant(x)", "with space", "x=y;z"},
                                      {"10.0.0.0/8", "2001:db8::/32"}};
    for (const auto &[read, save] : lists) {
        for (const QStringList &list : roundTrips) {
            // The round trips run one after another on the same key, so each save must replace the
            // previous list completely.
            runSync((store().*save)(list));
            EXPECT_EQ(runSync((store().*read)()), list) << list.join('|').toStdString();
        }
        // Trimming comes before comparing: " Example.COM " becomes "Example.COM" and is kept as
        // the first spelling, the two other spellings are dropped as duplicates, and the two blank
        // elements vanish. Six elements leave two.
        runSync((store().*save)({" Example.COM ", "example.com", "", "  ", "EXAMPLE.COM", "b"}));
        EXPECT_EQ(runSync((store().*read)()), QStringList({"Example.COM", "b"}));
    }
}

TEST_F(SettingsStoreTest, BypassCountriesAreJoinedByOneCommaAndReadTrimmed)
{
    runSync(store().saveBypassCountries({"RU", "CN"}));
    EXPECT_EQ(prefs().text("bypass_countries"), "RU,CN");
    EXPECT_EQ(runSync(store().readBypassCountries()), QStringList({"RU", "CN"}));

    // An empty list keeps its key with an empty text, unlike the optional texts, whose key is
    // removed. The reader has to treat that text as no countries, where a plain split would give
    // one empty element.
    runSync(store().saveBypassCountries({}));
    EXPECT_TRUE(prefs().contains("bypass_countries"));
    EXPECT_EQ(prefs().text("bypass_countries"), "");
    EXPECT_TRUE(runSync(store().readBypassCountries()).isEmpty());

    // An empty part between two commas stays as the empty text; duplicates collapse.
    prefs().setText("bypass_countries", " RU , CN,,RU ");
    // The parts are " RU ", " CN", "" and "RU ". Trimmed, the last equals the first and is
    // dropped, while the empty part stays. The rule lists differ here, as they discard empty
    // elements.
    EXPECT_EQ(runSync(store().readBypassCountries()), QStringList({"RU", "CN", ""}));
}

TEST_F(SettingsStoreTest, LastSuccessfulDiagnosticServerRoundTripsAndDamageIsRemoved)
{
    // The fields are chosen to show what saving does to each: the code is trimmed, the blank
    // country is left out, and host, port and the capability flag are set here but not written at
    // all.
    DiagnosticServerCandidate candidate;
    candidate.id = "42";
    candidate.code = " de ";
    candidate.region = "Frankfurt";
    candidate.country = "   ";
    candidate.displayLabel = "Germany";
    // The 89 milliseconds check the padding: they are written as ".089", and the UTC time gets a
    // trailing "Z".
    candidate.lastConnectedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    candidate.host = "203.0.113.5";
    candidate.port = 443;
    candidate.diagnosticCapable = true;
    runSync(store().saveLastSuccessfulDiagnosticServer(candidate));
    // Compared as text, so the order of the fields and the absence of spaces are part of what is
    // checked.
    EXPECT_EQ(
        prefs().text("last_successful_diagnostic_server"),
        R"({"id":"42","code":"de","region":"Frankfurt","displayLabel":"Germany","lastConnectedAt":"2026-03-04T05:06:07.089Z"})");

    const auto back = runSync(store().readLastSuccessfulDiagnosticServer());
    // Has to stop the test on failure, because the lines below dereference the value.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "42");
    EXPECT_EQ(back->code, "de");
    EXPECT_EQ(back->country, std::nullopt);
    EXPECT_EQ(back->lastConnectedAt, candidate.lastConnectedAt);
    // Host, port and the flag come back unset, since the stored text has no trace of them. A
    // caller cannot rely on them after a reload.
    EXPECT_EQ(back->host, std::nullopt);
    EXPECT_EQ(back->port, std::nullopt);
    EXPECT_FALSE(back->diagnosticCapable);

    // Removed: not JSON, not an object, a field of the wrong type.
    for (const char *damaged : {"not json", "[1,2]", "\"text\"", R"({"id":{"nested":1}})"}) {
        // Written as raw text, as the store's writer takes a candidate and could not produce
        // these. The last sample is a valid object whose id is itself an object, so parsing
        // succeeds and only the field's type is wrong.
        prefs().setText("last_successful_diagnostic_server", damaged);
        EXPECT_EQ(runSync(store().readLastSuccessfulDiagnosticServer()), std::nullopt) << damaged;
        EXPECT_FALSE(prefs().contains("last_successful_diagnostic_server")) << damaged;
    }
    // Kept but unusable: no id.
    prefs().setText("last_successful_diagnostic_server", R"({"code":"de"})");
    // This text is a well-formed object, so the reader answers none without deleting it. Only
    // damaged text is removed.
    EXPECT_EQ(runSync(store().readLastSuccessfulDiagnosticServer()), std::nullopt);
    EXPECT_TRUE(prefs().contains("last_successful_diagnostic_server"));
}

TEST_F(SettingsStoreTest, ASecondProcessReadsWhatThisOneWrote)
{
    // Each key is given a value except the theme mode, whose reader returns "dark" whatever is
    // stored.
    runSync(store().saveLocale("ru"));
    runSync(store().saveAutoStart(true));
    runSync(store().saveAutoReconnect(true));
    runSync(store().saveKillSwitch(true));
    runSync(store().saveAppBypassMode("vpnOnlySelected"));
    runSync(store().saveExcludedApps({"firefox.desktop"}));
    runSync(store().saveBypassServiceIds({"youtube", "telegram"}));
    runSync(store().saveBypassIpRules({"10.0.0.0/8"}));
    runSync(store().saveBypassDomains({"example.com", "a,b.test"}));
    runSync(store().saveBypassCountries({"RU", "BY"}));
    DiagnosticServerCandidate candidate;
    // An id alone is enough for the server to be read back; the unset fields are left out, so the
    // child prints {"id":"7"}.
    candidate.id = "7";
    runSync(store().saveLastSuccessfulDiagnosticServer(candidate));
    runSync(store().saveAuthMethod("email"));
    runSync(store().saveAuthIdentity("user@example.com"));

    // The whole line is compared, so the order in which the probe adds its fields counts as well
    // as the values. The domain "a,b.test" must arrive as one element.
    EXPECT_EQ(readAllInChild(),
              R"({"theme_mode":"dark","locale":"ru","auto_start":true,"auto_reconnect":true,"kill_switch":true,)"
              R"("app_bypass_mode":"vpnOnlySelected","excluded_apps":["firefox.desktop"],)"
              R"("bypass_service_ids":["youtube","telegram"],"bypass_ip_rules":["10.0.0.0/8"],)"
              R"("bypass_domains":["example.com","a,b.test"],"bypass_countries":["RU","BY"],)"
              R"("last_successful_diagnostic_server":{"id":"7"},"auth_method":"email",)"
              R"("auth_identity":"user@example.com"})");

    // And this process sees the child's view of a fresh store after clearing.
    for (const char *key : allKeys)
        prefs().remove(QString::fromLatin1(key));
    // With no keys stored, optional values print as null, lists as [] and switches as false.
    EXPECT_EQ(readAllInChild(),
              R"({"theme_mode":"dark","locale":null,"auto_start":false,"auto_reconnect":false,"kill_switch":false,)"
              R"("app_bypass_mode":"disabled","excluded_apps":[],"bypass_service_ids":[],"bypass_ip_rules":[],)"
              R"("bypass_domains":[],"bypass_countries":[],"last_successful_diagnostic_server":null,)"
              R"("auth_method":null,"auth_identity":null})");
}

TEST_F(SettingsStoreTest, AFileThatCannotBeUsedReadsAsTheDefaultsAndFailsWriters)
{
    // A directory in the file's place: the readers give their defaults, every
    // writer fails, root included.
    const QString path = PreferencesStore::defaultFilePath();
    // Runs a writer's task and returns the message of its failure, or a marker text when it
    // succeeds, which then fails the prefix check below with a readable result. The task is moved
    // into runSync. Exceptions of other types pass through and fail the test.
    auto failure = [](auto task) -> QString {
        try {
            runSync(std::move(task));
        } catch (const AppException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    // Creates the file that is removed next and publishes true, so the false seen later must come
    // from the reader's default.
    runSync(store().saveKillSwitch(true));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(runSync(store().readKillSwitch())) << "the default, not what the file held before";
    EXPECT_FALSE(runSync(store().readAutoStart()));
    // The message is only kept here and judged after the directory is gone, so the path is already
    // free again when the check runs.
    const QString writeFailure = failure(store().saveKillSwitch(true));
    // rmdir succeeds only on an empty directory, so this also shows that the failed write left
    // nothing inside.
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(writeFailure.startsWith("Could not")) << writeFailure.toStdString();
    // The readers published the defaults and a failed writer nothing; the
    // store works again once the file can be used.
    EXPECT_FALSE(store().killSwitch());
    // The same save that failed a moment ago now succeeds, so the store does not hold on to the
    // earlier error.
    runSync(store().saveKillSwitch(true));
    EXPECT_TRUE(runSync(store().readKillSwitch()));
    // Leaves the published switch at false. The store outlives this test, and the signal counts in
    // the boolean test start from false.
    runSync(store().saveKillSwitch(false));
}

TEST(NormalizeRuleList, TrimsDropsEmptiesAndKeepsFirstSpellingOfCaseInsensitiveDuplicates)
{
    // "Example.COM" is kept for its three spellings and "b.org" for its two, each in the place of
    // its first appearance; the two blank texts are dropped.
    EXPECT_EQ(normalizeRuleList({" Example.COM ", "example.com", "", "EXAMPLE.COM", "b.org", " ", "B.ORG"}),
              QStringList({"Example.COM", "b.org"}));
    EXPECT_EQ(normalizeRuleList({}), QStringList());
    // Case is compared character by character: "straße" matches "Straße", but ß is not expanded to
    // "ss", so "STRASSE" counts as a different rule.
    EXPECT_EQ(normalizeRuleList({"Straße", "STRASSE", "straße"}), QStringList({"Straße", "STRASSE"}));
    // The final sigma ς, the capital Σ and the ordinary σ all count as the same letter, so three
    // spellings collapse into the first. Merely lowercasing each character would keep ς and σ
    // apart.
    EXPECT_EQ(normalizeRuleList({"ς.gr", "Σ.GR", "σ.gr", "Ω"}), QStringList({"ς.gr", "Ω"}));
    // The first list comes first and its spelling wins: "b" is dropped in favour of "B", and " c "
    // is added trimmed.
    EXPECT_EQ(mergeRuleLists({"a", "B"}, {"b", " c "}), QStringList({"a", "B", "c"}));
}
