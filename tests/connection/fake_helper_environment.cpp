/*
 * Builds the temporary installation that the VPN service runs in during tests and reads back what
 * the fake helper did there. FakeHelperEnvironment lays out the directories and points environment
 * variables at them, and makeService turns its locations and a set of fake steps into a service.
 * The helper appends to a log file, which runs() parses anew on each call, so results are current
 * without any shared state in memory. The environment has to outlive the service made from it,
 * because its destruction restores the variables and removes the directories.
 */
#include "fake_helper_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tavin::test {

// A name with a saved value gets it back, and one that did not exist before is removed again
// instead of being left empty.
ScopedEnv::~ScopedEnv()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void ScopedEnv::set(const char *name, const QByteArray &value)
{
    // Only the first change to a name records the old value. After setting a variable to "a" and
    // then to "b", the destructor restores what was there before "a".
    if (!m_saved.count(name))
        m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv(name, value);
}

// Shares the saved values with set(), so setting and then unsetting a name still restores the
// value from before both.
void ScopedEnv::unset(const char *name)
{
    if (!m_saved.count(name))
        m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qunsetenv(name);
}

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. Aborting here keeps a half-built installation from
    // surfacing later as a puzzling service error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

FakeHelperEnvironment::FakeHelperEnvironment(const QString &helperProgram, const QString &coreLibrary)
{
    const QString base = root.path();
    executableDirectory = base + QStringLiteral("/bin");
    supportDirectory = base + QStringLiteral("/support");
    tempDirectory = base + QStringLiteral("/tmp");
    homeDirectory = base + QStringLiteral("/home");
    logPath = base + QStringLiteral("/helper.log");
    for (const QString &dir : {executableDirectory, supportDirectory, tempDirectory, homeDirectory})
        QDir().mkpath(dir);
    const QString helper = executableDirectory + QStringLiteral("/tavin_vpn_vpn_helper");
    if (!QFile::copy(helperProgram, helper))
        qFatal("cannot copy the helper");
    libraryPath = executableDirectory + QStringLiteral("/data/tavin_assets/assets/xray/linux/libXray.so");
    // Without a given library the file holds a few bytes of text, enough to exist at the expected
    // path but not to be loaded.
    if (coreLibrary.isEmpty()) {
        writeFile(libraryPath, "stand-in core");
    } else {
        QDir().mkpath(QFileInfo(libraryPath).absolutePath());
        if (!QFile::copy(coreLibrary, libraryPath))
            qFatal("cannot copy the core library");
        // The copy takes over the source's mode, so the permissions are set explicitly to 0755,
        // whatever the source had.
        QFile::setPermissions(libraryPath,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    }
    writeFile(executableDirectory + QStringLiteral("/data/tavin_assets/assets/xray/common/geoip.dat"), "geoip");
    writeFile(executableDirectory + QStringLiteral("/data/tavin_assets/assets/xray/common/geosite.dat"), "geosite");

    // Reads the current PATH before replacing it. If a fixture has already prefixed PATH, that
    // value is what gets saved here, so nested environments must be destroyed in reverse order to
    // unwind correctly.
    env.set("PATH", QByteArray(TAVIN_TEST_TOOLS_DIR) + ':' + qgetenv("PATH"));
    env.set("TMPDIR", tempDirectory.toUtf8());
    env.set("HOME", homeDirectory.toUtf8());
    env.set("TAVIN_FAKE_UID", "0");
    env.set("FAKE_HELPER_LOG", logPath.toUtf8());
    // Clears scripts inherited from outside; setScript and setCleanupScript put in a test's own
    // afterwards.
    env.unset("FAKE_HELPER_SCRIPT");
    env.unset("FAKE_HELPER_CLEANUP_SCRIPT");
}

LinuxHelperLocations FakeHelperEnvironment::locations() const
{
    LinuxHelperLocations::Overrides overrides;
    overrides.executableDirectory = executableDirectory;
    overrides.applicationSupportDirectory = supportDirectory;
    return LinuxHelperLocations(overrides);
}

// Rebuilds the runs from lines that begin with a process id. A "start" line for 41 with the
// argument --cleanup opens a run, and a later "41 exit 0" adds the event "exit 0" to it, even if
// lines of other processes lie between. No log file yet means no runs.
std::vector<HelperRun> FakeHelperEnvironment::runs() const
{
    std::vector<HelperRun> result;
    std::map<qint64, size_t> byPid;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // Skips the empty piece after the last newline and any line without an id in front.
        if (blank <= 0)
            continue;
        const qint64 pid = line.left(blank).toLongLong();
        const QString text = line.mid(blank + 1);
        if (text.startsWith(QLatin1String("start"))) {
            // Arguments are separated by the control character 0x1f, so one that contains blanks
            // stays whole. The first part is the word "start" itself and is removed.
            QStringList parts = text.split(QChar(0x1f));
            parts.removeFirst();
            // Stores an index, not a pointer, because push_back may move the elements. If a
            // process id is used again, later events go to the newer run.
            byPid[pid] = result.size();
            result.push_back(HelperRun{pid, parts, {}});
        } else if (byPid.count(pid)) {
            result[byPid[pid]].events.append(text);
        }
    }
    return result;
}

std::vector<HelperRun> FakeHelperEnvironment::sessionRuns() const
{
    std::vector<HelperRun> sessions;
    for (const HelperRun &run : runs()) {
        if (!run.isCleanup())
            sessions.push_back(run);
    }
    return sessions;
}

SessionStartServices fakeSessionSteps(std::shared_ptr<bool> killSwitch)
{
    SessionStartServices steps;
    // Keeps one real rule, that the configuration must be an object, so tests can still provoke a
    // FormatException.
    steps.validateConfig = [](Json &config) {
        if (!config.is_object())
            throw FormatException(QStringLiteral("Xray config must be a JSON object."));
    };
    steps.hardenDns = [](Json &config) { config["hardened"] = true; };
    // The device name is both written into the configuration and returned, so the two agree.
    steps.adaptConfigForTun = [](Json &config) -> std::optional<QString> {
        config["tun"] = "vara42";
        return QStringLiteral("vara42");
    };
    steps.buildBypassPrefixes = []() -> QCoro::Task<QStringList> {
        co_return QStringList{QStringLiteral("198.51.100.7/32"), QStringLiteral("203.0.113.0/24")};
    };
    steps.readBypassSelection = []() -> QCoro::Task<BypassSelection> { co_return BypassSelection{}; };
    steps.appRoutingPolicyJson = []() -> QCoro::Task<QString> { co_return QString::fromLatin1(kDisabledPolicy); };
    // Reads through the shared pointer on each call, so a test can flip the kill switch after the
    // service has been made.
    steps.readKillSwitch = [killSwitch]() -> QCoro::Task<bool> { co_return *killSwitch; };
    steps.baseConfig = []() { return testConfig(0); };
    steps.resolveHost = [](QString host) -> QCoro::Task<QStringList> {
        co_return QStringList{host + QStringLiteral("/32")};
    };
    return steps;
}

std::unique_ptr<LinuxVpnService> makeService(const FakeHelperEnvironment &environment, const ServiceSetup &setup)
{
    LinuxVpnServiceOptions options;
    options.locations = environment.locations();
    options.steps = fakeSessionSteps(setup.killSwitch);
    // The fake lookup is replaced only when the setup has one; assigning an empty function would
    // make the first call throw.
    if (setup.resolveHost)
        options.steps.resolveHost = setup.resolveHost;
    options.timings = setup.timings;
    options.postConnectChecks = setup.postConnectChecks;
    // A plain pointer, so a test's own clock has to outlive the service.
    options.clock = setup.clock;
    return std::make_unique<LinuxVpnService>(std::move(options));
}

// Only what is published after this point is recorded, so create the recorder before connecting.
// The handlers hold its address, so it must not be moved or copied in use.
StreamRecorder::StreamRecorder(LinuxVpnService &service)
{
    QObject::connect(&service, &LinuxVpnService::statusStream, &service,
                     [this](bool value) { statuses.push_back(value); });
    QObject::connect(&service, &LinuxVpnService::stopRequestStream, &service, [this]() { ++stopRequests; });
}

// The marker tells configurations apart; baseConfig uses 0 and the default is 1. The empty
// outbound list names no server.
Json testConfig(int marker)
{
    Json config = Json::object();
    config["marker"] = marker;
    config["outbounds"] = Json::array();
    return config;
}

QString sh(const QString &command, int timeoutMs)
{
    QProcess process;
    // With -e the shell stops at the first failing command, so a failure early in a sequence still
    // reaches the exit code.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), command});
    process.waitForFinished(timeoutMs);
    // EXPECT records the failure and carries on, so the caller still gets the output collected so
    // far.
    EXPECT_EQ(process.exitCode(), 0) << command.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace tavin::test
