// The settings screen's state without a window: stores in memory, the real
// autostart entry in a temporary directory, the scripted UiHost.
#include "frame/settings_screen_state.h"
#include "ui/ui_routes.h"
#include "frame/settings_texts_qml.h"
#include "settings/appearance_settings.h"
#include "frame/frame_test_support.h"
#include "settings/preferences_store.h"
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "common/settings_screen_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavin {
namespace {

using settings_switches::autoReconnect;
using settings_switches::killSwitch;
using test::runSync;
using test::ScriptedUiHost;

// The stores and the language in memory, writes kept; a language choice is published at once.
std::shared_ptr<test::MemorySettingsStores> memoryStores()
{
    auto stores = std::make_shared<test::MemorySettingsStores>();
    stores->keepWrites = true;
    stores->language = test::MemorySettingsStores::Language::publishedChoice;
    return stores;
}

// An autostart whose change waits until the test lets it finish.
class HeldAutostart : public AutostartService {
public:
    // The base class needs an entry, but both overrides below answer without it, so nothing they
    // return depends on that directory.
    HeldAutostart()
        : AutostartService(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), QStringLiteral("/nonexistent")))
    {
    }
    // Answers "off" without waiting on the gate, so a screen can finish loading while a later
    // change is still held.
    QCoro::Task<AutostartResult> readState() override { co_return AutostartResult{true, false, {}}; }
    QCoro::Task<AutostartResult> setEnabled(bool enabled) override
    {
        // Counted before the wait, so a test sees that a change has begun while it is still held.
        ++changes;
        // The coroutine keeps its own share of the gate. After the wait it uses only its
        // parameter, so resuming needs no member of this object.
        auto gate = release;
        co_await gate->wait();
        co_return AutostartResult{true, enabled, {}};
    }
    int changes = 0;
    std::shared_ptr<SharedResult<>> release = SharedResult<>::create();
};

// Each test gets its own directory, stores and scripted host, but the published language is shared
// by the whole process. SetUp therefore fixes it to English, which the expected texts rely on, and
// TearDown clears it so that a test ending in another language does not affect the next one.
class SettingsScreenStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        stores = memoryStores();
    }
    void TearDown() override { AppearanceSettings::instance().publishLocale(std::nullopt); }

    // Every call makes a new service over the same directory, so services from separate calls work
    // on one entry.
    std::shared_ptr<AutostartService> realAutostart()
    {
        return std::make_shared<AutostartService>(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), dir.path()));
    }

    // The state receives the very service the test holds, so the test can change the entry or open
    // the gate from outside. The services refer to the fixture's host and stores, so the returned
    // state must not outlive the fixture.
    std::unique_ptr<SettingsScreenState> started(std::shared_ptr<AutostartService> autostart)
    {
        SettingsScreenServices services = test::settingsServicesOver(&host, *stores);
        services.makeAutostart = [autostart] { return autostart; };
        auto state = std::make_unique<SettingsScreenState>(std::move(services));
        state->start();
        settle();
        return state;
    }

    // Runs the event loop for 30 ms and checks nothing. Where a test needs a particular outcome,
    // it should wait for that condition instead, as the busy test does with qWaitFor.
    static void settle() { QTest::qWait(30); }

    QTemporaryDir dir;
    std::shared_ptr<test::MemorySettingsStores> stores;
    ScriptedUiHost host;
};

TEST_F(SettingsScreenStateTest, LoadTakesTheEntryAsTheTruthAndWritesItBack)
{
    auto autostart = realAutostart();
    // Switched on through the service alone, with the stores not told, so only reading the entry
    // can make the screen show it as on.
    ASSERT_TRUE(runSync(autostart->setEnabled(true)).success);
    stores->autoReconnect = true;
    // The region is dropped on load: "ru-RU" comes out as the language code "ru".
    stores->locale = QStringLiteral("ru-RU");
    auto state = started(autostart);
    EXPECT_TRUE(state->autostartEnabled());
    EXPECT_TRUE(stores->autoStart);
    EXPECT_EQ(stores->autoStartWrites, 1);
    EXPECT_TRUE(state->switchState(autoReconnect)->checked());
    EXPECT_FALSE(state->switchState(killSwitch)->checked());
    EXPECT_EQ(state->languageCode(), "ru");
    EXPECT_EQ(state->autostartSubtitle(), "The app will open after system login");
    EXPECT_EQ(state->languageSubtitle(), "App language: Русский");
    EXPECT_TRUE(host.snacks.empty());

    // A failed write-back is only logged; the load goes on.
    ASSERT_TRUE(runSync(autostart->setEnabled(false)).success);
    // Now the two disagree the other way: the entry is off, the store says on, and the correction
    // cannot be written. The screen must still show off, and a stale preference alone is no reason
    // to ask for a repair.
    stores->failAutoStartWrite = true;
    stores->autoStart = true;
    auto again = started(autostart);
    EXPECT_FALSE(again->autostartEnabled());
    EXPECT_FALSE(again->autostartNeedsRepair());
    EXPECT_TRUE(again->switchState(autoReconnect)->checked());
}

TEST_F(SettingsScreenStateTest, AnUnwritableAutostartDirectoryShowsRepairAndOneSnack)
{
    // The autostart "directory" is a file: mkpath fails even for root.
    QFile blocker(dir.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto state = started(realAutostart());
    // Loading alone raises no alarm here; the repair notice appears only after the attempt to
    // create the entry fails.
    EXPECT_FALSE(state->autostartNeedsRepair());

    runSync(state->toggleAutostartTask(true));
    EXPECT_FALSE(state->autostartEnabled());
    EXPECT_FALSE(state->autostartBusy());
    EXPECT_TRUE(state->autostartNeedsRepair());
    EXPECT_EQ(state->autostartSubtitle(), "Auto start needs repair. Try switching it again.");
    EXPECT_EQ(host.snackTexts(), QStringList{"Could not enable auto start. Try again."});
    EXPECT_EQ(host.snacks[0].options.duration, std::chrono::milliseconds(4000));
    // Zero covers both the load and the failed change: the preference is not written when the
    // entry could not be made.
    EXPECT_EQ(stores->autoStartWrites, 0);
}

TEST_F(SettingsScreenStateTest, AFailedVerificationAtLoadKeepsTheStoredValueWithoutASnack)
{
    // An entry that cannot be read: a directory in its place.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/autostart/tavin-vpn.desktop"));
    // With no readable entry to go by, the stored value is what the screen shows. It is set to on
    // so that this fallback can be told from a plain "off".
    stores->autoStart = true;
    auto state = started(realAutostart());
    EXPECT_TRUE(state->autostartEnabled());
    EXPECT_TRUE(state->autostartNeedsRepair());
    EXPECT_TRUE(host.snacks.empty());
}

TEST_F(SettingsScreenStateTest, TwoQuickTapsRunOneChangeAndBusyEndsOnEveryPath)
{
    auto held = std::make_shared<HeldAutostart>();
    auto state = started(held);
    // Unlike toggleAutostartTask, this call returns while the change is still waiting on the gate,
    // which leaves room for the second tap.
    state->toggleAutostart(true);
    settle();
    EXPECT_TRUE(state->autostartBusy());
    EXPECT_EQ(state->autostartSubtitle(), "Checking startup registration...");
    // This tap asks for the opposite value while the first is pending. It is dropped, not queued:
    // the count stays at 1 and the final state is on.
    state->toggleAutostart(false);
    settle();
    EXPECT_EQ(held->changes, 1);

    // The entry changed but the preference write fails: verified state, busy off.
    stores->failAutoStartWrite = true;
    // Opening the gate lets the entry's change succeed, so the failure set above hits only the
    // preference write that follows it.
    held->release->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->autostartBusy(); }, 2000));
    EXPECT_TRUE(state->autostartEnabled());
    EXPECT_FALSE(state->autostartNeedsRepair());
    EXPECT_TRUE(host.snacks.empty());
}

// Every switch of the screen: it moves at once, a failed write puts it back
// where the store is (with one snack), a good one keeps it and its subtitle.
TEST_F(SettingsScreenStateTest, AFailedSwitchWriteReturnsTheControlToTheStoredValue)
{
    auto state = started(realAutostart());
    ASSERT_EQ(state->switches().size(), qsizetype(std::size(settings_switches::all)));
    for (const SettingsSwitch *row : settings_switches::all) {
        SCOPED_TRACE(row->name);
        SettingsSwitchState *view = state->switchState(*row);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->name(), QString::fromLatin1(row->name));
        // Expectations are relative to the loaded value, so the loop holds for switches that start
        // on as well as those that start off.
        const bool before = view->checked();
        host.snacks.clear();

        stores->failSwitchWrites = true;
        // For a switch that starts off, this asks for on, the write fails, and both the control
        // and its subtitle must read off again.
        runSync(state->toggleSwitchTask(*row, !before));
        EXPECT_EQ(view->checked(), before);
        EXPECT_EQ(view->subtitle(), (before ? row->on : row->off).current());
        EXPECT_EQ(host.snackTexts(), QStringList{"Could not save the settings. Try again."});

        stores->failSwitchWrites = false;
        runSync(state->toggleSwitchTask(*row, !before));
        EXPECT_EQ(view->checked(), !before);
        EXPECT_EQ(view->subtitle(), (before ? row->off : row->on).current());
        // The list was cleared at the top of the loop, so the single snack is the one from the
        // failed write and the successful write added none.
        EXPECT_EQ(host.snacks.size(), 1u);
    }
    // The last write for each switch stored the opposite of its first value, so both of these
    // began as off and end as on in the store itself.
    EXPECT_TRUE(stores->killSwitch);
    EXPECT_TRUE(stores->autoReconnect);
    EXPECT_EQ(state->switchState(killSwitch)->subtitle(),
              "If connection drops, Tavin limits traffic until protection is restored");
}

TEST_F(SettingsScreenStateTest, ASettingsFileOfRandomBytesIsKeptAsideAndTheChangeIsSavedWithoutASnack)
{
    // This test works on the default preferences file, not on one in the temporary directory, so
    // the harness is required before anything is touched.
    TAVIN_REQUIRE_HARNESS();
    const QString path = PreferencesStore::defaultFilePath();
    const QString broken = path + QStringLiteral(".broken");
    // A copy left by an earlier run would otherwise be mistaken for the one this test expects.
    QFile::remove(broken);
    QByteArray damaged(4096, Qt::Uninitialized);
    // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    QRandomGenerator random(11);
    for (char &c : damaged)
        c = char(random.bounded(256));
    {
        // The inner block closes the file at its end, so the bytes are flushed before the services
        // read the path.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // These services use the process's own preferences; only autostart is replaced, to keep its
    // entry in the temporary directory.
    SettingsScreenServices services = SettingsScreenServices::process(&host);
    auto autostart = realAutostart();
    services.makeAutostart = [autostart] { return autostart; };
    SettingsScreenState state(services);
    state.start();
    settle();

    runSync(state.toggleSwitchTask(killSwitch, true));
    EXPECT_TRUE(state.switchState(killSwitch)->checked());
    EXPECT_TRUE(host.snacks.empty()) << host.snackTexts().join('|').toStdString();
    QFile kept(broken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    // A new store object reads the value, so it comes from the file and not from the state's
    // memory.
    EXPECT_EQ(PreferencesStore(path).boolean(QStringLiteral("kill_switch")), true);
    // Leaves the switch off in the shared file for whatever runs next in this process.
    runSync(state.toggleSwitchTask(killSwitch, false));
    QFile::remove(broken);
}

// A settings path that is not a regular file: trying again cannot help, so a
// change says where and why, at once (over the start-up's 10 s reset notice),
// and the switch and the language stay as stored.
TEST_F(SettingsScreenStateTest, AChangeOverASettingsPathThatIsNotAFileSaysWhereAndWhyAtOnce)
{
    TAVIN_REQUIRE_HARNESS();
    const QString path = PreferencesStore::defaultFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString told = QStringLiteral("Could not save the settings: %1 is not a regular file. Changes are not "
                                        "saved until it is removed.")
                             .arg(isolated(path));
    // Each case puts something at the path that exists but cannot serve as a settings file. The
    // loop runs the same checks on both.
    const std::vector<std::pair<const char *, std::function<void()>>> cases{
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a directory", [&] { ASSERT_TRUE(QDir().mkdir(path)); }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(path);
        make();
        host.snacks.clear();
        SettingsScreenServices services = SettingsScreenServices::process(&host);
        services.makeAutostart = [autostart = realAutostart()] { return autostart; };
        SettingsScreenState state(services);
        state.start();
        settle();
        // Takes index 0 in the recorded snacks, so the switch's message is at 1 and the language's
        // at 2. The count of 2 below also shows that start() raised none.
        host.showSnack(QStringLiteral("reset notice"), SnackOptions::seconds(10, true));

        runSync(state.toggleSwitchTask(killSwitch, true));
        EXPECT_FALSE(state.switchState(killSwitch)->checked());
        ASSERT_EQ(host.snacks.size(), 2u);
        EXPECT_EQ(host.snacks[1].text, told);
        EXPECT_TRUE(host.snacks[1].options.replaceCurrent) << "not queued behind the reset notice";
        EXPECT_TRUE(host.snacks[1].options.error);

        // Gives the failed language change a known value to return to, and keeps the expected
        // message in English.
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        runSync(state.changeLanguageTask(QStringLiteral("ru")));
        EXPECT_EQ(state.languageCode(), "en");
        ASSERT_EQ(host.snacks.size(), 3u);
        EXPECT_EQ(host.snacks[2].text, told);
        EXPECT_TRUE(host.snacks[2].options.replaceCurrent);
        // Two removals because the cases differ: the first clears the directory, the second the
        // FIFO. Whichever does not apply does nothing.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
}

TEST_F(SettingsScreenStateTest, LanguageChoiceSwitchesTheScreenAndAFailedWriteReverts)
{
    auto state = started(realAutostart());
    // Created once, before any choice: its getters must follow the published language without the
    // object being rebuilt.
    SettingsTexts texts;
    runSync(state->changeLanguageTask(QStringLiteral("zh")));
    EXPECT_EQ(state->languageCode(), "zh");
    EXPECT_EQ(state->languageSubtitle(), "应用语言：中文");
    EXPECT_EQ(texts.title(), "设置");
    // Chinese shows the English bug report line and button.
    EXPECT_EQ(texts.bugReportLine(), "Report an app bug with a short description and safe diagnostics.");
    EXPECT_EQ(texts.reportBug(), "Report a bug");

    runSync(state->changeLanguageTask(QStringLiteral("ru")));
    EXPECT_EQ(texts.reportBug(), "Сообщить о баге");

    // An empty code means the system's language. It is stored as no locale at all, not as an empty
    // string.
    runSync(state->changeLanguageTask(QString()));
    EXPECT_EQ(state->languageCode(), "");
    EXPECT_FALSE(stores->locale.has_value());

    // The previous step left no explicit language, so English is published to make the return from
    // the failed Arabic choice visible.
    AppearanceSettings::instance().publishLocale(AppLanguage::en);
    stores->failLocaleWrite = true;
    runSync(state->changeLanguageTask(QStringLiteral("ar")));
    EXPECT_EQ(state->languageCode(), "en");
    // One snack in total, so the three successful choices before it raised none.
    EXPECT_EQ(host.snackTexts(), QStringList{"Could not save the settings. Try again."});

    const QVariantList options = state->languageOptions();
    // The system choice comes first with an empty code, followed by the four languages. "System"
    // is in English because the failed change left English in force, while Arabic is named in its
    // own script.
    ASSERT_EQ(options.size(), 5);
    EXPECT_EQ(options[0].toMap().value("code").toString(), "");
    EXPECT_EQ(options[0].toMap().value("name").toString(), "System");
    EXPECT_EQ(options[4].toMap().value("name").toString(), "العربية");
}

TEST_F(SettingsScreenStateTest, AccountEntriesPushTheAccountRouteWithOneFlag)
{
    auto state = started(realAutostart());
    // The first argument becomes openTopUp and the second openAccountSecurity; swapping them would
    // open the wrong part of the account page.
    runSync(state->openAccount(true, false));
    runSync(state->openAccount(false, true));
    ASSERT_EQ(host.openedNames(), (QStringList{ui_routes::account, ui_routes::account}));
    EXPECT_EQ(host.opened[0].properties.value("openTopUp").toBool(), true);
    EXPECT_EQ(host.opened[0].properties.value("openAccountSecurity").toBool(), false);
    EXPECT_EQ(host.opened[1].properties.value("openAccountSecurity").toBool(), true);
}

TEST_F(SettingsScreenStateTest, ResultsAfterTheScreenClosedChangeNothing)
{
    auto held = std::make_shared<HeldAutostart>();
    auto state = started(held);
    state->toggleAutostart(true);
    settle();
    // The state is destroyed while its change is still suspended. The test's own pointer keeps the
    // service and its gate alive, so the change can finish afterwards with no screen left.
    state.reset();
    held->release->complete();
    settle();
    // A finished change would normally go on to store the preference, so zero writes shows that
    // the continuation stopped with the screen.
    EXPECT_EQ(stores->autoStartWrites, 0);
    EXPECT_TRUE(host.snacks.empty());
}

} // namespace
} // namespace tavin
