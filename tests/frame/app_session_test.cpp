// tavin-app with a VPN session: the fake helper is the packaged helper of a
// copy of the application, the tray is read and clicked through a fake
// StatusNotifierWatcher, and everything runs in a network namespace of its own.
#include "connection/fake_helper_environment.h"
#include "fake_tray_watcher.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

namespace tavin {
namespace {

using namespace tavin::test;

// A macro because GTEST_SKIP returns from the function it stands in, and that has to be the test
// itself. The do/while makes it one statement that takes a semicolon.
#define TAVIN_REQUIRE_HARNESS()                                                                                        \
    do {                                                                                                               \
        if (!qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER"))                                                         \
            GTEST_SKIP() << "needs scripts/lib/harness";                                                               \
    } while (0)

// All that one run of the app needs. The destructor's body ends the process first, while the
// runtime directory, the watcher and the fake helper still exist, as members are destroyed only
// after it. connectFromTray fills layout, and sessionConfigPath has a result once a helper session
// has run.
struct Session {
    FakeHelperEnvironment helper;
    FakeWatcher watcher;
    QTemporaryDir runtime;
    QProcess app;
    QJsonArray layout;

    // Starts the copy, connects from the tray and waits until the menu says so.
    void connectFromTray(const QString &script)
    {
        helper.setScript(script);
        const QString copy = helper.executableDirectory + "/tavin-app";
        // QFile::copy does not overwrite, so a Session can connect this way only once.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIN_APP), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The watcher has to be there before the app starts, so that the tray icon finds it when
        // it registers.
        ASSERT_TRUE(watcher.start());
        // Mode 0700: the XDG rules want a runtime directory that only its owner can use.
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        app.setProcessEnvironment(env);
        // One stream for both outputs, so readAll() holds the whole log for failure messages and
        // for the log checks.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(copy, {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(watcher.waitFor("ITEM", 20000).has_value()) << "no tray icon";
        layout = watcher.layout();
        ASSERT_EQ(layout.size(), 11);
        watcher.click(menuIdOf(layout, "Connect"));
        // Each poll fetches the menu anew, and the size is checked before the first entry is read.
        // The last menu fetched, the connected one, stays in layout for the test.
        ASSERT_TRUE(waitUntil(
            [&] {
                layout = watcher.layout();
                return layout.size() == 11 && layout[0].toObject()["label"].toString() == "Status: Connected";
            },
            20000))
            << QString::fromUtf8(app.readAll()).toStdString();
    }

    // Takes the argument after --config from the latest session run; empty when no session has
    // run.
    QString sessionConfigPath() const
    {
        const auto runs = helper.sessionRuns();
        if (runs.empty())
            return {};
        const QStringList &args = runs.back().arguments;
        return args.value(args.indexOf("--config") + 1);
    }

    // Also runs when an ASSERT leaves the test early, so no app process stays behind. kill() only
    // sends the signal; waitForFinished reaps the process.
    ~Session()
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }
};

// Gone: no such process, or a zombie no one has reaped yet (it runs no more).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The line looks like "4242 (name) S 1 ...". The name may hold blanks and brackets itself, so
    // the state letter is found from the last bracket, two characters after it.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Checks the traces of a quit after exactly one session: the helper got SIGTERM, a cleanup run
// came last, the config file is gone and the app ended with 0. helperKilled turns one check round,
// since a helper ended by SIGKILL cannot record "exit 0".
void expectCleanQuit(Session &s, const QString &configPath, bool helperKilled)
{
    const auto runs = s.helper.runs();
    ASSERT_FALSE(runs.empty());
    const auto sessions = s.helper.sessionRuns();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].events.contains("signal TERM")) << sessions[0].events.join(", ").toStdString();
    EXPECT_EQ(sessions[0].events.contains("exit 0"), !helperKilled) << sessions[0].events.join(", ").toStdString();
    // The last run is the cleanup after the stop.
    EXPECT_TRUE(runs.back().isCleanup());
    EXPECT_FALSE(QFile::exists(configPath)) << configPath.toStdString();
    EXPECT_EQ(s.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.app.exitCode(), 0);
}

TEST(TavinAppSession, TrayConnectShowsTheSessionAndExitStopsAndCleansIt)
{
    TAVIN_REQUIRE_HARNESS();
    Session s;
    s.connectFromTray("out:READY;wait");
    EXPECT_EQ(s.layout[1].toObject()["label"].toString(), "Location: Germany");
    EXPECT_FALSE(s.layout[4].toObject()["enabled"].toBool());
    // The tray test in app_window_test.cpp finds this entry disabled while disconnected; a session
    // enables it.
    EXPECT_TRUE(s.layout[5].toObject()["enabled"].toBool());
    EXPECT_TRUE(s.layout[6].toObject()["enabled"].toBool());
    // Taken while connected, because expectCleanQuit later needs the path to see that the file has
    // gone.
    const QString config = s.sessionConfigPath();
    ASSERT_TRUE(QFile::exists(config)) << config.toStdString();

    QElapsedTimer timer;
    timer.start();
    s.watcher.click(menuIdOf(s.layout, "Exit"));
    ASSERT_TRUE(s.app.waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 3000);
    expectCleanQuit(s, config, false);
}

TEST(TavinAppSession, SigtermToAConnectedAppStopsAndCleansTheSession)
{
    TAVIN_REQUIRE_HARNESS();
    Session s;
    s.connectFromTray("out:READY;wait");
    const QString config = s.sessionConfigPath();
    // Started before the signal, so the 3 s limit covers the whole way from the signal to the end
    // of the process.
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(s.app.processId()), SIGTERM);
    ASSERT_TRUE(s.app.waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 3000);
    expectCleanQuit(s, config, false);
}

TEST(TavinAppSession, AHelperIgnoringSigtermIsKilledAndTheAppStillExitsInTime)
{
    TAVIN_REQUIRE_HARNESS();
    Session s;
    // With ignore-term the helper outlives SIGTERM, so the stop has to go on to SIGKILL.
    s.connectFromTray("out:READY;ignore-term;wait");
    const QString config = s.sessionConfigPath();
    QElapsedTimer timer;
    timer.start();
    ::kill(pid_t(s.app.processId()), SIGINT);
    ASSERT_TRUE(s.app.waitForFinished(10000));
    const auto sessions = s.helper.sessionRuns();
    ASSERT_EQ(sessions.size(), 1u);
    const qint64 helper = sessions[0].pid;
    // The helper may leave the process table a little after the app. The wait uses what is left of
    // 10 s since the signal: after 2500 ms, 7500 ms remain, and max keeps a late call from passing
    // a negative time.
    const bool gone = waitUntil([&] { return processGone(helper); }, int(std::max<qint64>(0, 10000 - timer.elapsed())));
    EXPECT_TRUE(gone) << "the helper still runs after the app has exited";
    // Keeps a failed test from leaving the helper running.
    if (!gone)
        ::kill(pid_t(helper), SIGKILL);
    // SIGKILL follows SIGTERM after 2 s, so the stop ends within the quit's 5 s bound: the app says so when
    // the bound cuts it short (a clock would also count the load of the machine).
    EXPECT_GE(timer.elapsed(), 1900);
    const QString output = QString::fromUtf8(s.app.readAll());
    // SIGINT is signal 2.
    EXPECT_TRUE(output.contains(QStringLiteral("Signal 2 received"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("VPN shutdown did not finish in time"))) << output.toStdString();
    expectCleanQuit(s, config, true);
}

} // namespace
} // namespace tavin
