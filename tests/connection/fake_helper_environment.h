#pragma once

// A throw-away installation for the desktop VPN service's tests: an
// executable directory holding the fake helper as the packaged helper, a core
// library file, geo data assets, private TMPDIR and HOME, and the stand-in
// tools first on PATH. Environment variables are restored afterwards.

#include "connection/service/linux_vpn_service.h"

#include "core/logger.h"

#include "common/log_capture.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavin::test {

// Runs a fixed shell snippet of test setup (never product code) and returns
// its standard output; a non-zero exit fails the current test.
QString sh(const QString &command, int timeoutMs = 20000);

struct HelperRun {
    qint64 pid = 0;
    QStringList arguments;
    QStringList events; // "signal TERM", "exit 0"
    bool isCleanup() const { return arguments == QStringList{QStringLiteral("--cleanup")}; }
};

class ScopedEnv {
public:
    ~ScopedEnv();
    void set(const char *name, const QByteArray &value);
    void unset(const char *name);

private:
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

class FakeHelperEnvironment {
public:
    // `helperProgram` becomes the packaged helper, `coreLibrary` the core
    // library (the fake helper and a placeholder file by default).
    explicit FakeHelperEnvironment(const QString &helperProgram = QStringLiteral(FAKE_HELPER_PATH),
                                   const QString &coreLibrary = QString());

    LinuxHelperLocations locations() const;
    void setScript(const QString &script) { env.set("FAKE_HELPER_SCRIPT", script.toUtf8()); }
    void setCleanupScript(const QString &script) { env.set("FAKE_HELPER_CLEANUP_SCRIPT", script.toUtf8()); }

    // Every helper run so far, in start order.
    std::vector<HelperRun> runs() const;
    std::vector<HelperRun> sessionRuns() const;

    QTemporaryDir root;
    QString executableDirectory;
    QString supportDirectory;
    QString tempDirectory;
    QString homeDirectory;
    QString libraryPath;
    QString logPath;
    ScopedEnv env;
};

// Steps that stand in for the configuration code: the configuration is
// marked as hardened and adapted (device "vara42"), fixed bypass prefixes,
// the disabled application-routing policy.
SessionStartServices fakeSessionSteps(std::shared_ptr<bool> killSwitch = std::make_shared<bool>(false));

inline constexpr const char *kDisabledPolicy = R"({"enabled":false,"mode":"disabled","apps":[]})";

struct ServiceSetup {
    // The product's limits, which a loaded machine never reaches by accident;
    // a test of a limit sets a short one. The permission re-check is shortened.
    LinuxHelperTimings timings{std::chrono::milliseconds(10000), std::chrono::milliseconds(2000),
                               std::chrono::milliseconds(10)};
    std::shared_ptr<bool> killSwitch = std::make_shared<bool>(false);
    const Clock *clock = &Clock::system();
    bool postConnectChecks = false;
    // Replaces the fake host lookup of the conflict check (e.g. to hold it).
    std::function<QCoro::Task<QStringList>(QString host)> resolveHost;
};

std::unique_ptr<LinuxVpnService> makeService(const FakeHelperEnvironment &environment, const ServiceSetup &setup = {});

// Records what a service publishes on its streams.
struct StreamRecorder {
    explicit StreamRecorder(LinuxVpnService &service);
    std::vector<bool> statuses;
    int stopRequests = 0;
};

// A Json configuration with a marker, enough for the fake steps.
Json testConfig(int marker = 1);

} // namespace tavin::test
