#pragma once

// The one owner of the VPN session on the Linux desktop. Every start and stop
// of a session goes through its serial queue, on which only the most recently
// requested operation acts; it starts and watches the network helper, asks
// for the helper permission and for the conflict check, and publishes the
// running state.

#include "connection/helper_bridge/linux_helper_locations.h"
#include "connection/helper_bridge/linux_helper_permission.h"
#include "connection/helper_bridge/linux_helper_process.h"
#include "connection/service/post_connect_checks.h"
#include "connection/service/session_start_services.h"
#include "connection/conflicts/network_conflict_checker.h"
#include "connection/catalog/server_location.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json_readers.h"
#include "core/serial_job_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tavin {

struct LinuxHelperTimings {
    std::chrono::milliseconds readyTimeout{10000};
    std::chrono::milliseconds stopGrace{2000};
    std::chrono::milliseconds permissionRecheckDelay{150};
};

struct LinuxVpnServiceOptions {
    LinuxHelperLocations locations;
    SessionStartServices steps = SessionStartServices::defaults();
    LinuxHelperTimings timings;
    bool postConnectChecks = true;
    ConnectivityCheckTargets connectivityTargets;
    const Clock *clock = &Clock::system();
};

// State: `m_quitting` only ever turns on; after it no connect acts, while
// `m_running` stays true until the shutdown job has stopped the session.
// `m_running` implies a helper process and a configuration file; either may
// exist without `m_running` while a start is under way, or after the helper
// died until the next stop. `m_stopRequested` (a user's disconnect, cleared by
// the next connect) may be true with `m_running`: the disconnect is only
// queued. `m_trayLocation` and the queue's `busy()` go with any of them.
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
    bool isLatest(quint64 generation) const { return generation == m_operationGeneration; }

    // Without a configuration the built-in one is used and `trayLocation` is set.
    QCoro::Task<> connectBody(quint64 generation, std::optional<Json> config,
                              std::optional<ServerLocation> trayLocation);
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
    void onHelperStdout(const QString &line, const std::shared_ptr<SharedResult<>> &ready);
    void onHelperStderr(const QString &line);
    void onHelperExited(LinuxHelperProcess *process, int exitCode, const std::shared_ptr<SharedResult<>> &ready);

    LinuxVpnServiceOptions m_options;
    LinuxHelperPermission m_permission;
    NetworkConflictChecker m_conflicts;

    bool m_running = false;
    QString m_interfaceName = QStringLiteral("Tavin VPN");
    quint64 m_operationGeneration = 0;
    SerialJobQueue m_queue;
    bool m_quitting = false;
    QPointer<LinuxHelperProcess> m_helperProcess;
    std::optional<QString> m_tempConfigPath;
    QString m_stderrBuffer;
    bool m_stopRequested = false;
    std::optional<ServerLocation> m_trayLocation;
    std::optional<Json> m_lastConnectConfig;
};

} // namespace tavin
