// The helper bridge against fake helper programs run as real child processes.

#include "connection/fake_helper_environment.h"
#include "common/run_sync.h"

#include "connection/helper_bridge/linux_helper_commands.h"
#include "connection/helper_bridge/temp_config_file.h"
#include "connection/helper_bridge/utf8_line_splitter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include "common/manual_clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// Drives the service through connects and disconnects against scripted helpers and compares three
// views of a session: the published running states, the arguments and events the helper process
// recorded, and the files left on disk. The script is set before connecting, because it decides
// whether the start meets READY, an ERROR line, an exit or silence. Tasks run to their end in
// runSync, and drainEvents comes before recorded statuses are compared. The line splitter,
// configuration file writer, path lookup and command builder are also tested directly, without a
// session.
QString errorOf(QCoro::Task<> task)
{
    // Only AppException becomes text; another exception type leaves this function and fails the
    // test. A task that succeeds gives "<no error>", which matches none of the expected texts, so
    // an unexpected success shows up as a failed comparison.
    try {
        runSync(std::move(task));
    } catch (const AppException &error) {
        return error.textForm();
    }
    return QStringLiteral("<no error>");
}

// indexOf gives -1 for a missing option, and the bounds check covers an option that comes last.
// Both cases return a null string instead of reading past the end of the list.
QString argumentAfter(const HelperRun &run, const QString &option)
{
    const qsizetype index = run.arguments.indexOf(option);
    return index >= 0 && index + 1 < run.arguments.size() ? run.arguments[index + 1] : QString();
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// was not yet reaped still exists, so a true answer also shows that its exit was collected.
// Another error, such as EPERM, counts as still present.
bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

} // namespace

// Compares the lines gathered over all feed() calls plus finish() with the expected list, so a
// case does not care which call handed out a line, only that the order and the number are right.
TEST(Utf8LineSplitterTest, SplitsAtEveryLineEndAcrossChunks)
{
    struct Case {
        std::vector<QByteArray> chunks;
        QStringList lines;
    };
    // Six Cyrillic letters of two bytes each make 12 bytes. The cut after byte 3 falls in the
    // middle of the second letter, so decoding each chunk on its own would spoil it.
    const QByteArray privet = QStringLiteral("привет").toUtf8();
    const std::vector<Case> cases = {
        {{"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}},
        {{"a\r", "\nb\n"}, {"a", "b"}}, // CRLF split between reads counts once
        {{"a\r", "b\r", "\r"}, {"a", "b", ""}}, // lone CRs, an empty line
        {{"\n\n"}, {"", ""}},
        {{privet.left(3), privet.mid(3) + "\n"}, {QStringLiteral("привет")}}, // UTF-8 split inside a character
        {{"tail"}, {"tail"}}, // unterminated last line at the end
    };
    for (const Case &c : cases) {
        // The splitter carries an unfinished line over from one feed() to the next, so each case
        // needs a new one.
        Utf8LineSplitter splitter;
        QStringList lines;
        for (const QByteArray &chunk : c.chunks)
            lines += splitter.feed(chunk);
        // Collects what is still held when the input ends. The "tail" case expects its line
        // although no line end arrives.
        lines += splitter.finish();
        EXPECT_EQ(lines, c.lines) << c.chunks.front().toStdString();
    }
}

// Two consecutive names are occupied beforehand, one by a symbolic link and one by a plain file,
// so the writer has to step past both. It must neither write through the link nor reuse the
// existing file.
TEST(TempConfigFileTest, CreatesOwnerOnlyFileAndNeverFollowsAPlantedName)
{
    QTemporaryDir dir;
    // A clock that stands still makes the file names predictable, which lets the test occupy them
    // in advance.
    const ManualClock clock(1700000000000);
    const QString planted = dir.path() + QStringLiteral("/tavin_vpn_linux_config_1700000000000.json");
    const QString victim = dir.path() + QStringLiteral("/victim");
    // The link dangles, because victim does not exist. A check that follows links would take the
    // name for free, and a plain create would then make victim itself.
    ASSERT_EQ(::symlink(victim.toLocal8Bit().constData(), planted.toLocal8Bit().constData()), 0);
    // A plain file planted at the following name is skipped too.
    QFile squatter(dir.path() + QStringLiteral("/tavin_vpn_linux_config_1700000000001.json"));
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();

    const QString path = TempConfigFile::write(dir.path(), R"({"a":1})", clock);

    // The name starts from the clock value and goes up by one for a taken name: ...000 is the
    // link, ...001 the plain file, so ...002 is the first free one.
    EXPECT_EQ(path, dir.path() + QStringLiteral("/tavin_vpn_linux_config_1700000000002.json"));
    EXPECT_FALSE(QFileInfo::exists(victim));
    struct stat info {};
    // lstat does not follow links, so the S_ISREG check below speaks about the path itself and not
    // about a file it might point to.
    ASSERT_EQ(::lstat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask 07777 drops the file type and keeps the permission, setuid, setgid and sticky bits.
    // 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(R"({"a":1})"));
}

// googletest builds a new fixture object for each test, so script, recorded runs and captured log
// start fresh. A test that needs separate run records for several sessions creates further
// environments of its own.
class HelperBridgeTest : public ::testing::Test {
protected:
    FakeHelperEnvironment environment;
    LogCapture log;
};

// Follows one session from connect to disconnect, once without and once with the kill switch, and
// checks the command line, the configuration file and the geo data while the helper is still
// alive.
TEST_F(HelperBridgeTest, ReadyStartsTheSessionWithTheExactCommandLine)
{
    for (const bool killSwitch : {false, true}) {
        // A separate environment per pass keeps the run records apart. With a shared one, the
        // second pass would find two sessions and the size check below would fail.
        FakeHelperEnvironment env;
        // Script steps are separated by semicolons. The INFO line comes before READY, so the start
        // has to read past it, and the last step keeps the helper alive until it is signalled.
        env.setScript(QStringLiteral("out:INFO: helper pid=1;out:READY;wait"));
        ServiceSetup setup;
        *setup.killSwitch = killSwitch;
        auto service = makeService(env, setup);
        StreamRecorder streams(*service);

        runSync(service->connect(testConfig(7)));
        // Status changes are delivered through the event loop, so they have to be let through
        // before the recorder is read.
        drainEvents();

        EXPECT_TRUE(service->running());
        EXPECT_EQ(service->interfaceName(), QStringLiteral("vara42"));
        EXPECT_EQ(streams.statuses, std::vector<bool>{true});
        const auto sessions = env.sessionRuns();
        ASSERT_EQ(sessions.size(), 1u);
        const HelperRun &run = sessions[0];
        // The file name contains a clock reading, so the path is taken from the recorded command
        // line and checked on its own further down.
        const QString configPath = argumentAfter(run, QStringLiteral("--config"));
        // The lists are compared as a whole, so order counts as well as content. Five options with
        // one value each give 10 arguments, and the bare --kill-switch flag makes 11.
        QStringList expected = {
            QStringLiteral("--lib"),
            env.libraryPath,
            QStringLiteral("--config"),
            configPath,
            QStringLiteral("--dat-dir"),
            env.supportDirectory,
            QStringLiteral("--bypass-prefixes"),
            QStringLiteral("198.51.100.7/32,203.0.113.0/24"),
            QStringLiteral("--app-routing-policy"),
            QString::fromLatin1(kDisabledPolicy),
        };
        if (killSwitch)
            expected.append(QStringLiteral("--kill-switch"));
        EXPECT_EQ(run.arguments, expected);
        EXPECT_EQ(run.arguments.size(), killSwitch ? 11 : 10);

        // The configuration file: in TMPDIR, owner-only, the hardened and adapted configuration.
        EXPECT_TRUE(configPath.startsWith(env.tempDirectory + QStringLiteral("/tavin_vpn_linux_config_")));
        EXPECT_EQ(service->tempConfigPath(), configPath);
        struct stat info {};
        // The file has to be examined before the disconnect, which deletes it.
        ASSERT_EQ(::lstat(configPath.toLocal8Bit().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The marker 7 comes from testConfig(7). The "tun" value is the same name that
        // interfaceName() reports, so configuration and service agree on the interface.
        EXPECT_EQ(file.readAll(), QByteArray(R"({"marker":7,"outbounds":[],"hardened":true,"tun":"vara42"})"));
        // Geo data copied into the data directory.
        EXPECT_TRUE(QFileInfo(env.supportDirectory + QStringLiteral("/geoip.dat")).size() > 0);
        EXPECT_TRUE(QFileInfo(env.supportDirectory + QStringLiteral("/geosite.dat")).size() > 0);

        runSync(service->disconnect());
        drainEvents();
        EXPECT_FALSE(service->running());
        EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
        // configPath was saved while the session ran; after the stop the service no longer gives a
        // path to look for.
        EXPECT_FALSE(QFileInfo::exists(configPath));
        EXPECT_FALSE(service->tempConfigPath().has_value());
        // SIGTERM stopped it, then a --cleanup run followed.
        const auto runs = env.runs();
        // The runs are read again here, because the copy taken before the disconnect cannot
        // contain the events of the stop.
        const HelperRun session = env.sessionRuns()[0];
        EXPECT_TRUE(session.events.contains(QStringLiteral("signal TERM")));
        EXPECT_TRUE(session.events.contains(QStringLiteral("exit 0")));
        EXPECT_TRUE(runs.back().isCleanup());
    }
}

// An ERROR line fails a start only while READY is outstanding. Once the session is up the same
// kind of line is merely logged, which is the counterpart of the first case in the next test.
TEST_F(HelperBridgeTest, ReadyThenErrorKeepsTheSession)
{
    environment.setScript(QStringLiteral("out:READY;out:ERROR: late failure;wait"));
    auto service = makeService(environment);
    runSync(service->connect(testConfig()));
    // connect() may return at READY, before the second line has been read. Checking running()
    // means something only after that line was handled, hence the wait and the ASSERT.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("🐧 helper: ERROR: late failure")); }));
    EXPECT_TRUE(service->running());
    runSync(service->disconnect());
}

// Both cases fail before READY, one by an ERROR line and one by a plain exit. Whatever the reason,
// no session, configuration file or stored path may remain, and the last helper run has to be a
// clean-up.
TEST_F(HelperBridgeTest, FailedStartsReportTheirTextAndLeaveNothingBehind)
{
    struct Case {
        QString script;
        QString error;
        std::vector<bool> statuses;
    };
    // Blanks around the text after "ERROR:" are cut, so "   dlopen failed: nope  " becomes "dlopen
    // failed: nope". In the second case the exit code forms the message and the stderr line does
    // not. The statuses differ too: the ERROR line publishes nothing, while the exit publishes one
    // false.
    const std::vector<Case> cases = {
        // The ERROR line decides; the exit that follows finds the start already failed.
        {QStringLiteral("out:INFO: x;out:ERROR:   dlopen failed: nope  ;exit:2"),
         QStringLiteral("Bad state: dlopen failed: nope"),
         {}},
        {QStringLiteral("err:route warning;exit:2"),
         QStringLiteral("Bad state: Linux helper exited with code 2."),
         {false}},
    };
    for (const Case &c : cases) {
        // The checks below use the first and the last recorded run, so the cases must not share a
        // record.
        FakeHelperEnvironment env;
        env.setScript(c.script);
        auto service = makeService(env);
        StreamRecorder streams(*service);
        EXPECT_EQ(errorOf(service->connect(testConfig())), c.error) << c.script.toStdString();
        drainEvents();
        EXPECT_FALSE(service->running());
        EXPECT_EQ(streams.statuses, c.statuses) << c.script.toStdString();
        EXPECT_FALSE(service->tempConfigPath().has_value());
        const auto sessions = env.sessionRuns();
        // One recorded session shows that the helper really was launched with a configuration
        // file, so its absence afterwards means that it was deleted.
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(argumentAfter(sessions[0], QStringLiteral("--config"))));
        EXPECT_TRUE(env.runs().back().isCleanup()) << "a failed start ends with --cleanup";
    }
}

// Death by a signal is reported as the negative signal number: SIGKILL is 9, so the code is -9. A
// normal exit gives its positive status, as in the test above.
TEST_F(HelperBridgeTest, HelperKilledBeforeReadyReportsANegativeCode)
{
    ServiceSetup setup;
    auto service = makeService(environment, setup);
    // READY never comes, so the connect stays pending until the test kills the process.
    environment.setScript(QStringLiteral("out:INFO: waiting;wait"));
    auto connecting = service->connect(testConfig());
    // The pid is known only once the helper has recorded its run. Without this wait, the index 0
    // below could hit an empty list.
    ASSERT_TRUE(waitUntil([&] { return !environment.sessionRuns().empty(); }));
    ::kill(pid_t(environment.sessionRuns()[0].pid), SIGKILL);
    EXPECT_EQ(errorOf(std::move(connecting)), QStringLiteral("Bad state: Linux helper exited with code -9."));
}

// Both helpers stay silent about READY until the limit passes. If one wrote to stderr, that text
// becomes the error; otherwise a general message naming the timeout is used.
TEST_F(HelperBridgeTest, NoReadyWithinTheLimitGivesTheStandardErrorText)
{
    ServiceSetup setup;
    // This limit is far shorter than the scripted sleeps, so the timeout ends the start and not
    // the helper's own exit.
    setup.timings.readyTimeout = 300ms;
    {
        environment.setScript(QStringLiteral("err:core: cannot open tun;sleep:20000"));
        auto service = makeService(environment, setup);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(errorOf(service->connect(testConfig())), QStringLiteral("Bad state: core: cannot open tun"));
        // The bound leaves plenty of room above the 300 ms limit for a slow machine, yet stays
        // well below the scripted sleep. Waiting for the helper to finish would break it.
        EXPECT_LT(elapsed.elapsed(), 5000);
    }
    {
        FakeHelperEnvironment env;
        env.setScript(QStringLiteral("out:INFO: slow;sleep:20000"));
        auto service = makeService(env, setup);
        // The INFO line goes to stdout and does not count as an error text. Only the beginning of
        // the message is compared, so the details after the exception name may vary.
        const QString error = errorOf(service->connect(testConfig()));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("Bad state: Не удалось запустить Linux VPN helper: TimeoutException")))
            << error.toStdString();
        const auto session = env.sessionRuns().at(0);
        // Stopped with SIGTERM (which ends it before READY).
        ASSERT_TRUE(waitUntil([&] { return processGone(session.pid); }));
    }
}

// A helper that ignores SIGTERM must not keep a disconnect from finishing. The service waits out
// the grace period and then uses SIGKILL, which a process cannot ignore.
TEST_F(HelperBridgeTest, HelperIgnoringSigtermIsKilledAfterTheGrace)
{
    ServiceSetup setup;
    // The disconnect should last about this long, since the helper does not react to the first
    // signal. The lower bound below follows from it: 1000 ms less 5 % is 950 ms.
    setup.timings.stopGrace = 1000ms;
    environment.setScript(QStringLiteral("ignore-term;out:READY;wait"));
    auto service = makeService(environment, setup);
    runSync(service->connect(testConfig()));
    const qint64 pid = environment.sessionRuns().at(0).pid;

    // Measuring starts after the connect, so the time needed to launch the helper cannot help to
    // reach the lower bound.
    QElapsedTimer elapsed;
    elapsed.start();
    runSync(service->disconnect());
    EXPECT_GE(elapsed.elapsed(), 950); // coarse timers may fire up to 5 % early
    // This event proves that SIGTERM was sent first and that the helper lived on long enough to
    // record it.
    EXPECT_TRUE(environment.sessionRuns().at(0).events.contains(QStringLiteral("signal TERM")));
    // SIGKILL followed and the child was reaped.
    EXPECT_TRUE(waitUntil([&] { return processGone(pid); }));
    // A process gets no chance to run code on SIGKILL, so the absence of this event tells a kill
    // from an orderly end.
    EXPECT_FALSE(environment.sessionRuns().at(0).events.contains(QStringLiteral("exit 0")));
}

// Sends one greeting in pieces that break both a character and a CRLF pair, followed by lines that
// end in a lone CR. READY itself has only a CR behind it, so the connect would time out if CR did
// not end a line.
TEST_F(HelperBridgeTest, ReadsCarriageReturnLinesAndUtf8SplitAcrossReads)
{
    // The text has 18 bytes: 6 for "INFO: " and 12 for six letters. Cutting 3 bytes from the end
    // leaves 15, which stops in the middle of the fifth letter. The second piece ends in CR, and
    // the third begins with the LF that belongs to it.
    const QByteArray greeting = QStringLiteral("INFO: привет").toUtf8();
    const QByteArray first = greeting.left(greeting.size() - 3);
    const QByteArray second = greeting.mid(greeting.size() - 3) + "\r";
    // Hex lets the script carry half characters and control bytes unchanged. The pauses separate
    // the writes, so that the pieces can reach the reader one by one.
    environment.setScript(QStringLiteral("raw:%1;sleep:100;raw:%2;sleep:100;raw:%3;wait")
                              .arg(QString::fromLatin1(first.toHex()), QString::fromLatin1(second.toHex()),
                                   QString::fromLatin1(QByteArray("\nINFO: two\rREADY\r").toHex())));
    auto service = makeService(environment);
    runSync(service->connect(testConfig()));
    EXPECT_TRUE(service->running());
    // The exact list also rules out an empty line between the greeting and "INFO: two", which
    // would appear if the split CRLF counted as two line ends.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("🐧 helper: ")),
              (QStringList{QStringLiteral("🐧 helper: INFO: привет"), QStringLiteral("🐧 helper: INFO: two"),
                           QStringLiteral("🐧 helper: READY")}));
    runSync(service->disconnect());
}

// The helper ends on its own and disconnect() is not called, so the single false in the recorded
// statuses comes from the exit alone.
TEST_F(HelperBridgeTest, ExitAfterReadyPublishesFalseOnce)
{
    // The helper exits once the session is reported, however long that takes.
    const QString go = environment.root.path() + QStringLiteral("/exit-now");
    // The helper holds at the await step until the file exists, which fixes the order: connect()
    // returns first, then the exit happens.
    environment.setScript(QStringLiteral("out:READY;await:%1;exit:0").arg(go));
    auto service = makeService(environment);
    StreamRecorder streams(*service);
    runSync(service->connect(testConfig()));
    EXPECT_TRUE(service->running());
    QFile trigger(go);
    ASSERT_TRUE(trigger.open(QIODevice::WriteOnly));
    trigger.close();
    ASSERT_TRUE(waitUntil([&] { return !service->running(); }));
    drainEvents();
    EXPECT_EQ(streams.statuses, (std::vector<bool>{true, false}));
}

// A helper that ends on its own, by a status or a signal, says so in the log
// by the time the session is reported gone; a stop is not such an end.
TEST_F(HelperBridgeTest, AnUnexpectedEndOfTheHelperIsLoggedWithItsStatusOrSignal)
{
    const QString go = environment.root.path() + QStringLiteral("/exit-now");
    // A signal of 0 marks the case that ends by exit status. Its helper waits for the trigger
    // file, while the other two are killed from here.
    const struct {
        const char *name;
        QString script;
        int signal;
        QString line;
    } cases[] = {
        {"status", QStringLiteral("out:READY;await:%1;exit:3").arg(go), 0,
         QStringLiteral("⚠️ Linux helper exited with status 3")},
        {"SIGKILL", QStringLiteral("out:READY;wait"), SIGKILL,
         QStringLiteral("⚠️ Linux helper killed by signal 9 (SIGKILL)")},
        {"SIGSEGV", QStringLiteral("out:READY;wait"), SIGSEGV,
         QStringLiteral("⚠️ Linux helper killed by signal 11 (SIGSEGV)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A trigger left from an earlier pass would let an awaiting helper exit at once, perhaps
        // before its session is reported.
        QFile::remove(go);
        environment.setScript(c.script);
        // The service is new in each pass, but environment and log are shared. That is why the
        // newest run is taken with back(), and why the three expected lines must differ for the
        // count of 1 to hold.
        auto service = makeService(environment);
        runSync(service->connect(testConfig()));
        // Stays empty until the session is reported gone, then records whether the log line was
        // there already. This tells a missing report apart from a report that came before the
        // logging.
        std::optional<bool> loggedWhenReportedGone;
        // A connection to a lambda without a context object runs directly inside the emit, so the
        // log is examined at the very moment of the report and not at some later turn of the event
        // loop.
        QObject::connect(service.get(), &LinuxVpnService::statusStream, [&](bool running) {
            if (!running)
                loggedWhenReportedGone = log.contains(c.line);
        });
        if (c.signal) {
            ::kill(pid_t(environment.sessionRuns().back().pid), c.signal);
        } else {
            QFile trigger(go);
            ASSERT_TRUE(trigger.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(waitUntil([&] { return loggedWhenReportedGone.has_value(); }));
        EXPECT_TRUE(*loggedWhenReportedGone);
        EXPECT_EQ(log.lines().count(c.line), 1);
    }

    // A disconnect stops the helper: no end of its own is logged.
    environment.setScript(QStringLiteral("out:READY;wait"));
    auto service = makeService(environment);
    runSync(service->connect(testConfig()));
    runSync(service->disconnect());
    drainEvents();
    // The log still holds one line from each of the three cases above. A fourth would mean that
    // the deliberate stop was logged as an unexpected end.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("⚠️ Linux helper")).size(), 3);
}

// The helper says READY but exits straight away. The start then fails with the exit code, and the
// recorder sees a single false without a true before it, so listeners are not told of a session
// that was already gone.
TEST_F(HelperBridgeTest, HelperGoneBeforeTheSessionIsReportedFailsTheStart)
{
    environment.setScript(QStringLiteral("out:READY;exit:3"));
    auto service = makeService(environment);
    StreamRecorder streams(*service);
    EXPECT_EQ(errorOf(service->connect(testConfig())), QStringLiteral("Bad state: Linux helper exited with code 3."));
    drainEvents();
    EXPECT_FALSE(service->running());
    EXPECT_EQ(streams.statuses, std::vector<bool>{false});
}

// The library and the helper are removed in turn. Either gap fails the connect with its own text,
// and without the library no session run is launched.
TEST_F(HelperBridgeTest, MissingPiecesFailWithTheirTexts)
{
    {
        QFile::remove(environment.libraryPath);
        auto service = makeService(environment);
        EXPECT_EQ(errorOf(service->connect(testConfig())),
                  QStringLiteral("Bad state: Не найден libXray.so для Linux helper."));
        EXPECT_TRUE(environment.sessionRuns().empty());
    }
    {
        FakeHelperEnvironment env;
        const QString helper = env.executableDirectory + QStringLiteral("/tavin_vpn_vpn_helper");
        // The clean-up before a start needs the same binary, so it fails as well. That failure is
        // only logged as a warning with the same text, while the connect reports its own error.
        QFile::remove(helper);
        auto service = makeService(env);
        EXPECT_EQ(errorOf(service->connect(testConfig())),
                  QStringLiteral("Bad state: Не найден Linux VPN helper: ") + helper
                      + QStringLiteral(". Пересоберите приложение."));
        EXPECT_TRUE(
            log.contains(QStringLiteral("⚠️ Could not clean stale Tavin Linux network state: Bad state: Не "
                                        "найден Linux VPN helper: ")
                         + helper + QStringLiteral(". Пересоберите приложение.")));
    }
}

TEST_F(HelperBridgeTest, AHelperThatCannotBeStartedFailsWithThePlatformError)
{
    // The file still exists, so the path lookup succeeds and the failure comes only when the
    // process is launched. Without any execute bit, even root cannot run it.
    QFile::setPermissions(environment.locations().bundledHelperPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto service = makeService(environment);
    const QString error = errorOf(service->connect(testConfig()));
    // Only the prefix is compared, because the rest of the text comes from the platform.
    EXPECT_TRUE(error.startsWith(QStringLiteral("ProcessException: "))) << error.toStdString();
    EXPECT_FALSE(service->running());
    EXPECT_FALSE(service->tempConfigPath().has_value());
    // The configuration file is written before the launch is tried. Looking at the directory shows
    // that it was really removed, not just forgotten by the service.
    EXPECT_TRUE(QDir(environment.tempDirectory).entryList(QDir::Files).isEmpty())
        << "the configuration file is deleted";
    EXPECT_FALSE(log.linesStartingWith(
                        QStringLiteral("⚠️ Could not clean stale Tavin Linux network state: ProcessException"))
                     .isEmpty());
}

// Walks through three states of the installed copy: absent, identical and altered. Only the
// identical one is chosen; in the other two the packaged helper is used.
TEST_F(HelperBridgeTest, InstalledCopyIsUsedOnlyWhileIdenticalToThePackagedHelper)
{
    const LinuxHelperLocations locations = environment.locations();
    const QString packaged = locations.bundledHelperPath();
    const QString installed = locations.installedHelperPath();
    EXPECT_EQ(installed,
              environment.homeDirectory + QStringLiteral("/.local/share/com.kelbrouwer.tavin/tavin_vpn_vpn_helper"));
    EXPECT_EQ(locations.resolveHelperPath(), packaged);

    // QFile::copy does not create missing directories, so the parent path has to exist first.
    QDir().mkpath(QFileInfo(installed).absolutePath());
    ASSERT_TRUE(QFile::copy(packaged, installed));
    EXPECT_EQ(locations.resolveHelperPath(), installed);

    // Same length, one byte different.
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Flipping the lowest bit is certain to change the byte, for example 0x60 to 0x61, and keeps
    // the length. A comparison by size alone would still call the two files equal.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    // readAll() left the position at the end. Without the seek the write would append, and the
    // file would differ in length as well.
    file.seek(0);
    file.write(bytes);
    // Closing flushes the buffered bytes, so the lookup below reads the altered file.
    file.close();
    EXPECT_EQ(locations.resolveHelperPath(), packaged);

    // Without HOME (or with a blank one) the copy lives in the data directory.
    for (const QByteArray &home : {QByteArray("  "), QByteArray()}) {
        ScopedEnv env;
        // A default-constructed QByteArray is null and stands for a variable that is not set,
        // while the two blanks are set as a value. Both must lead to the same fallback path.
        if (home.isNull())
            env.unset("HOME");
        else
            env.set("HOME", home);
        EXPECT_EQ(locations.installedHelperPath(),
                  environment.supportDirectory + QStringLiteral("/tavin_vpn_vpn_helper"));
    }
    ScopedEnv env;
    env.set("TMPDIR", "");
    EXPECT_EQ(LinuxHelperLocations::temporaryDirectory(), QStringLiteral("/tmp"));
}

// One target file exists but is empty, the other has content that differs from the packaged file.
// Only the empty one is replaced.
TEST_F(HelperBridgeTest, GeoDataIsCopiedOnlyWhenMissingOrEmpty)
{
    const QString target = environment.root.path() + QStringLiteral("/geo");
    QDir().mkpath(target);
    // Opening for writing creates the file with size 0, so a check for mere existence would
    // wrongly skip it.
    QFile empty(target + QStringLiteral("/geoip.dat"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile kept(target + QStringLiteral("/geosite.dat"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("older");
    kept.close();

    environment.locations().installGeoData(target);

    QFile geoip(target + QStringLiteral("/geoip.dat"));
    ASSERT_TRUE(geoip.open(QIODevice::ReadOnly));
    EXPECT_EQ(geoip.readAll(), QByteArray("geoip"));
    QFile geosite(target + QStringLiteral("/geosite.dat"));
    ASSERT_TRUE(geosite.open(QIODevice::ReadOnly));
    // The old content stays, which shows that existing data is not compared with the packaged
    // version or refreshed from it.
    EXPECT_EQ(geosite.readAll(), QByteArray("older"));
    EXPECT_TRUE(log.contains(QStringLiteral("📁 Copied geoip.dat to ") + target + QStringLiteral("/geoip.dat")));
}

TEST(LinuxHelperCommandsTest, CleanupCommandAndAllowList)
{
    const LinuxHelperCommand command = LinuxHelperCommands::cleanup(QStringLiteral("/opt/h"));
    EXPECT_EQ(command.helperPath, QStringLiteral("/opt/h"));
    EXPECT_EQ(command.arguments, QStringList{QStringLiteral("--cleanup")});
    // The try block gives access to the message, and ADD_FAILURE() catches the case in which
    // nothing is thrown.
    try {
        LinuxHelperCommands::cleanup(QStringLiteral("  "));
        ADD_FAILURE();
    } catch (const FormatException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Linux helper path is empty."));
    }
    try {
        // --cleanup comes first and passes, so the message names the second argument. --lib is a
        // regular option of a session run, yet this check refuses it.
        LinuxHelperCommands::checkArguments({QStringLiteral("--cleanup"), QStringLiteral("--lib")});
        ADD_FAILURE();
    } catch (const FormatException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Linux helper argument is not allowlisted: --lib"));
    }
}

TEST(LinuxHelperCommandsTest, RunArgumentsCarryEveryPartAndTheKillSwitchOnlyWhenOn)
{
    // The values are assigned by position: library, configuration file, data directory, prefixes,
    // policy, kill switch. Four of them are plain strings, so a swap would compile and show only
    // in the comparison below.
    LinuxHelperRunOptions options{QStringLiteral("/lib/x.so"),
                                  QStringLiteral("/tmp/c.json"),
                                  QStringLiteral("/data"),
                                  {QStringLiteral("10.0.0.0/8"), QStringLiteral("1.2.3.4/32")},
                                  QStringLiteral(R"({"enabled":false})"),
                                  false};
    const QStringList expected = {"--lib",
                                  "/lib/x.so",
                                  "--config",
                                  "/tmp/c.json",
                                  "--dat-dir",
                                  "/data",
                                  "--bypass-prefixes",
                                  "10.0.0.0/8,1.2.3.4/32",
                                  "--app-routing-policy",
                                  R"({"enabled":false})"};
    EXPECT_EQ(LinuxHelperCommands::runArguments(options), expected);
    options.killSwitch = true;
    // With no prefixes left, the option must still be followed by an argument of its own.
    // Otherwise --app-routing-policy would move into the place of the prefix list.
    options.bypassPrefixes.clear();
    const QStringList withKillSwitch = LinuxHelperCommands::runArguments(options);
    EXPECT_EQ(withKillSwitch.last(), "--kill-switch");
    EXPECT_EQ(withKillSwitch[withKillSwitch.indexOf("--bypass-prefixes") + 1], "") << "an empty list stays an argument";
}

TEST(GeoDataTest, ComesFromTheResourcesWithoutAPackagedCopy)
{
    QTemporaryDir dir;
    LogCapture log;
    LinuxHelperLocations::Overrides overrides;
    // The directory is new and holds no geo files beside the executable, so the data has to come
    // from the built-in resources. The target below it does not exist either and has to be created
    // on the way.
    overrides.executableDirectory = dir.path();
    LinuxHelperLocations(overrides).installGeoData(dir.path() + QStringLiteral("/data"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("📁 Copied geoip.dat to ") + dir.path() + QStringLiteral("/data/geoip.dat")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("📁 Copied geosite.dat to ") + dir.path() + QStringLiteral("/data/geosite.dat")));
}
