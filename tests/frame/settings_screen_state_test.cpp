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

namespace tavin {
namespace {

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
    HeldAutostart()
        : AutostartService(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), QStringLiteral("/nonexistent")))
    {
    }
    QCoro::Task<AutostartResult> readState() override { co_return AutostartResult{true, false, {}}; }
    QCoro::Task<AutostartResult> setEnabled(bool enabled) override
    {
        ++changes;
        auto gate = release;
        co_await gate->wait();
        co_return AutostartResult{true, enabled, {}};
    }
    int changes = 0;
    std::shared_ptr<SharedResult<>> release = SharedResult<>::create();
};

class SettingsScreenStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        stores = memoryStores();
    }
    void TearDown() override { AppearanceSettings::instance().publishLocale(std::nullopt); }

    std::shared_ptr<AutostartService> realAutostart()
    {
        return std::make_shared<AutostartService>(
            AutostartDesktopEntry(QStringLiteral("/opt/tavin/tavin-app"), dir.path()));
    }

    std::unique_ptr<SettingsScreenState> started(std::shared_ptr<AutostartService> autostart)
    {
        SettingsScreenServices services = test::settingsServicesOver(&host, *stores);
        services.makeAutostart = [autostart] { return autostart; };
        auto state = std::make_unique<SettingsScreenState>(std::move(services));
        state->start();
        settle();
        return state;
    }

    static void settle() { QTest::qWait(30); }

    QTemporaryDir dir;
    std::shared_ptr<test::MemorySettingsStores> stores;
    ScriptedUiHost host;
};

TEST_F(SettingsScreenStateTest, LoadTakesTheEntryAsTheTruthAndWritesItBack)
{
    auto autostart = realAutostart();
    ASSERT_TRUE(runSync(autostart->setEnabled(true)).success);
    stores->autoReconnect = true;
    stores->locale = QStringLiteral("ru-RU");
    auto state = started(autostart);
    EXPECT_TRUE(state->autostartEnabled());
    EXPECT_TRUE(stores->autoStart);
    EXPECT_EQ(stores->autoStartWrites, 1);
    EXPECT_TRUE(state->autoRecovery());
    EXPECT_FALSE(state->leakProtection());
    EXPECT_EQ(state->languageCode(), "ru");
    EXPECT_EQ(state->autostartSubtitle(), "The app will open after system login");
    EXPECT_EQ(state->languageSubtitle(), "App language: Русский");
    EXPECT_TRUE(host.snacks.empty());

    // A failed write-back is only logged; the load goes on.
    ASSERT_TRUE(runSync(autostart->setEnabled(false)).success);
    stores->failAutoStartWrite = true;
    stores->autoStart = true;
    auto again = started(autostart);
    EXPECT_FALSE(again->autostartEnabled());
    EXPECT_FALSE(again->autostartNeedsRepair());
    EXPECT_TRUE(again->autoRecovery());
}

TEST_F(SettingsScreenStateTest, AnUnwritableAutostartDirectoryShowsRepairAndOneSnack)
{
    // The autostart "directory" is a file: mkpath fails even for root.
    QFile blocker(dir.path() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto state = started(realAutostart());
    EXPECT_FALSE(state->autostartNeedsRepair());

    runSync(state->toggleAutostartTask(true));
    EXPECT_FALSE(state->autostartEnabled());
    EXPECT_FALSE(state->autostartBusy());
    EXPECT_TRUE(state->autostartNeedsRepair());
    EXPECT_EQ(state->autostartSubtitle(), "Auto start needs repair. Try switching it again.");
    EXPECT_EQ(host.snackTexts(), QStringList{"Could not enable auto start. Try again."});
    EXPECT_EQ(host.snacks[0].options.duration, std::chrono::milliseconds(4000));
    EXPECT_EQ(stores->autoStartWrites, 0);
}

TEST_F(SettingsScreenStateTest, AFailedVerificationAtLoadKeepsTheStoredValueWithoutASnack)
{
    // An entry that cannot be read: a directory in its place.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/autostart/tavin-vpn.desktop"));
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
    state->toggleAutostart(true);
    settle();
    EXPECT_TRUE(state->autostartBusy());
    EXPECT_EQ(state->autostartSubtitle(), "Checking startup registration...");
    state->toggleAutostart(false);
    settle();
    EXPECT_EQ(held->changes, 1);

    // The entry changed but the preference write fails: verified state, busy off.
    stores->failAutoStartWrite = true;
    held->release->complete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->autostartBusy(); }, 2000));
    EXPECT_TRUE(state->autostartEnabled());
    EXPECT_FALSE(state->autostartNeedsRepair());
    EXPECT_TRUE(host.snacks.empty());
}

TEST_F(SettingsScreenStateTest, AFailedSwitchWriteReturnsTheControlToTheStoredValue)
{
    auto state = started(realAutostart());
    stores->failSwitchWrites = true;

    runSync(state->toggleKillSwitchTask(true));
    EXPECT_FALSE(state->leakProtection());
    EXPECT_EQ(state->leakProtectionSubtitle(), "If connection drops, Tavin will restore internet without blocking it");
    runSync(state->toggleAutoReconnectTask(true));
    EXPECT_FALSE(state->autoRecovery());
    EXPECT_EQ(host.snackTexts(),
              (QStringList{"Could not save the settings. Try again.", "Could not save the settings. Try again."}));

    stores->failSwitchWrites = false;
    runSync(state->toggleKillSwitchTask(true));
    EXPECT_TRUE(state->leakProtection());
    EXPECT_TRUE(stores->killSwitch);
    EXPECT_EQ(state->leakProtectionSubtitle(),
              "If connection drops, Tavin limits traffic until protection is restored");
    EXPECT_EQ(host.snacks.size(), 2u);
}

TEST_F(SettingsScreenStateTest, ASettingsFileOfRandomBytesIsKeptAsideAndTheChangeIsSavedWithoutASnack)
{
    TAVIN_REQUIRE_HARNESS();
    const QString path = PreferencesStore::defaultFilePath();
    const QString broken = path + QStringLiteral(".broken");
    QFile::remove(broken);
    QByteArray damaged(4096, Qt::Uninitialized);
    QRandomGenerator random(11);
    for (char &c : damaged)
        c = char(random.bounded(256));
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    SettingsScreenServices services = processSettingsScreenServices(&host);
    auto autostart = realAutostart();
    services.makeAutostart = [autostart] { return autostart; };
    SettingsScreenState state(services);
    state.start();
    settle();

    runSync(state.toggleKillSwitchTask(true));
    EXPECT_TRUE(state.leakProtection());
    EXPECT_TRUE(host.snacks.empty()) << host.snackTexts().join('|').toStdString();
    QFile kept(broken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(PreferencesStore(path).boolean(QStringLiteral("kill_switch")), true);
    runSync(state.toggleKillSwitchTask(false));
    QFile::remove(broken);
}

TEST_F(SettingsScreenStateTest, LanguageChoiceSwitchesTheScreenAndAFailedWriteReverts)
{
    auto state = started(realAutostart());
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

    runSync(state->changeLanguageTask(QString()));
    EXPECT_EQ(state->languageCode(), "");
    EXPECT_FALSE(stores->locale.has_value());

    AppearanceSettings::instance().publishLocale(AppLanguage::en);
    stores->failLocaleWrite = true;
    runSync(state->changeLanguageTask(QStringLiteral("ar")));
    EXPECT_EQ(state->languageCode(), "en");
    EXPECT_EQ(host.snackTexts(), QStringList{"Could not save the settings. Try again."});

    const QVariantList options = state->languageOptions();
    ASSERT_EQ(options.size(), 5);
    EXPECT_EQ(options[0].toMap().value("code").toString(), "");
    EXPECT_EQ(options[0].toMap().value("name").toString(), "System");
    EXPECT_EQ(options[4].toMap().value("name").toString(), "العربية");
}

TEST_F(SettingsScreenStateTest, AccountEntriesPushTheAccountRouteWithOneFlag)
{
    auto state = started(realAutostart());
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
    state.reset();
    held->release->complete();
    settle();
    EXPECT_EQ(stores->autoStartWrites, 0);
    EXPECT_TRUE(host.snacks.empty());
}

} // namespace
} // namespace tavin
