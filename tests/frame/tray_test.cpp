// The tray against a StatusNotifierWatcher of its own on the harness's
// session bus: the icon appears only while a host exists, and the menu is
// read and clicked the way a panel does (com.canonical.dbusmenu).
#include "frame/desktop_tray_controller.h"
#include "settings/app_localizations.h"
#include "fake_tray_watcher.h"

#include "core/async.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using test::FakeWatcher;

// Runs the tray controller with counting callbacks instead of a real window and VPN service. A
// test sets connected, language and location, starts the controller through started(), then clicks
// or rebuilds and waits for a counter or an entry to change. Waiting is needed because clicks
// arrive over the bus and labels come from a coroutine, so a result may show only after the event
// loop has run.
struct TrayFixture : ::testing::Test {
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also keeps the test body from running, so outside the harness no
        // tray registers on whatever session bus happens to be there.
        if (!qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER"))
            GTEST_SKIP() << "needs the harness's session bus";
    }

    // The callbacks capture this, so the returned controller must be destroyed before the fixture.
    // Tests keep it in a local of the test body, which ends first.
    std::unique_ptr<DesktopTrayController> started()
    {
        auto tray = std::make_unique<DesktopTrayController>(
            DesktopTrayController::Window{[this] { ++shows; }, [this] { ++focuses; }, [this] { ++hides; }});
        DesktopTrayCallbacks callbacks;
        // None of these handlers awaits anything, so each finishes within its call. Connect and
        // reconnect set the same flag that connectedNow reports, which is how a click changes the
        // next menu.
        callbacks.connect = [this]() -> QCoro::Task<> {
            ++connects;
            connected = true;
            co_return;
        };
        callbacks.disconnect = [this]() -> QCoro::Task<> {
            ++disconnects;
            connected = false;
            co_return;
        };
        callbacks.reconnect = [this]() -> QCoro::Task<> {
            ++reconnects;
            connected = true;
            co_return;
        };
        callbacks.openSettings = [this]() -> QCoro::Task<> {
            ++settingsOpened;
            co_return;
        };
        callbacks.quit = [this]() -> QCoro::Task<> {
            ++quits;
            co_return;
        };
        std::function<bool()> connectedNow = [this] { return connected; };
        // Language and location are read when labels are asked for, not when the tray starts. A
        // test therefore changes the field first and triggers a rebuild second.
        std::function<QCoro::Task<DesktopTrayLabels>(bool)> labels = [this](bool c) -> QCoro::Task<DesktopTrayLabels> {
            co_return trayLabelsFor(lookupAppLocalizations(language), c, location);
        };
        tray->initTray(std::move(callbacks), std::move(connectedNow), std::move(labels));
        return tray;
    }

    // Reduces a panel's layout to comparable rows. Separators carry no useful label, so they
    // become "---" and keep their place, which lets one comparison check order, text and enabled
    // state together.
    static std::vector<std::pair<QString, bool>> labelled(const QJsonArray &layout)
    {
        std::vector<std::pair<QString, bool>> out;
        for (const QJsonValue &v : layout) {
            const QJsonObject o = v.toObject();
            out.emplace_back(o["type"].toString() == "separator" ? QStringLiteral("---") : o["label"].toString(),
                             o["enabled"].toBool());
        }
        return out;
    }

    // Looks the id up by the visible text, so the label must be in the language the layout was
    // read in. An unknown label gives -1.
    int idOf(const QJsonArray &layout, const QString &label)
    {
        for (const QJsonValue &v : layout)
            if (v.toObject()["label"].toString() == label)
                return v.toObject()["id"].toInt();
        return -1;
    }

    int shows = 0, focuses = 0, hides = 0, connects = 0, disconnects = 0, reconnects = 0, settingsOpened = 0, quits = 0;
    bool connected = false;
    QString language = QStringLiteral("en");
    std::optional<QString> location;
};

TEST_F(TrayFixture, ElevenEntriesFollowTheConnectionTheLanguageAndClicks)
{
    FakeWatcher watcher;
    ASSERT_TRUE(watcher.start());
    auto tray = started();
    ASSERT_TRUE(watcher.waitFor("ITEM").has_value()) << "the icon never registered";
    EXPECT_TRUE(tray->iconShown());

    using Row = std::pair<QString, bool>;
    // Without a connection only Connect is offered of the three actions. The two information rows
    // stay disabled in both states, as they are text and not commands.
    const std::vector<Row> stopped{{"Status: Disconnected", false},
                                   {"Location: not selected", false},
                                   {"---", true},
                                   {"Show window", true},
                                   {"Connect", true},
                                   {"Disconnect", false},
                                   {"Reconnect", false},
                                   {"---", true},
                                   {"Settings", true},
                                   {"---", true},
                                   {"Exit", true}};
    QJsonArray layout = watcher.layout();
    EXPECT_EQ(labelled(layout), stopped);

    // Connect from the panel: the dispatcher rebuilds the menu afterwards.
    location = QStringLiteral("Germany");
    // The location was set just before the click, so the rebuild that follows shows both the new
    // state and "Location: Germany".
    watcher.click(idOf(layout, "Connect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connects == 1; }, 3000));
    // The handler having run does not mean the menu is rebuilt yet. The size check comes first so
    // that index 5, Disconnect, is not read from a shorter list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->entries().size() == 11 && tray->entries()[5].enabled; }, 3000));
    const std::vector<Row> running{{"Status: Connected", false},
                                   {"Location: Germany", false},
                                   {"---", true},
                                   {"Show window", true},
                                   {"Connect", false},
                                   {"Disconnect", true},
                                   {"Reconnect", true},
                                   {"---", true},
                                   {"Settings", true},
                                   {"---", true},
                                   {"Exit", true}};
    EXPECT_EQ(labelled(watcher.layout()), running);

    // A language change relabels the same menu.
    language = QStringLiteral("ru");
    tray->rebuildMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->entries()[0].label == "Статус: Подключено"; }, 3000));
    layout = watcher.layout();
    EXPECT_EQ(labelled(layout)[10].first, "Выход");
    EXPECT_EQ(labelled(layout)[8].first, "Настройки");

    watcher.click(idOf(layout, "Настройки"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settingsOpened == 1; }, 3000));
    watcher.click(idOf(layout, "Показать окно"));
    // One click on the window entry has to call both the show and the focus callback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows == 1 && focuses == 1; }, 3000));

    // Reconnect, then Disconnect, each reaching its own handler once; the
    // menu then offers Connect again.
    language = QStringLiteral("en");
    tray->rebuildMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray->entries()[0].label == "Status: Connected"; }, 3000));
    layout = watcher.layout();
    watcher.click(idOf(layout, "Reconnect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnects == 1; }, 3000));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 0);
    // This id comes from the layout read before Reconnect was clicked, so ids must stay usable
    // after that action.
    watcher.click(idOf(layout, "Disconnect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return disconnects == 1; }, 3000));
    // Polls the layout as the panel sees it, not the controller's own entries, so the change must
    // also have reached the bus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelled(watcher.layout())[4] == Row{"Connect", true}; }, 3000));
    std::vector<Row> afterDisconnect = stopped;
    afterDisconnect[1].first = QStringLiteral("Location: Germany");
    EXPECT_EQ(labelled(watcher.layout()), afterDisconnect);
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(connects, 1);
}

// Covers the icon's life in order: no watcher, a late one, its loss, a new one, then dispose. The
// same controller is used throughout, so it has to register again by itself.
TEST_F(TrayFixture, TheIconWaitsForAHostAndReturnsWithARestartedWatcher)
{
    auto tray = started();
    // Initialization must finish even though no watcher is there; only the icon is held back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray->initialized(); }, 15000));
    EXPECT_FALSE(tray->iconShown());

    {
        FakeWatcher late;
        ASSERT_TRUE(late.start());
        ASSERT_TRUE(late.waitFor("ITEM").has_value()) << "no icon after the watcher appeared";
        EXPECT_TRUE(tray->iconShown());
        late.stop();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tray->iconShown(); }, 3000));

    FakeWatcher restarted;
    ASSERT_TRUE(restarted.start());
    ASSERT_TRUE(restarted.waitFor("ITEM").has_value()) << "no icon after the watcher came back";
    EXPECT_EQ(labelled(restarted.layout()).size(), 11u);

    // After dispose the menu is no longer rebuilt.
    tray->dispose();
    language = QStringLiteral("zh");
    tray->rebuildMenu();
    // No rebuild may follow: on a loaded machine one would have come within this.
    QTest::qWait(300);
    // The language was switched to Chinese before the rebuild request, so an English "Exit" shows
    // that the request had no effect.
    EXPECT_EQ(tray->entries()[10].label, "Exit");
}

// Three label requests are made: the start, a rebuild seeing false that is held at the gate, and a
// rebuild seeing true that answers at once. When the gate opens, the second answer would say
// disconnected, and it must be dropped because a newer one is already applied.
TEST(TrayMenu, OnlyTheLatestRebuildApplies)
{
    DesktopTrayController tray(DesktopTrayController::Window{});
    bool connected = false;
    auto slowFirst = SharedResult<>::create();
    int calls = 0;
    std::function<bool()> connectedNow = [&] { return connected; };
    std::function<QCoro::Task<DesktopTrayLabels>(bool)> labels = [&](bool c) -> QCoro::Task<DesktopTrayLabels> {
        // The second call (the first rebuild after start) is held: its flag is stale.
        if (++calls == 2) {
            // The coroutine keeps its own copy of the shared gate, so the gate outlives the wait.
            auto gate = slowFirst;
            co_await gate->wait();
        }
        co_return trayLabelsFor(lookupAppLocalizations(AppLanguage::en), c, std::nullopt);
    };
    tray.initTray({}, connectedNow, labels);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.entries().size() == 11; }, 2000));
    tray.rebuildMenu();
    connected = true;
    tray.rebuildMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.entries()[0].label == "Status: Connected"; }, 2000));
    slowFirst->complete();
    // The late answer may not overwrite the newer one: it would have within this.
    QTest::qWait(300);
    EXPECT_EQ(tray.entries()[0].label, "Status: Connected");
    EXPECT_TRUE(tray.entries()[5].enabled);
    // The QMenu is checked next to entries() because both must hold the same rows at the same
    // indexes.
    EXPECT_EQ(tray.menu()->actions().size(), 11);
    EXPECT_EQ(tray.menu()->actions()[5]->text(), "Disconnect");
    EXPECT_TRUE(tray.menu()->actions()[5]->isEnabled());
}

// Checks the text without a tray or bus. A missing location gives the language's own "not
// selected" wording, while a given name such as "Germany" is inserted untranslated.
TEST(TrayLabels, AllFourLanguages)
{
    const auto zh = trayLabelsFor(lookupAppLocalizations(AppLanguage::zh), false, std::nullopt);
    EXPECT_EQ(zh.status, "状态：未连接");
    EXPECT_EQ(zh.location, "服务器：未选择");
    const auto ar = trayLabelsFor(lookupAppLocalizations(AppLanguage::ar), true, QStringLiteral("Germany"));
    EXPECT_EQ(ar.status, "الحالة: متصل");
    EXPECT_EQ(ar.location, "الخادم: Germany");
    EXPECT_EQ(ar.exit, "خروج");
    const auto ru = trayLabelsFor(lookupAppLocalizations(AppLanguage::ru), false, std::nullopt);
    EXPECT_EQ(ru.location, "Локация: не выбран");
    EXPECT_EQ(ru.reconnect, "Переподключить");
}

} // namespace
} // namespace tavin
