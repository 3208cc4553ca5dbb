/*
 * Runs VPN sessions by launching a helper process and following its output. Each public operation
 * puts a job on one serial queue; connect, disconnect, repair and quit first take a new generation
 * number, and a queued connect, disconnect or repair whose number is outdated does nothing. A
 * start validates and adapts the configuration, writes it to a temporary file, launches the helper
 * and waits for its READY line. Stopping ends the helper, deletes that file and runs the helper's
 * cleanup command. Status signals are emitted through the event loop.
 */
#include "connection/service/linux_vpn_service.h"

#include "connection/helper_bridge/linux_helper_commands.h"
#include "connection/helper_bridge/process_runner.h"
#include "connection/helper_bridge/temp_config_file.h"

#include "connection/service/route_diagnostics.h"
#include "connection/service/vpn_service_texts.h"

#include "core/logger.h"

#include <QFile>

#include <cstring>

using namespace Qt::StringLiterals;

namespace tavin {

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

QString helperExitText(int exitCode)
{
    return text(vpn_service_texts::helperExitedWithCode) + QString::number(exitCode) + u"."_s;
}

// An end of the helper by its exit code (minus the signal number when killed).
QString helperEndText(int exitCode)
{
    // Exit code 3 is reported as a status; -9 becomes signal 9, for which sigabbrev_np() gives
    // "KILL" and the text says SIGKILL. An unknown signal number gives null and is shown as "?".
    if (exitCode >= 0)
        return text(vpn_service_texts::helperExitedWithStatus).arg(exitCode);
    const int signal = -exitCode;
    const char *name = ::sigabbrev_np(signal);
    return text(vpn_service_texts::helperKilledBySignal)
        .arg(signal)
        .arg(name ? u"SIG"_s + QLatin1String(name) : u"?"_s);
}

// The failure a start reports when the helper did not become ready: the
// helper's own error, else what it wrote on stderr, else the printed failure.
QString helperStartFailureText(std::exception_ptr error, const QString &standardError)
{
    QString reason;
    try {
        // Rethrowing is how the stored exception's type is found. A time-out leaves the reason
        // empty on purpose, so the helper's stderr gets its turn below.
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
    } catch (const StateError &failure) {
        reason = failure.message().trimmed();
    } catch (...) {
        reason = textFormOf(error).trimmed();
    }
    if (!reason.isEmpty())
        return reason;
    if (!standardError.trimmed().isEmpty())
        return standardError.trimmed();
    return text(vpn_service_texts::helperStartFailed) + textFormOf(error);
}

} // namespace

// m_options is declared before the members that read it, so they see the moved-in options;
// changing the declaration order would break this.
LinuxVpnService::LinuxVpnService(LinuxVpnServiceOptions options)
    : m_options(std::move(options)),
      m_permission(m_options.locations, m_options.timings.permissionRecheckDelay),
      m_conflicts(m_options.steps.resolveHost),
      m_queue(this, text(vpn_service_texts::operationQueueName))
{
}

LinuxVpnService::~LinuxVpnService()
{
    // A destructor can't await a graceful stop, so the process object is deleted directly and the
    // configuration file removed after it.
    delete m_helperProcess.data();
    if (m_tempConfigPath)
        QFile::remove(*m_tempConfigPath);
}

LinuxVpnService &LinuxVpnService::instance()
{
    // Created on first use and never disposed.
    static auto *service = new LinuxVpnService();
    return *service;
}

// ---- operations ----

QCoro::Task<> LinuxVpnService::connect(Json config)
{
    // The number is taken when the call is made, not when the job runs. If connect gets 5 and a
    // disconnect then gets 6 while the first is still queued, job 5 finds itself outdated and
    // returns.
    const quint64 generation = ++m_operationGeneration;
    clearStopRequest();
    m_lastConnectConfig = config;
    // Built outside the awaited expression: g++ 12 mishandles temporaries
    // with destructors there.
    SerialJobQueue::Job body = [this, generation, config = std::move(config)]() {
        return connectBody(generation, config, std::nullopt);
    };
    co_await m_queue.enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::connectToLocation(std::optional<ServerLocation> location)
{
    const quint64 generation = ++m_operationGeneration;
    clearStopRequest();
    const ServerLocation tray = location.value_or(ServerLocation::germany);
    SerialJobQueue::Job body = [this, generation, tray]() { return connectBody(generation, std::nullopt, tray); };
    co_await m_queue.enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::reconnectToLast()
{
    // Without a tray location the built-in configuration would replace the one in use.
    if (!m_trayLocation && m_lastConnectConfig) {
        // connect() overwrites m_lastConnectConfig, so it is handed its own copy.
        Json config = *m_lastConnectConfig;
        co_await connect(std::move(config));
        co_return;
    }
    co_await connectToLocation(m_trayLocation);
}

QCoro::Task<> LinuxVpnService::connectBody(quint64 generation, std::optional<Json> requested,
                                           std::optional<ServerLocation> trayLocation)
{
    // A connect with the latest number must still be refused during quit, since one requested
    // after shutdownForQuit() has the newer generation.
    if (!isLatest(generation) || m_quitting)
        co_return;
    Json config = requested ? std::move(*requested) : m_options.steps.baseConfig();
    // The old session is stopped before the conflict check, so if that check throws, no session is
    // left running and m_trayLocation keeps its earlier value.
    if (m_running)
        co_await stopSession();
    co_await m_conflicts.detectNetworkConflicts(config);
    m_trayLocation = trayLocation;
    // Checked again because stopping and the conflict check both suspend, and a newer request may
    // have come in meanwhile.
    if (!isLatest(generation) || m_quitting)
        co_return;
    // The failure is held as a value because C++ forbids co_await inside a catch handler and the
    // reset has to be awaited. take() then passes the failure on to the caller.
    Outcome<void> start = co_await outcomeOf(startSession(std::move(config)));
    if (start.failure)
        co_await resetAfterFailedStart();
    start.take();
}

QCoro::Task<> LinuxVpnService::disconnect(bool userInitiated)
{
    const quint64 generation = ++m_operationGeneration;
    // Set at once rather than in the job, so stopRequested() is already true while an earlier
    // operation still occupies the queue.
    if (userInitiated)
        markStopRequested();
    SerialJobQueue::Job body = [this, generation]() { return disconnectBody(generation); };
    co_await m_queue.enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::disconnectBody(quint64 generation)
{
    // There is no test of m_running: a disconnect without a session still cleans up and publishes
    // false.
    if (isLatest(generation))
        co_await stopSession();
}

QCoro::Task<> LinuxVpnService::repairNetworkState()
{
    // Repair ends with the session stopped; it doesn't reconnect.
    const quint64 generation = ++m_operationGeneration;
    SerialJobQueue::Job body = [this, generation]() { return repairBody(generation); };
    co_await m_queue.enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::repairBody(quint64 generation)
{
    if (!isLatest(generation))
        co_return;
    logLine(text(vpn_service_texts::repairing));
    co_await stopSession();
    logLine(text(vpn_service_texts::repaired));
}

QCoro::Task<> LinuxVpnService::shutdownForQuit()
{
    // The new number turns connects, disconnects and repairs still waiting in the queue into
    // no-ops, while m_quitting covers connects that come later.
    ++m_operationGeneration;
    m_quitting = true;
    SerialJobQueue::Job body = [this]() { return shutdownBody(); };
    co_await m_queue.enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::shutdownBody()
{
    logLine(text(vpn_service_texts::quitRequested));
    co_await stopSession();
    logLine(text(vpn_service_texts::shutdownComplete));
}

QCoro::Task<> LinuxVpnService::startupCleanup()
{
    try {
        // No generation is taken, so this cleanup can't overtake a connect the user has already
        // asked for.
        SerialJobQueue::Job body = [this]() { return startupCleanupBody(); };
        co_await m_queue.enqueue(std::move(body));
    } catch (...) {
        logError(text(vpn_service_texts::startupCleanupFailed), std::current_exception());
    }
}

QCoro::Task<> LinuxVpnService::startupCleanupBody()
{
    // cleanupStaleState() stops the current helper too, so running it now would end a live
    // session.
    if (m_running) {
        logLine(text(vpn_service_texts::startupCleanupSkipped));
        co_return;
    }
    bool permitted = false;
    try {
        permitted = (co_await ensureHelperPermission(false)).ok;
    } catch (...) {
        permitted = false;
    }
    if (permitted)
        co_await cleanupStaleState();
}

QCoro::Task<HelperPermissionResult> LinuxVpnService::ensureHelperPermission(bool allowPrompt)
{
    co_return co_await m_permission.ensureHelperPermission(allowPrompt);
}

QCoro::Task<> LinuxVpnService::checkNetworkConflicts() { co_await m_conflicts.detectNetworkConflicts(); }

// ---- state steps ----

QCoro::Task<> LinuxVpnService::stopSession()
{
    // The helper is ended before the cleanup command runs; the stop inside cleanupStaleState()
    // then normally finds nothing left to do.
    co_await stopHelperProcess();
    co_await cleanupStaleState();
    m_running = false;
    publishStatus(false);
}

QCoro::Task<> LinuxVpnService::resetAfterFailedStart()
{
    // No false status is published here, since true goes out only at the very end of
    // startHelper().
    co_await cleanupStaleState();
    m_running = false;
}

void LinuxVpnService::markStopRequested()
{
    m_stopRequested = true;
    // With this object as context, Qt drops the pending call if the service is destroyed first.
    QMetaObject::invokeMethod(
        this, [this]() { emit stopRequestStream(); }, Qt::QueuedConnection);
}

void LinuxVpnService::publishStatus(bool running)
{
    QMetaObject::invokeMethod(
        this, [this, running]() { emit statusStream(running); }, Qt::QueuedConnection);
}

// ---- helper bridge ----

QCoro::Task<> LinuxVpnService::startSession(Json config)
{
    const SessionStartServices &steps = m_options.steps;
    steps.validateConfig(config);
    // This selection is used only for the log line; the prefixes handed to the helper are built
    // separately in startHelper().
    const BypassSelection bypass = co_await steps.readBypassSelection();
    if (!bypass.countries.isEmpty() || !bypass.domains.isEmpty() || !bypass.ipRules.isEmpty()) {
        logLine(text(vpn_service_texts::bypassViaRoutes)
                    .arg(bypass.countries.join(u", "_s), QString::number(bypass.domains.size()),
                         QString::number(bypass.ipRules.size())));
    }
    steps.hardenDns(config);
    // Every application-routing mode is supported on Linux; loading the
    // policy validates it.
    co_await steps.appRoutingPolicyJson();
    // The configuration is passed by reference and changed in place, so the helper gets the
    // validated, hardened and TUN-adapted form.
    co_await startHelper(config);
}

QCoro::Task<> LinuxVpnService::requireTunPermission()
{
    HelperPermissionResult answer;
    try {
        // Prompting is allowed here, unlike in the startup cleanup.
        answer = co_await m_permission.ensureHelperPermission(true);
    } catch (const StateError &) {
        throw;
    } catch (...) {
        // Other exception types are wrapped so that callers get a StateError with readable text.
        throw StateError(text(vpn_service_texts::permissionCheckFailed) + textFormOf(std::current_exception()));
    }
    if (!answer.ok)
        throw StateError(answer.message + text(vpn_service_texts::tunPermissionMissing));
}

QCoro::Task<> LinuxVpnService::startHelper(Json &config)
{
    const SessionStartServices &steps = m_options.steps;
    const LinuxHelperLocations &locations = m_options.locations;
    logLine(text(vpn_service_texts::startingHelper));
    co_await requireTunPermission();
    co_await cleanupStaleState();
    // Without a name from the adapter, the interface name in use so far is kept.
    if (const auto name = steps.adaptConfigForTun(config))
        m_interfaceName = *name;
    logLine(text(vpn_service_texts::configPrepared));
    // This also deletes and forgets any earlier configuration file before m_tempConfigPath is
    // assigned a new one.
    co_await stopHelperProcess();

    const QString dataDirectory = locations.applicationSupportDirectory();
    locations.installGeoData(dataDirectory);
    const QString helperPath = locations.resolveHelperPath();
    const QString libraryPath = locations.resolveXrayLibraryPath();
    // Recorded at once, so that every later failure deletes the file.
    m_tempConfigPath = TempConfigFile::write(LinuxHelperLocations::temporaryDirectory(), compactJson(config).toUtf8(),
                                             *m_options.clock);
    const QString configPath = *m_tempConfigPath;
    const QStringList bypassPrefixes = co_await steps.buildBypassPrefixes();
    const QString policy = co_await steps.appRoutingPolicyJson();
    const bool killSwitch = co_await steps.readKillSwitch();

    const QStringList arguments =
        LinuxHelperCommands::runArguments({libraryPath, configPath, dataDirectory, bypassPrefixes, policy, killSwitch});

    auto *process = new LinuxHelperProcess();
    // The process object may be deleted while this coroutine is suspended; the guard then turns
    // null instead of dangling.
    QPointer<LinuxHelperProcess> guard(process);
    auto ready = SharedResult<>::create();
    // Set before the start, because onHelperExited() recognizes the current helper by comparing
    // with this member.
    m_helperProcess = process;
    // Emptied for each start, so that a failure text quotes only this helper's stderr.
    m_stderrBuffer.clear();
    QObject::connect(process, &LinuxHelperProcess::standardOutputLine, this,
                     [this, ready](const QString &line) { onHelperStdout(line, ready); });
    QObject::connect(process, &LinuxHelperProcess::standardErrorLine, this,
                     [this](const QString &line) { onHelperStderr(line); });
    QObject::connect(process, &LinuxHelperProcess::exited, this,
                     [this, process, ready](int exitCode) { onHelperExited(process, exitCode, ready); });

    try {
        co_await process->start(helperPath, arguments);
    } catch (...) {
        // Cleared only if it still names this process. The configuration file is left to the
        // cleanup in resetAfterFailedStart().
        if (m_helperProcess == process)
            m_helperProcess = nullptr;
        if (guard)
            guard->deleteWhenFinished();
        throw;
    }

    const qint64 limit = m_options.timings.readyTimeout.count();
    // The wait ends with whichever comes first: a READY line, an ERROR: line, the helper's exit or
    // the time-out, 10 seconds by default.
    Outcome<void> readiness = co_await outcomeOf(withTimeout(awaitResult(ready), m_options.timings.readyTimeout,
                                                             u"Future not completed after %1 ms"_s.arg(limit)));
    if (readiness.failure) {
        // A late READY or exit must not count for a start that gave up.
        ready->fail(readiness.failure);
        // Stopping leaves m_stderrBuffer untouched, so the text built next can still quote it.
        co_await stopHelperProcess();
        throw StateError(helperStartFailureText(readiness.failure, m_stderrBuffer));
    }

    // Set before the diagnostics are awaited, so an exit during that wait can turn it off again
    // through onHelperExited().
    m_running = true;
    co_await logRouteDiagnostics();
    // Never report a session whose helper is already gone.
    if (!guard || m_helperProcess != guard || !guard->isRunning()) {
        // -1 stands in when the process object is gone or has no exit code to give.
        const int code = guard && guard->exitCode() ? *guard->exitCode() : -1;
        m_running = false;
        throw StateError(helperExitText(code));
    }
    // Not awaited: the session is reported as started without waiting for these checks.
    if (m_options.postConnectChecks)
        spawnLogged(verifyConnectivity(m_options.connectivityTargets),
                    text(vpn_service_texts::postConnectVerificationName));
    publishStatus(true);
    logLine(text(vpn_service_texts::startedViaHelper));
}

void LinuxVpnService::onHelperStdout(const QString &line, const std::shared_ptr<SharedResult<>> &ready)
{
    logLine(text(vpn_service_texts::helperOutput) + line);
    // After completion the output is only logged, so an ERROR: line from a running session doesn't
    // end it.
    if (ready->isCompleted())
        return;
    if (line.startsWith(QLatin1String("READY")))
        ready->complete();
    else if (line.startsWith(QLatin1String("ERROR:")))
        ready->fail(std::make_exception_ptr(StateError(line.mid(6).trimmed())));
}

void LinuxVpnService::onHelperStderr(const QString &line)
{
    // The line break keeps the lines apart when the whole buffer serves as the failure text.
    m_stderrBuffer += line + QLatin1Char('\n');
    logLine(text(vpn_service_texts::helperError) + line);
}

void LinuxVpnService::onHelperExited(LinuxHelperProcess *process, int exitCode,
                                     const std::shared_ptr<SharedResult<>> &ready)
{
    // A start that already failed (ERROR line, time-out) is stopping this
    // process itself; its exit is not news, whenever the exit is seen.
    if (process == m_helperProcess && !ready->hasFailed()) {
        // Logged before the status goes out, so a report tells a crash from a stop.
        logLine(helperEndText(exitCode));
        m_running = false;
        publishStatus(false);
    }
    // Wakes a startHelper() still waiting for READY, which would otherwise sit out the whole
    // time-out.
    ready->fail(std::make_exception_ptr(StateError(helperExitText(exitCode))));
}

QCoro::Task<> LinuxVpnService::stopHelperProcess()
{
    QPointer<LinuxHelperProcess> process = m_helperProcess;
    // Forgotten before the wait, so a second call during it finds no process to stop, and
    // helperProcessId() already reports 0.
    m_helperProcess = nullptr;
    if (process) {
        // Dropping the connections keeps a requested stop from being logged and published as an
        // unexpected exit.
        QObject::disconnect(process, nullptr, this, nullptr);
        co_await process->terminate(m_options.timings.stopGrace);
        // Tested again because the object may have been deleted during the wait.
        if (process)
            process->deleteWhenFinished();
    }
    // Removed only after the helper has been told to stop and awaited, and also when there was no
    // process, as after a start that failed early.
    if (m_tempConfigPath) {
        QFile::remove(*m_tempConfigPath);
        m_tempConfigPath.reset();
    }
}

QCoro::Task<> LinuxVpnService::cleanupStaleState()
{
    // A failure to stop is ignored so that the cleanup command still runs.
    try {
        co_await stopHelperProcess();
    } catch (...) {
    }
    try {
        // The path is resolved inside the try block, so a failure there is logged like a failed
        // command and doesn't break the stop or start that asked for the cleanup.
        const LinuxHelperCommand command = LinuxHelperCommands::cleanup(m_options.locations.resolveHelperPath());
        const ProcessResult result = co_await ProcessRunner::run(command.helperPath, command.arguments);
        if (result.exitCode == 0) {
            logLine(text(vpn_service_texts::staleStateCleaned));
        } else {
            const QString standardError = result.standardError.trimmed();
            // Standard output is the fallback when the command failed without writing to stderr.
            logLine(text(vpn_service_texts::cleanupHelperFailed)
                    + (standardError.isEmpty() ? result.standardOutput.trimmed() : standardError));
        }
    } catch (...) {
        logLine(text(vpn_service_texts::staleStateNotCleaned) + textFormOf(std::current_exception()));
    }
}

} // namespace tavin
