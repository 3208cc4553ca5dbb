// tavin-app itself under Xvfb + openbox, inspected from outside the way a
// user's window manager sees it.
#include "fake_tray_watcher.h"
#include "frame_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <csignal>

namespace {

using tavin::test::waitUntil;

struct Result {
    int exitCode = -1;
    QString out;
};

Result run(const QString &program, const QStringList &args,
           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// The app's own runtime directory keeps its single-instance socket private to the test.
QProcessEnvironment appEnvironment(const QTemporaryDir &runtime)
{
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    return env;
}

// Other suites open windows with the same title on the same display.
QString visibleAppWindow(qint64 pid)
{
    return run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Tavin VPN$"})
        .out.section('\n', 0, 0);
}

QString geometryOf(const QString &window)
{
    const QString out = run("xdotool", {"getwindowgeometry", window}).out;
    return out.section("Geometry: ", 1).section('\n', 0, 0).trimmed();
}

} // namespace

TEST(TavinApp, FixedWindowHidesOnCloseAndASecondLaunchShowsIt)
{
    TAVIN_REQUIRE_HARNESS();
    // The app's own runtime directory keeps its single-instance socket private to this test.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QProcessEnvironment env = appEnvironment(runtime);

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(TAVIN_APP), {});
    ASSERT_TRUE(app.waitForStarted());

    QString window;
    ASSERT_TRUE(waitUntil([&] { return !(window = visibleAppWindow(app.processId())).isEmpty(); }, 30000))
        << "no window appeared";

    const QString hints = run("xprop", {"-id", window, "WM_NORMAL_HINTS"}).out;
    EXPECT_TRUE(hints.contains("program specified minimum size: 530 by 810")) << hints.toStdString();
    EXPECT_TRUE(hints.contains("program specified maximum size: 530 by 810")) << hints.toStdString();
    EXPECT_EQ(run("xprop", {"-id", window, "_NET_WM_NAME"}).out, "_NET_WM_NAME(UTF8_STRING) = \"Tavin VPN\"");
    const QString actions = run("xprop", {"-id", window, "_NET_WM_ALLOWED_ACTIONS"}).out;
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();
    EXPECT_FALSE(actions.contains("MAXIMIZE")) << actions.toStdString();
    EXPECT_FALSE(actions.contains("_NET_WM_ACTION_RESIZE")) << actions.toStdString();
    ASSERT_TRUE(waitUntil([&] { return geometryOf(window) == "530x810"; })) << geometryOf(window).toStdString();

    // Neither the window manager nor a client can maximise or resize it.
    run("wmctrl", {"-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"});
    run("xdotool", {"windowsize", window, "900", "1000"});
    EXPECT_FALSE(waitUntil([&] { return geometryOf(window) != "530x810"; }, 700));
    EXPECT_TRUE(waitUntil([&] { return !run("xprop", {"-id", window, "_NET_WM_STATE"}).out.contains("MAXIMIZED"); }));
    EXPECT_EQ(geometryOf(window), "530x810");

    // The dark shell as the X server shows it.
    QDir().mkpath(TAVIN_ARTIFACTS_DIR);
    const QString shotPath = QStringLiteral(TAVIN_ARTIFACTS_DIR "/tavin_app_window.png");
    // Polled: under load the first frame may still be on its way.
    QImage shot;
    auto painted = [&] {
        const Result grab = run(QStringLiteral(TAVIN_SCREEN_GRAB), {window, shotPath});
        if (grab.exitCode != 0 || !shot.load(shotPath) || shot.size() != QSize(530, 810))
            return false;
        // The accent-red outline of the selected "Sign in" chip on the sign-in card.
        const QColor mark = shot.pixelColor(64, 311);
        return mark.red() > 180 && mark.green() < 80 && mark.blue() < 80;
    };
    ASSERT_TRUE(waitUntil(painted)) << "the shell was not painted; see " << shotPath.toStdString();
    const QColor corner = shot.pixelColor(4, 4);
    EXPECT_LT(corner.lightness(), 50) << corner.name().toStdString();
    EXPECT_GT(corner.red() + corner.green() + corner.blue(), 0) << "the background was not painted";

    // Without a tray host closing iconifies the window; the process lives on.
    run("wmctrl", {"-i", "-c", window});
    EXPECT_TRUE(waitUntil([&] { return visibleAppWindow(app.processId()).isEmpty(); })) << "the window stayed";
    EXPECT_TRUE(waitUntil([&] {
        return run("xprop", {"-id", window, "WM_STATE"}).out.contains("Iconic");
    })) << run("xprop", {"-id", window, "WM_STATE"}).out.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);

    // A second launch asks the first to show its window and leaves with 0.
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(TAVIN_APP), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Qt may give the shown window a new X id.
    EXPECT_TRUE(waitUntil([&] { return !(window = visibleAppWindow(app.processId())).isEmpty(); }))
        << "the first window did not come back";
    EXPECT_TRUE(waitUntil([&] { return geometryOf(window) == "530x810"; })) << geometryOf(window).toStdString();
    EXPECT_EQ(app.state(), QProcess::Running);

    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
}

// A settings file the store cannot read (here a directory in its place) no
// longer ends the start-up: the window comes on the defaults and the
// directory is left as it was.
TEST(TavinApp, AnUnreadableSettingsFileStillStartsTheWindow)
{
    TAVIN_REQUIRE_HARNESS();
    QTemporaryDir dirs;
    ASSERT_TRUE(dirs.isValid());
    const QString settings = dirs.filePath("config/tavin-vpn/settings.ini");
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_TRUE(QDir().mkpath(dirs.filePath("run")));
    QFile::setPermissions(dirs.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dirs.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dirs.filePath("run"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TAVIN_APP), {});
    ASSERT_TRUE(app.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return !visibleAppWindow(app.processId()).isEmpty(); }, 30000)) << "no window appeared";
    EXPECT_EQ(app.state(), QProcess::Running);
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished();
    }
    const QString log = QString::fromUtf8(app.readAllStandardError() + app.readAllStandardOutput());
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    EXPECT_FALSE(log.contains("🚨 Fatal error in main")) << log.toStdString();
    EXPECT_TRUE(log.contains("⚠️ Could not read the settings file " + settings
                             + " (not a regular file): the defaults are used"))
        << log.toStdString();
    EXPECT_TRUE(QFileInfo(settings).isDir());
    EXPECT_EQ(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(TavinApp, TerminationSignalsRunTheQuitSequenceAndExitWithZero)
{
    TAVIN_REQUIRE_HARNESS();
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        const QProcessEnvironment env = appEnvironment(runtime);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TAVIN_APP), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return !visibleAppWindow(app.processId()).isEmpty(); }, 30000));
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(app.processId()), number);
        // A second signal while quitting changes nothing.
        QThread::msleep(50);
        ::kill(pid_t(app.processId()), number);
        ASSERT_TRUE(app.waitForFinished(10000)) << "signal " << number;
        EXPECT_LT(timer.elapsed(), 3000) << "signal " << number;
        const QString log = QString::fromUtf8(app.readAllStandardError() + app.readAllStandardOutput());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
        EXPECT_TRUE(log.contains("🚪 Tray exit selected; stopping VPN before app shutdown...")) << log.toStdString();
        EXPECT_TRUE(log.contains("✅ VPN shutdown complete; app can exit")) << log.toStdString();
        EXPECT_EQ(log.count("🚪 Tray exit selected"), 1) << log.toStdString();
    }
}

TEST(TavinApp, TheTrayMenuShowsTheStateOpensSettingsAndExits)
{
    TAVIN_REQUIRE_HARNESS();
    tavin::test::FakeWatcher watcher;
    ASSERT_TRUE(watcher.start());
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QProcessEnvironment env = appEnvironment(runtime);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TAVIN_APP), {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(watcher.waitFor("ITEM", 20000).has_value()) << "the tray icon did not register";
    QString window;
    ASSERT_TRUE(waitUntil([&] { return !(window = visibleAppWindow(app.processId())).isEmpty(); }, 30000));

    QJsonArray layout = watcher.layout();
    ASSERT_EQ(layout.size(), 11);
    EXPECT_EQ(layout[0].toObject()["label"].toString(), "Status: Disconnected");
    EXPECT_EQ(layout[1].toObject()["label"].toString(), "Location: not selected");
    EXPECT_FALSE(layout[5].toObject()["enabled"].toBool());

    // With a tray host closing hides the window into the tray (unmapped, not iconic).
    run("wmctrl", {"-i", "-c", window});
    ASSERT_TRUE(waitUntil([&] { return visibleAppWindow(app.processId()).isEmpty(); }));
    EXPECT_FALSE(run("xprop", {"-id", window, "WM_STATE"}).out.contains("Iconic"));

    // Settings shows the window with the settings page pushed over the gate.
    watcher.click(tavin::test::menuIdOf(layout, "Settings"));
    ASSERT_TRUE(waitUntil([&] { return !(window = visibleAppWindow(app.processId())).isEmpty(); })) << "no window";
    const QString shotPath = QStringLiteral(TAVIN_ARTIFACTS_DIR "/tavin_app_tray_settings.png");
    QImage shot;
    auto settingsShown = [&] {
        const Result grab = run(QStringLiteral(TAVIN_SCREEN_GRAB), {window, shotPath});
        if (grab.exitCode != 0 || !shot.load(shotPath))
            return false;
        // Inside the "App" card, where the gate shows only its background.
        const QColor card = shot.pixelColor(265, 95);
        return card == QColor(0x2B, 0x23, 0x22);
    };
    EXPECT_TRUE(waitUntil(settingsShown)) << "the settings page did not open; see " << shotPath.toStdString();

    // Exit: the quit sequence runs and the process ends with 0.
    QElapsedTimer timer;
    timer.start();
    watcher.click(tavin::test::menuIdOf(layout, "Exit"));
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 3000);
    const QString log = QString::fromUtf8(app.readAllStandardError() + app.readAllStandardOutput());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("✅ VPN shutdown complete; app can exit")) << log.toStdString();
}
