// The root view in a real Qt Quick window under Xvfb + openbox.
#include "settings/app_localizations.h"
#include "settings/appearance_settings.h"
#include "frame/vpn_app_state.h"
#include "frame/window_manager.h"

#include "core/logger.h"
#include "frame_test_support.h"
#include "common/log_capture.h"
#include "common/run_sync.h"
#include "common/hostile_files.h"
#include "settings/frame_texts.h"
#include "settings/preferences_store.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// Exercises the application's root view state against real Qt Quick windows, from start-up through
// language changes and closing to the quit and reconnect sequences. A scripted window manager
// records the steps and can refuse one, while the start-up and tray hooks are replaced by lambdas
// that count calls, so the tests check order and failure handling without a real tray, service or
// exit. The fixture tests share the application's singletons for language and preferences, which
// is why they set the locale before a test and clear it after. The quit tests use no fixture and
// create no window.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_FramePlugin)

using namespace tavin;
using tavin::test::LogCapture;
using tavin::test::runSync;
using namespace std::chrono_literals;

namespace {

using tavin::test::waitUntil;

// A window manager whose steps can be made to fail and that records them.
class ScriptedWindowManager : public WindowManager {
public:
    // Step names in call order. A refused step is listed too, because it is recorded before the
    // exception is thrown.
    QStringList calls;
    // Name of the step to refuse, compared with the exact recorded text. While it is empty no step
    // matches, so nothing fails.
    QString failAt;

    // Runs ahead of the real window manager call in the overrides below. Throwing here means the
    // refused step never reaches the window.
    void step(const char *name)
    {
        calls << QString::fromLatin1(name);
        if (failAt == QLatin1String(name))
            throw StateError(QStringLiteral("%1 refused").arg(QLatin1String(name)));
    }
    // The comma operator fixes the order: record first, then act. If the step throws, the base
    // call is skipped.
    void setFullScreen(bool on) override { step("setFullScreen"), WindowManager::setFullScreen(on); }
    void unmaximize() override { step("unmaximize"), WindowManager::unmaximize(); }
    void setSize(QSize s) override { step("setSize"), WindowManager::setSize(s); }
    void setMinimumSize(QSize s) override { step("setMinimumSize"), WindowManager::setMinimumSize(s); }
    void setMaximumSize(QSize s) override { step("setMaximumSize"), WindowManager::setMaximumSize(s); }
    void setResizable(bool r) override { step("setResizable"), WindowManager::setResizable(r); }
    void setMaximizable(bool m) override { step("setMaximizable"), WindowManager::setMaximizable(m); }
    void show() override { step("show"), WindowManager::show(); }
    void destroyWindow() override { step("destroyWindow"), WindowManager::destroyWindow(); }
    void focus() override { step("focus"), WindowManager::focus(); }
    void setAlwaysOnTop(bool on) override
    {
        // The flag is part of the recorded name, so tests can count switching on and switching off
        // separately. Refusing one of them needs the full text, such as "alwaysOnTop(true)".
        step(on ? "alwaysOnTop(true)" : "alwaysOnTop(false)");
        WindowManager::setAlwaysOnTop(on);
    }
};

// Creates the directory on demand, since saving an image does not create missing parent
// directories.
QString artifactsDir()
{
    QDir().mkpath(QStringLiteral(TAVIN_ARTIFACTS_DIR));
    return QStringLiteral(TAVIN_ARTIFACTS_DIR);
}

// Each channel must be below 60, so (48, 48, 48) counts as dark while (48, 48, 70) does not.
bool isDark(QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
// Accepts a range around the accent rather than one exact value, which leaves room for blending at
// an edge: (211, 47, 47) passes, (211, 90, 47) does not.
bool isSeedRed(QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }

class RootViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVIN_REQUIRE_HARNESS();
        // The static initialiser runs once per process, however many tests use the fixture. The
        // style has to be chosen before any Qt Quick Controls QML is loaded, and the comma
        // expression merely gives the variable a value.
        static const bool styled = (QQuickStyle::setStyle(QStringLiteral("Material")), true);
        (void)styled;
        // Tests compare English texts, so the language is fixed here. The skip above returns from
        // this method first, so outside the harness no preference is written.
        runSync(AppearanceSettings::instance().setLocale(QStringLiteral("en")));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped the test, so the harness check is
        // repeated to keep this write away from real preferences.
        if (test::insideHarness())
            runSync(AppearanceSettings::instance().setLocale(std::nullopt));
    }
};

} // namespace

TEST_F(RootViewTest, StartsTheFixedDarkWindowAndHidesItOnClose)
{
    // Declared first so that it captures messages from the whole start, including those logged
    // while the view is built.
    LogCapture log;
    ScriptedWindowManager windows;
    int trayStarts = 0, cleanups = 0, trayRebuilds = 0;
    // Receives the callback that the state passes to the subscription hook. The test calls it
    // later to play the part of a connection status change.
    std::function<void()> statusEvent;
    StartupHooks hooks;
    hooks.startTray = [&]() -> QCoro::Task<> {
        ++trayStarts;
        co_return;
    };
    hooks.startupCleanup = [&]() -> QCoro::Task<> {
        ++cleanups;
        co_return;
    };
    hooks.rebuildTrayMenu = [&] { ++trayRebuilds; };
    hooks.subscribeConnectionStatus = [&](std::function<void()> onStatus) { statusEvent = std::move(onStatus); };
    VpnAppTimings timings{60ms, 30ms, 10ms, 20ms};

    // The task is created before any window exists and is awaited only after build and initState.
    // Its lambda refers to the window manager, which therefore has to outlive it.
    auto ready = windows.waitUntilReadyToShow(WindowOptions{}, [&]() { return onWindowReady(windows, 10ms); });
    VpnAppState state(hooks, timings, &windows);
    QQmlApplicationEngine engine;
    ASSERT_TRUE(state.build(engine));
    state.initState();
    runSync(std::move(ready));

    auto *window = qobject_cast<QQuickWindow *>(state.window());
    ASSERT_TRUE(window);
    // Exposure is reported asynchronously by the window system, so it is polled rather than
    // checked once.
    ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
    EXPECT_EQ(window->title(), "Tavin VPN");
    // Equal current, minimum and maximum sizes are what make the window fixed at 530 by 810.
    EXPECT_EQ(window->size(), QSize(530, 810));
    EXPECT_EQ(window->minimumSize(), QSize(530, 810));
    EXPECT_EQ(window->maximumSize(), QSize(530, 810));
    EXPECT_FALSE(window->flags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->flags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->type(), Qt::Window);
    ASSERT_TRUE(state.navigator());
    EXPECT_EQ(state.navigator()->objectName(), "navigator");

    // Both always-on-top pulses end with the flag off.
    ASSERT_TRUE(waitUntil([&] { return log.has("✅ Window shown successfully"); }));
    // Switching off ends a pulse, so the second "off" marks the point where both are complete.
    // Only then are the count of "on" steps and the final flag meaningful.
    ASSERT_TRUE(waitUntil([&] { return windows.calls.count("alwaysOnTop(false)") == 2; }));
    EXPECT_EQ(windows.calls.count("alwaysOnTop(true)"), 2);
    EXPECT_FALSE(windows.isAlwaysOnTop());

    // The cleanup comes before the tray; each runs once.
    ASSERT_TRUE(waitUntil([&] { return trayStarts == 1; }));
    // No wait is needed: the tray has already started, so an earlier cleanup must have been
    // counted by now.
    EXPECT_EQ(cleanups, 1);
    EXPECT_TRUE(log.has("🔔 Starting system tray initialization..."));

    // Status events and language changes rebuild the tray menu.
    ASSERT_TRUE(statusEvent);
    statusEvent();
    statusEvent();
    // Checked without waiting, so a status event has to rebuild the menu within the call. Exactly
    // two also shows that the start itself caused no rebuild.
    EXPECT_EQ(trayRebuilds, 2);

    // The dark shell: dark corners, and the sign-in screen (the gate found no
    // stored session) with its selected chip outlined in the accent red.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QObject *>("flowSignInChip") != nullptr; }));
    // The gate holds the shell's signed-in page for its hand-off, and the
    // shell loads without a QML warning (a binding loop left it null).
    QObject *gate = nullptr;
    for (QObject *object : window->findChildren<QObject *>()) {
        // The QML engine appends a generated suffix to the type name, so just the beginning can be
        // compared.
        if (QByteArray(object->metaObject()->className()).startsWith("AuthGate_QMLTYPE"))
            gate = object;
    }
    ASSERT_TRUE(gate);
    EXPECT_NE(gate->property("mainPage").value<QQmlComponent *>(), nullptr);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("🚨 Qt Quick error: ")), QStringList());
    // The card has faded in.
    ASSERT_TRUE(waitUntil([&] {
        const QObject *card = window->findChild<QObject *>("signInCard");
        // The card is looked up again on each poll because it may not exist yet. The threshold of
        // 0.99 avoids comparing an animated floating-point value with exactly 1.
        return card && card->property("opacity").toReal() > 0.99;
    }));
    QTest::qWait(100);
    ASSERT_TRUE(waitUntil([&] { return !window->grabWindow().isNull(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    const QImage shot = window->grabWindow();
    // A grab is measured in device pixels, while the window size is in logical ones. At a ratio of
    // 2 the image is 1060 by 1620.
    ASSERT_EQ(shot.size(), QSize(530, 810) * window->devicePixelRatio());
    EXPECT_TRUE(shot.save(artifactsDir() + "/frame_shell_en.png"));
    EXPECT_TRUE(isDark(shot.pixelColor(5, 5))) << shot.pixelColor(5, 5).name().toStdString();
    EXPECT_TRUE(isDark(shot.pixelColor(shot.width() - 5, shot.height() - 5)));
    const auto *chip = qobject_cast<const QQuickItem *>(window->findChild<QObject *>("flowSignInChip"));
    ASSERT_TRUE(chip);
    // The 2 px outline at the chip's start edge.
    bool outlined = false;
    // Samples x at 0, 0.5, 1, 1.5, 2 and 2.5 at half the chip's height, and one red hit is enough.
    // Scene coordinates are multiplied by the pixel ratio because the image is in device pixels.
    // The left edge is the start edge here, as the language is still English.
    for (qreal x = 0; x < 3; x += 0.5) {
        const QPoint at = (chip->mapToScene(QPointF(x, chip->height() / 2)) * window->devicePixelRatio()).toPoint();
        outlined = outlined || isSeedRed(shot.pixelColor(at));
    }
    EXPECT_TRUE(outlined);

    // Arabic mirrors the shell and keeps the window title.
    runSync(AppearanceSettings::instance().setLocale(QStringLiteral("ar")));
    // Two status events and this one language change make three rebuilds.
    EXPECT_EQ(trayRebuilds, 3);
    EXPECT_TRUE(state.rightToLeft());
    EXPECT_EQ(window->title(), "Tavin VPN");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_TRUE(window->grabWindow().save(artifactsDir() + "/frame_shell_ar.png"));
    runSync(AppearanceSettings::instance().setLocale(QStringLiteral("ru")));
    // The state's own title follows the language, whereas the native window title stays the same
    // in all three languages.
    EXPECT_EQ(state.title(), "Тавин VPN");
    EXPECT_EQ(window->title(), "Tavin VPN");
    EXPECT_FALSE(state.rightToLeft());

    // Without a tray icon closing iconifies the window (hidden it could not
    // be reached again); nothing quits.
    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    // A Qt event starts out accepted, so finding it not accepted proves that the close was
    // actively refused.
    EXPECT_FALSE(close.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return (window->windowStates() & Qt::WindowMinimized) != 0; }));
    windows.show();
    ASSERT_TRUE(waitUntil([&] { return (window->windowStates() & Qt::WindowMinimized) == 0; }));
    EXPECT_TRUE(window->isVisible());

    // A maximise or full screen from the window manager is undone.
    window->setWindowStates(Qt::WindowMaximized);
    // Compares the whole state with "no state" instead of testing one bit, so ending up minimised
    // or full screen would fail as well.
    ASSERT_TRUE(waitUntil([&] { return window->windowStates() == Qt::WindowNoState; }));
    EXPECT_EQ(window->size(), QSize(530, 810));

    state.dispose();
    // The stored callback came from the state and is declared before it, so it would otherwise
    // outlive the object it was made for.
    statusEvent = nullptr;
}

// Start-up over a settings file another program damaged or replaced: the
// window comes on the defaults, the user is told once, and the file stays
// byte for byte as it was until the first change, which keeps a damaged file
// aside and never writes over what is not a regular file.
TEST_F(RootViewTest, StartsOnTheDefaultsOverADamagedSettingsFile)
{
    // Its first half ends inside a section name.
    const QByteArray valid = "[General]\nlocale=ru\n[Session]\nnote=abc\nkill=1\n";
    std::vector<test::HostileFile> cases = test::hostileFiles(valid);
    const auto randomOf = [](int size) {
        return [size](const QString &path) {
            // The fixed seed gives the same bytes on every run, so a failing case can be
            // reproduced.
            QRandomGenerator random(31);
            QByteArray bytes(size, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random.bounded(256));
            test::writeBytes(path, bytes);
        };
    };
    using K = test::HostileFile::Kind;
    cases.push_back({"2 KiB of random bytes", randomOf(2048), K::content});
    cases.push_back({"4 MB of random bytes", randomOf(4 * 1000 * 1000), K::tooLarge});
    cases.push_back({"valid text over 1 MiB",
                     [valid](const QString &path) {
                         // The key alone is as long as the size limit. The 46 bytes of valid text,
                         // the 10-byte section line and the closing 3 bytes put the file 59 bytes
                         // over it, although its beginning is readable.
                         test::writeBytes(
                             path, valid + "[Padding]\n" + QByteArray(PreferencesStore::kMaxBytes, 'x') + "=1\n");
                     },
                     K::tooLarge});

    const QString path = PreferencesStore::defaultFilePath();
    const QString dir = QFileInfo(path).absolutePath();
    // Removes the whole directory, so a ".broken" copy kept by the previous case cannot affect the
    // next one.
    const auto clear = [&] {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    };
    // A failed case leaves no damaged file to the tests after it.
    struct Cleared {
        std::function<void()> clear;
        // A destructor is used because a failed ASSERT returns from the test at once, skipping any
        // clean-up written at the end.
        ~Cleared() { clear(); }
    } cleared{clear};
    for (const test::HostileFile &c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.make(path);
        // Taken before any start-up code runs. The later comparisons cover the directory, so a
        // stray extra file would be noticed too.
        const QByteArray before = test::diskState(dir);
        // Kept for the rest of the case: it selects both the message the user should see and the
        // expected result of the first write.
        const std::optional<PreferencesStore::Damage> damage = PreferencesStore::instance().damage();
        ASSERT_TRUE(damage) << "the case must be one the store cannot read";

        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        ScriptedWindowManager windows;
        StartupHooks hooks;
        hooks.startTray = []() -> QCoro::Task<> { co_return; };
        hooks.startupCleanup = []() -> QCoro::Task<> { co_return; };
        // The settings object is shared by all cases, so it is loaded again with this case's
        // damaged file in place.
        runSync(preloadAppearanceSettings(AppearanceSettings::instance()));
        VpnAppState state(hooks, VpnAppTimings{60ms, 30ms, 10ms, 20ms}, &windows);
        QQmlApplicationEngine engine;
        ASSERT_TRUE(state.build(engine));
        state.initState();
        auto *window = qobject_cast<QQuickWindow *>(state.window());
        ASSERT_TRUE(window);
        windows.show();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }, 2000));
        // The clock started before the settings were loaded, so the two seconds cover reading even
        // the 4 MB file, building the view and exposing the window.
        EXPECT_LT(clock.elapsed(), 2000);

        // The defaults: the system's language (English here), not the stored Russian.
        EXPECT_EQ(AppearanceSettings::instance().locale(), std::nullopt);
        EXPECT_EQ(state.title(), "Tavin VPN");
        // A damaged regular file is announced with the path of its ".broken" copy, anything else
        // with the path itself.
        const QString told = damage->keptOnWrite
            ? frame_texts::settingsResetKept.current().arg(isolated(path + QStringLiteral(".broken")))
            : frame_texts::settingsResetNotAFile.current().arg(isolated(path));
        ASSERT_TRUE(waitUntil([&] { return state.uiHost()->snackText() == told; }, 5000))
            << state.uiHost()->snackText().toStdString();
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("🚨 Fatal error")), QStringList());
        // Let the gate restore the session and the window settle: nothing is written.
        QTest::qWait(300);
        EXPECT_EQ(test::diskState(dir), before);

        // The first change.
        std::exception_ptr failure;
        // Whether the write should fail depends on the case, so the exception is stored and judged
        // below instead of ending the test.
        try {
            runSync(AppearanceSettings::instance().setLocale(QStringLiteral("zh")));
        } catch (...) {
            failure = std::current_exception();
        }
        if (damage->keptOnWrite) {
            EXPECT_FALSE(failure);
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".broken")));
            // Reading the value back shows that the store works again once the damaged file has
            // been set aside.
            EXPECT_EQ(PreferencesStore::instance().text(QStringLiteral("locale")), QStringLiteral("zh"));
        } else {
            EXPECT_TRUE(failure) << "what is not a regular file is never written over";
            EXPECT_EQ(test::diskState(dir), before);
        }
        state.dispose();
        // Clears the language held by the shared settings object, since the next case expects to
        // find none.
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }
}

TEST_F(RootViewTest, AFailingPolicyStepStopsThePolicyButTheWindowStillShows)
{
    LogCapture log;
    ScriptedWindowManager windows;
    QQuickWindow window;
    windows.attach(&window);
    windows.failAt = "setMinimumSize";
    runSync(onWindowReady(windows, 1ms));
    // The refused fourth step appears in the list because recording precedes the throw. The
    // missing fifth step, checked next, shows that the policy stopped there.
    EXPECT_EQ(windows.calls.mid(0, 4), QStringList({"setFullScreen", "unmaximize", "setSize", "setMinimumSize"}));
    EXPECT_FALSE(windows.calls.contains("setMaximumSize"));
    EXPECT_TRUE(windows.calls.contains("show"));
    EXPECT_TRUE(windows.calls.contains("focus"));
    EXPECT_TRUE(log.has("⚠️ Could not apply widget window policy: Bad state: setMinimumSize refused"));
    EXPECT_TRUE(log.has("✅ Window shown successfully"));
    EXPECT_TRUE(window.isVisible());

    // A failing show ends the start sequence with its own warning.
    windows.calls.clear();
    // Clearing the list first makes the checks below speak for the second sequence alone.
    windows.failAt = "show";
    StartupHooks hooks;
    // The unreachable co_return makes this lambda a coroutine. The exception is therefore
    // delivered when the task is awaited, not thrown straight out of the call.
    hooks.launchAtStartupSetup = []() -> QCoro::Task<> {
        throw StateError(QStringLiteral("no session manager"));
        co_return;
    };
    // The view is never built here: the start policy runs on its own with the window that is
    // already attached.
    VpnAppState state(std::move(hooks), VpnAppTimings{1000ms, 1000ms, 1ms, 1ms}, &windows);
    runSync(state.applyWindowStartPolicy());
    EXPECT_TRUE(log.has("⚠️ Could not force-show desktop window: Bad state: show refused"));
    // The launch-at-startup hook still runs; its failure is only logged.
    EXPECT_TRUE(log.has("⚠️ Launch-at-startup setup failed: Bad state: no session manager"));
    // The pulse comes after showing, so a refused show means it never begins. Close prevention is
    // nevertheless in force at the end.
    EXPECT_FALSE(windows.calls.contains("alwaysOnTop(true)"));
    EXPECT_TRUE(windows.preventClose());
    window.hide();
}

TEST_F(RootViewTest, AWindowThatIsNotNormalWhenReadyIsReturnedToNormal)
{
    for (Qt::WindowState initial : {Qt::WindowFullScreen, Qt::WindowMaximized, Qt::WindowMinimized}) {
        ScriptedWindowManager windows;
        QQuickWindow window;
        window.setWindowStates(initial);
        // As in a real start, the wait begins before the window is attached. The state set above
        // is thus what the ready callback finds and has to undo.
        auto ready = windows.waitUntilReadyToShow(WindowOptions{}, [&]() { return onWindowReady(windows, 1ms); });
        windows.attach(&window);
        runSync(std::move(ready));
        // The streamed number tells which of the three initial states failed.
        EXPECT_EQ(window.windowStates(), Qt::WindowNoState) << int(initial);
        EXPECT_EQ(window.size(), QSize(530, 810));
        EXPECT_EQ(window.title(), "Tavin VPN");
        EXPECT_TRUE(window.isVisible());
        window.hide();
    }
}

namespace {

struct QuitRecord {
    int shutdowns = 0;
    int exits = 0;
    int connects = 0;
    int disconnects = 0;
    int reconnectConnects = 0;
    bool hangShutdown = false;
    // Nothing in these tests completes this result, so a coroutine waiting on it stays suspended.
    std::shared_ptr<SharedResult<>> never = SharedResult<>::create();
};

// The lambdas share ownership of the record, so it stays valid for as long as any hook does, and
// the test can read the counts through its own pointer.
StartupHooks trayHooks(std::shared_ptr<QuitRecord> r)
{
    StartupHooks hooks;
    TrayVpnHooks tray;
    tray.running = [] { return false; };
    tray.trayLocationName = []() -> std::optional<QString> { return std::nullopt; };
    tray.connectToTrayLocation = [r]() -> QCoro::Task<> {
        ++r->connects;
        co_return;
    };
    tray.disconnect = [r]() -> QCoro::Task<> {
        ++r->disconnects;
        // Counts first and then always fails, which lets a test see both that the disconnect was
        // tried and that its failure did not stop the caller.
        throw StateError(QStringLiteral("helper gone"));
        co_return;
    };
    tray.reconnectConnect = [r]() -> QCoro::Task<> {
        ++r->reconnectConnects;
        co_return;
    };
    tray.shutdownForQuit = [r]() -> QCoro::Task<> {
        ++r->shutdowns;
        if (r->hangShutdown) {
            // A coroutine lambda's captures live in the lambda object, not in the coroutine frame.
            // The local copy keeps the result alive across the suspension even if the hook object
            // is destroyed.
            auto never = r->never;
            co_await never->wait();
        }
    };
    hooks.tray = std::move(tray);
    // Replaces the real exit with a counter, so the test process survives and can check that it
    // was requested once.
    hooks.exitApplication = [r] { ++r->exits; };
    return hooks;
}

} // namespace

TEST(QuitSequence, AHangingShutdownIsBoundedAndEveryLaterStepStillRunsOnce)
{
    auto record = std::make_shared<QuitRecord>();
    record->hangShutdown = true;
    ScriptedWindowManager windows;
    VpnAppTimings timings;
    timings.quitShutdownLimit = 200ms;
    timings.quitPause = 10ms;
    VpnAppState state(trayHooks(record), timings, &windows);
    windows.setPreventClose(true);

    QElapsedTimer timer;
    timer.start();
    // A QCoro task starts running when called, so this one is already suspended in the hanging
    // shutdown when the second call is made.
    auto first = state.quitFromTray();
    // A second Exit (or signal) while the first runs does nothing.
    runSync(state.quitFromTray());
    runSync(std::move(first));
    // The shutdown limit and the pause add up to about 210 ms. The wide margin tolerates a slow
    // machine yet still catches an unbounded wait.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(record->shutdowns, 1);
    EXPECT_EQ(record->exits, 1);
    EXPECT_FALSE(windows.preventClose());
    // Without a window the destroy step fails; it is only logged.
    EXPECT_TRUE(windows.calls.contains("destroyWindow"));
    // Asking again after the sequence has finished must not exit a second time either, so the
    // guard is not released at the end.
    runSync(state.quitFromTray());
    EXPECT_EQ(record->exits, 1);
}

TEST(QuitSequence, ReconnectStopsThenConnectsTheWayTheServiceKnows)
{
    auto record = std::make_shared<QuitRecord>();
    ScriptedWindowManager windows;
    VpnAppState state(trayHooks(record), {}, &windows);
    // A failing disconnect is logged and the connect half still runs.
    runSync(state.trayReconnect());
    EXPECT_EQ(record->disconnects, 1);
    EXPECT_EQ(record->reconnectConnects, 1);
    // Reconnecting uses its own connect hook. The ordinary one stays at zero until the explicit
    // connect below raises it to one.
    EXPECT_EQ(record->connects, 0);
    runSync(state.trayConnect());
    EXPECT_EQ(record->connects, 1);
}
