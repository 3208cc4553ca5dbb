#pragma once

// The one owner of the VPN session on the Linux desktop. Every start and stop
// of a session goes through its serial queue, on which only the most recently
// requested operation acts; it starts and watches the network helper, asks
// for the helper permission and for the conflict check, and publishes the
// running state.

#include "connection/helper_bridge/linux_helper_locations.h"
#include "connection/helper_bridge/linux_helper_permission.h"
#include "connection/helper_bridge/linux_helper_process.h"
#include "connection/service/session_start_services.h"
#include "connection/conflicts/network_conflict_checker.h"
#include "connection/catalog/server_location.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json_readers.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tavin {

struct LinuxHelperTimings {
    std::chrono::milliseconds readyTimeout{10000};
    std::chrono::milliseconds stopGrace{2000};
    std::chrono::milliseconds permissionRecheckDelay{150};
};

// Targets of the checks logged after a connect.
struct ConnectivityCheckTargets {
    QString egressLookupHost = QStringLiteral("api.ipify.org");
    QString ipv4Resolver = QStringLiteral("1.1.1.1");
    QString ipv6Resolver = QStringLiteral("2606:4700:4700::1111");
};

struct LinuxVpnServiceOptions {
    LinuxHelperLocations locations;
    SessionStartServices steps = SessionStartServices::defaults();
    LinuxHelperTimings timings;
    bool postConnectChecks = true;
    ConnectivityCheckTargets connectivityTargets;
    const Clock *clock = &Clock::system();
};

class LinuxVpnService : public QObject {
    Q_OBJECT
public:
    explicit LinuxVpnService(LinuxVpnServiceOptions options = {});
    ~LinuxVpnService() override;

    // The process-wide service, created on first use.
    static LinuxVpnService &instance();

    bool running() const { return m_running; }
    const QString &interfaceName() const { return m_interfaceName; }
    bool stopRequested() const { return m_stopRequested; }
    // The location last connected from the tray; none after a plain connect.
    const std::optional<ServerLocation> &trayLocation() const { return m_trayLocation; }
    // Process id of the current helper, 0 without one (tests, diagnostics).
    qint64 helperProcessId() const { return m_helperProcess ? m_helperProcess->pid() : 0; }
    // A copy of the configuration the latest connect was called with, as it
    // was then (the start steps change the one they run on); the tray's
    // Reconnect uses it after a connect started elsewhere.
    const std::optional<Json> &lastConnectConfig() const { return m_lastConnectConfig; }
    // Path of the current session's configuration file (tests, diagnostics).
    const std::optional<QString> &tempConfigPath() const { return m_tempConfigPath; }

    // Queued; the latest of connect, disconnect, repair and quit wins. An
    // overtaken request completes without error and without effect.
    QCoro::Task<> connect(Json config);
    // Connects with a fresh copy of the built-in configuration; the location
    // (germany when none) only names the connection in the tray.
    QCoro::Task<> connectToLocation(std::optional<ServerLocation> location);
    QCoro::Task<> disconnect(bool userInitiated = true);
    // The connect half of the tray's Reconnect: the tray location, else a
    // copy of the last connect's configuration, else the built-in one.
    QCoro::Task<> reconnectToLast();
    QCoro::Task<> repairNetworkState();
    // Never overtaken; once it was called, later connects do nothing.
    QCoro::Task<> shutdownForQuit();
    // Queued without a generation; never fails, never prompts.
    QCoro::Task<> startupCleanup();

    QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool allowPrompt = false);
    // Fails with VpnConflictException.
    QCoro::Task<> checkNetworkConflicts();

    // Bridge steps, public for the tests of the session start.
    QCoro::Task<> stopHelperProcess();
    QCoro::Task<> cleanupStaleState();

signals:
    // Delivered queued: listeners see an event after the publishing step.
    void statusStream(bool running);
    void stopRequestStream();
    void coreCrashStream();

private:
    struct Job {
        std::function<QCoro::Task<>()> body;
        std::shared_ptr<SharedResult<>> done;
    };

    QCoro::Task<> enqueue(std::function<QCoro::Task<>()> body);
    QCoro::Task<> drainQueue();
    bool isLatest(quint64 generation) const { return generation == m_operationGeneration; }

    // Without a configuration the built-in one is used and `trayLocation` is set.
    QCoro::Task<> connectBody(quint64 generation, std::optional<Json> config, std::optional<ServerLocation> trayLocation);
    QCoro::Task<> disconnectBody(quint64 generation);
    QCoro::Task<> repairBody(quint64 generation);
    QCoro::Task<> shutdownBody();
    QCoro::Task<> startupCleanupBody();

    QCoro::Task<> stopSession();
    QCoro::Task<> resetAfterFailedStart();
    void markStopRequested();
    void clearStopRequest() { m_stopRequested = false; }
    void publishStatus(bool running);

    QCoro::Task<> startSession(Json config);
    QCoro::Task<> startHelper(Json &config);
    QCoro::Task<> requireTunPermission();
    QCoro::Task<> logRouteDiagnostics();
    QCoro::Task<> verifyConnectivity();
    void onHelperStdout(const QString &line, const std::shared_ptr<SharedResult<>> &ready);
    void onHelperStderr(const QString &line);
    void onHelperExited(LinuxHelperProcess *process, int exitCode, const std::shared_ptr<SharedResult<>> &ready);

    LinuxVpnServiceOptions m_options;
    LinuxHelperPermission m_permission;
    NetworkConflictChecker m_conflicts;

    bool m_running = false;
    QString m_interfaceName = QStringLiteral("Tavin VPN");
    quint64 m_operationGeneration = 0;
    std::deque<Job> m_jobs;
    bool m_draining = false;
    bool m_quitting = false;
    QPointer<LinuxHelperProcess> m_helperProcess;
    std::optional<QString> m_tempConfigPath;
    QString m_stderrBuffer;
    bool m_stopRequested = false;
    std::optional<ServerLocation> m_trayLocation;
    std::optional<Json> m_lastConnectConfig;
};

} // namespace tavin
