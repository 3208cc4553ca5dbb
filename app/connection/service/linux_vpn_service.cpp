#include "connection/service/linux_vpn_service.h"

#include "connection/helper_bridge/linux_helper_commands.h"
#include "connection/helper_bridge/process_runner.h"
#include "connection/helper_bridge/temp_config_file.h"

#include "core/logger.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavin {

namespace {

QCoro::Task<> awaitDone(std::shared_ptr<SharedResult<>> done) { co_await done->wait(); }

QCoro::Task<QStringList> lookupHost(QString host)
{
    auto result = SharedResult<QStringList>::create();
    QHostInfo::lookupHost(host, qApp, [result](const QHostInfo &info) {
        if (info.error() != QHostInfo::NoError) {
            result->fail(std::make_exception_ptr(AppException(info.errorString())));
            return;
        }
        QStringList addresses;
        for (const QHostAddress &address : info.addresses())
            addresses.append(address.toString());
        result->complete(addresses);
    });
    co_return co_await result->wait();
}

QCoro::Task<QString> fetchText(QString url, std::chrono::milliseconds limit)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(limit.count()));
    QNetworkReply *reply = manager.get(request);
    auto done = SharedResult<>::create();
    QObject::connect(reply, &QNetworkReply::finished, reply, [done]() { done->complete(); });
    co_await awaitDone(done);
    const QString body = QString::fromUtf8(reply->readAll()).trimmed();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString error = reply->errorString();
    reply->deleteLater();
    if (failed)
        throw AppException(error);
    co_return body;
}

// One ping of the post-connect checks; every outcome is only logged.
QCoro::Task<> pingCheck(QStringList arguments, QString name, QString okLine, bool logOutput, QString errorPrefix)
{
    using namespace std::chrono_literals;
    std::exception_ptr error;
    try {
        const ProcessResult result = co_await withTimeout(ProcessRunner::run(u"ping"_s, arguments), 5s);
        if (result.exitCode == 0) {
            logLine(okLine);
        } else {
            const QString standardError = result.standardError.trimmed();
            logLine(u"⚠️ "_s + name + u" failed: exit="_s + QString::number(result.exitCode) + QLatin1Char(' ')
                    + (standardError.isEmpty() ? QString() : u"err="_s + standardError));
            if (logOutput && !result.standardOutput.trimmed().isEmpty())
                logLine(u"   ping out: "_s + result.standardOutput.trimmed());
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(errorPrefix + textFormOf(error));
}

} // namespace

LinuxVpnService::LinuxVpnService(LinuxVpnServiceOptions options)
    : m_options(std::move(options)),
      m_permission(m_options.locations, m_options.timings.permissionRecheckDelay),
      m_conflicts(m_options.steps.resolveHost)
{
}

LinuxVpnService::~LinuxVpnService()
{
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

// ---- serial queue ----

QCoro::Task<> LinuxVpnService::enqueue(std::function<QCoro::Task<>()> body)
{
    auto done = SharedResult<>::create();
    m_jobs.push_back(Job{std::move(body), done});
    if (!m_draining) {
        // Bodies never start inside the requesting call: requests made one
        // after another see each other's generation before any body runs.
        m_draining = true;
        QMetaObject::invokeMethod(
            this, [this]() { spawnLogged(drainQueue(), u"Linux VPN operation queue"_s); },
            Qt::QueuedConnection);
    }
    co_await awaitDone(done);
}

QCoro::Task<> LinuxVpnService::drainQueue()
{
    while (!m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        std::exception_ptr error;
        try {
            co_await job.body();
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            job.done->fail(error);
        else
            job.done->complete();
    }
    m_draining = false;
}

// ---- operations ----

QCoro::Task<> LinuxVpnService::connect(Json config)
{
    const quint64 generation = ++m_operationGeneration;
    clearStopRequest();
    m_lastConnectConfig = config;
    // Built outside the awaited expression: g++ 12 mishandles temporaries
    // with destructors there.
    std::function<QCoro::Task<>()> body = [this, generation, config = std::move(config)]() {
        return connectBody(generation, config, std::nullopt);
    };
    co_await enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::connectToLocation(std::optional<ServerLocation> location)
{
    const quint64 generation = ++m_operationGeneration;
    clearStopRequest();
    const ServerLocation tray = location.value_or(ServerLocation::germany);
    std::function<QCoro::Task<>()> body = [this, generation, tray]() { return connectBody(generation, std::nullopt, tray); };
    co_await enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::reconnectToLast()
{
    // Without a tray location the built-in configuration would replace the one in use.
    if (!m_trayLocation && m_lastConnectConfig) {
        Json config = *m_lastConnectConfig;
        co_await connect(std::move(config));
        co_return;
    }
    co_await connectToLocation(m_trayLocation);
}

QCoro::Task<> LinuxVpnService::connectBody(quint64 generation, std::optional<Json> requested,
                                           std::optional<ServerLocation> trayLocation)
{
    if (!isLatest(generation) || m_quitting)
        co_return;
    Json config = requested ? std::move(*requested) : m_options.steps.baseConfig();
    if (m_running)
        co_await stopSession();
    co_await m_conflicts.detectNetworkConflicts(config);
    m_trayLocation = trayLocation;
    if (!isLatest(generation) || m_quitting)
        co_return;
    std::exception_ptr error;
    try {
        co_await startSession(std::move(config));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        co_await resetAfterFailedStart();
        std::rethrow_exception(error);
    }
}

QCoro::Task<> LinuxVpnService::disconnect(bool userInitiated)
{
    const quint64 generation = ++m_operationGeneration;
    if (userInitiated)
        markStopRequested();
    std::function<QCoro::Task<>()> body = [this, generation]() { return disconnectBody(generation); };
    co_await enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::disconnectBody(quint64 generation)
{
    if (isLatest(generation))
        co_await stopSession();
}

QCoro::Task<> LinuxVpnService::repairNetworkState()
{
    const quint64 generation = ++m_operationGeneration;
    std::function<QCoro::Task<>()> body = [this, generation]() { return repairBody(generation); };
    co_await enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::repairBody(quint64 generation)
{
    if (!isLatest(generation))
        co_return;
    logLine(u"🛠️ Repairing Tavin Linux network state..."_s);
    co_await stopSession();
    logLine(u"✅ Tavin Linux network state repaired"_s);
}

QCoro::Task<> LinuxVpnService::shutdownForQuit()
{
    ++m_operationGeneration;
    m_quitting = true;
    std::function<QCoro::Task<>()> body = [this]() { return shutdownBody(); };
    co_await enqueue(std::move(body));
}

QCoro::Task<> LinuxVpnService::shutdownBody()
{
    logLine(u"🚪 App quit requested; shutting down VPN completely..."_s);
    co_await stopSession();
    logLine(u"✅ VPN shutdown complete; app can exit"_s);
}

QCoro::Task<> LinuxVpnService::startupCleanup()
{
    std::exception_ptr error;
    try {
        std::function<QCoro::Task<>()> body = [this]() { return startupCleanupBody(); };
        co_await enqueue(std::move(body));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logError(u"⚠️ Startup cleanup failed: "_s, error);
}

QCoro::Task<> LinuxVpnService::startupCleanupBody()
{
    if (m_running) {
        logLine(u"🐧 Startup cleanup skipped: Linux VPN session is already active"_s);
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
    co_await stopHelperProcess();
    co_await cleanupStaleState();
    m_running = false;
    publishStatus(false);
}

QCoro::Task<> LinuxVpnService::resetAfterFailedStart()
{
    co_await cleanupStaleState();
    m_running = false;
}

void LinuxVpnService::markStopRequested()
{
    m_stopRequested = true;
    QMetaObject::invokeMethod(this, [this]() { emit stopRequestStream(); }, Qt::QueuedConnection);
}

void LinuxVpnService::publishStatus(bool running)
{
    QMetaObject::invokeMethod(this, [this, running]() { emit statusStream(running); }, Qt::QueuedConnection);
}

// ---- helper bridge ----

QCoro::Task<> LinuxVpnService::startSession(Json config)
{
    const SessionStartServices &steps = m_options.steps;
    steps.validateConfig(config);
    const BypassSelection bypass = co_await steps.readBypassSelection();
    if (!bypass.countries.isEmpty() || !bypass.domains.isEmpty() || !bypass.ipRules.isEmpty()) {
        logLine(u"🌐 Linux bypass will be applied via OS routes: "_s + bypass.countries.join(u", "_s)
                + u" + "_s + QString::number(bypass.domains.size()) + u" domains + "_s
                + QString::number(bypass.ipRules.size()) + u" ip rules"_s);
    }
    steps.hardenDns(config);
    // Every application-routing mode is supported on Linux; loading the
    // policy validates it.
    co_await steps.appRoutingPolicyJson();
    co_await startHelper(config);
}

QCoro::Task<> LinuxVpnService::requireTunPermission()
{
    std::optional<HelperPermissionResult> answer;
    std::exception_ptr error;
    try {
        answer = co_await m_permission.ensureHelperPermission(true);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const StateError &) {
            throw;
        } catch (...) {
            throw StateError(u"Не удалось проверить права Linux: "_s + textFormOf(error));
        }
    }
    if (!answer->ok)
        throw StateError(answer->message + u"\n\nНедостаточно прав для создания TUN интерфейса."_s);
}

QCoro::Task<> LinuxVpnService::startHelper(Json &config)
{
    const SessionStartServices &steps = m_options.steps;
    const LinuxHelperLocations &locations = m_options.locations;
    logLine(u"🐧 Starting Linux VPN with helper..."_s);
    co_await requireTunPermission();
    co_await cleanupStaleState();
    if (const auto name = steps.adaptConfigForTun(config))
        m_interfaceName = *name;
    logLine(u"📝 Config prepared for TUN"_s);
    co_await stopHelperProcess();

    const QString dataDirectory = locations.applicationSupportDirectory();
    locations.installGeoData(dataDirectory);
    const QString helperPath = locations.resolveHelperPath();
    const QString libraryPath = locations.resolveXrayLibraryPath();
    // Recorded at once, so that every later failure deletes the file.
    m_tempConfigPath =
        TempConfigFile::write(LinuxHelperLocations::temporaryDirectory(), compactJson(config).toUtf8(), *m_options.clock);
    const QString configPath = *m_tempConfigPath;
    const QStringList bypassPrefixes = co_await steps.buildBypassPrefixes();
    const QString policy = co_await steps.appRoutingPolicyJson();
    const bool killSwitch = co_await steps.readKillSwitch();

    QStringList arguments = {
        u"--lib"_s,        libraryPath,   u"--config"_s,
        configPath,                     u"--dat-dir"_s, dataDirectory,
        u"--bypass-prefixes"_s, bypassPrefixes.join(QLatin1Char(',')),
        u"--app-routing-policy"_s, policy,
    };
    if (killSwitch)
        arguments.append(u"--kill-switch"_s);

    auto *process = new LinuxHelperProcess();
    QPointer<LinuxHelperProcess> guard(process);
    auto ready = SharedResult<>::create();
    m_helperProcess = process;
    m_stderrBuffer.clear();
    QObject::connect(process, &LinuxHelperProcess::standardOutputLine, this,
                     [this, ready](const QString &line) { onHelperStdout(line, ready); });
    QObject::connect(process, &LinuxHelperProcess::standardErrorLine, this,
                     [this](const QString &line) { onHelperStderr(line); });
    QObject::connect(process, &LinuxHelperProcess::exited, this,
                     [this, process, ready](int exitCode) { onHelperExited(process, exitCode, ready); });

    std::exception_ptr error;
    try {
        co_await process->start(helperPath, arguments);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (m_helperProcess == process)
            m_helperProcess = nullptr;
        if (guard)
            guard->deleteWhenFinished();
        std::rethrow_exception(error);
    }

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, this, [ready, limit = m_options.timings.readyTimeout]() {
        ready->fail(std::make_exception_ptr(TimeoutException(
            u"Future not completed after %1 ms"_s.arg(qint64(limit.count())))));
    });
    limit.start(m_options.timings.readyTimeout);
    try {
        co_await awaitDone(ready);
    } catch (...) {
        error = std::current_exception();
    }
    limit.stop();
    if (error) {
        co_await stopHelperProcess();
        static const QRegularExpression statePrefix(u"^(Bad state|StateError):\\s*"_s);
        QString text = textFormOf(error).remove(statePrefix).trimmed();
        if (text.isEmpty() || text.contains(QLatin1String("TimeoutException"))) {
            const QString standardError = m_stderrBuffer.trimmed();
            text = !standardError.isEmpty() ? standardError
                                            : u"Не удалось запустить Linux VPN helper: "_s + textFormOf(error);
        }
        throw StateError(text);
    }

    m_running = true;
    co_await logRouteDiagnostics();
    // Never report a session whose helper is already gone.
    if (!guard || m_helperProcess != guard || !guard->isRunning()) {
        const int code = guard && guard->exitCode() ? *guard->exitCode() : -1;
        m_running = false;
        throw StateError(u"Linux helper exited with code "_s + QString::number(code) + u"."_s);
    }
    if (m_options.postConnectChecks)
        spawnLogged(verifyConnectivity(), u"Linux post-connect verification"_s);
    publishStatus(true);
    logLine(u"✅ Linux VPN started via helper"_s);
}

void LinuxVpnService::onHelperStdout(const QString &line, const std::shared_ptr<SharedResult<>> &ready)
{
    logLine(u"🐧 helper: "_s + line);
    if (ready->isCompleted())
        return;
    if (line.startsWith(QLatin1String("READY")))
        ready->complete();
    else if (line.startsWith(QLatin1String("ERROR:")))
        ready->fail(std::make_exception_ptr(StateError(line.mid(6).trimmed())));
}

void LinuxVpnService::onHelperStderr(const QString &line)
{
    m_stderrBuffer += line + QLatin1Char('\n');
    logLine(u"🐧 helper err: "_s + line);
}

void LinuxVpnService::onHelperExited(LinuxHelperProcess *process, int exitCode, const std::shared_ptr<SharedResult<>> &ready)
{
    // A start that already failed (ERROR line, time-out) is stopping this
    // process itself; its exit is not news, whenever the exit is seen.
    if (process == m_helperProcess && !ready->hasFailed()) {
        m_running = false;
        publishStatus(false);
    }
    ready->fail(std::make_exception_ptr(
        StateError(u"Linux helper exited with code "_s + QString::number(exitCode) + u"."_s)));
}

QCoro::Task<> LinuxVpnService::stopHelperProcess()
{
    QPointer<LinuxHelperProcess> process = m_helperProcess;
    m_helperProcess = nullptr;
    if (process) {
        QObject::disconnect(process, nullptr, this, nullptr);
        co_await process->terminate(m_options.timings.stopGrace);
        if (process)
            process->deleteWhenFinished();
    }
    if (m_tempConfigPath) {
        QFile::remove(*m_tempConfigPath);
        m_tempConfigPath.reset();
    }
}

QCoro::Task<> LinuxVpnService::cleanupStaleState()
{
    try {
        co_await stopHelperProcess();
    } catch (...) {
    }
    std::exception_ptr error;
    try {
        const LinuxHelperCommand command = LinuxHelperCommands::cleanup(m_options.locations.resolveHelperPath());
        const ProcessResult result = co_await ProcessRunner::run(command.helperPath, command.arguments);
        if (result.exitCode == 0) {
            logLine(u"✅ Stale Tavin Linux routes and TUN interfaces cleaned up"_s);
        } else {
            const QString standardError = result.standardError.trimmed();
            logLine(u"⚠️ Linux cleanup helper failed: "_s
                    + (standardError.isEmpty() ? result.standardOutput.trimmed() : standardError));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(u"⚠️ Could not clean stale Tavin Linux network state: "_s + textFormOf(error));
}

QCoro::Task<> LinuxVpnService::logRouteDiagnostics()
{
    const std::vector<std::pair<const char *, QStringList>> commands = {
        {"   tun links: ", {u"-o"_s, u"link"_s, u"show"_s, u"type"_s, u"tun"_s}},
        {"   ip rule: ", {u"rule"_s, u"show"_s}},
        {"   ip route: ", {u"route"_s, u"show"_s}},
        {"   ip -6 route: ", {u"-6"_s, u"route"_s, u"show"_s}},
    };
    std::exception_ptr error;
    try {
        QStringList lines;
        for (const auto &[label, arguments] : commands) {
            const ProcessResult result = co_await ProcessRunner::run(u"ip"_s, arguments);
            lines.append(QString::fromUtf8(label) + result.standardOutput.trimmed());
        }
        logLine(u"📍 Linux route diagnostics:"_s);
        for (const QString &line : lines)
            logLine(line);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(u"⚠️ Failed to read Linux route diagnostics: "_s + textFormOf(error));
}

QCoro::Task<> LinuxVpnService::verifyConnectivity()
{
    using namespace std::chrono_literals;
    const ConnectivityCheckTargets targets = m_options.connectivityTargets;
    logLine(u"🔎 Linux post-connect verification..."_s);
    std::exception_ptr error;

    try {
        const QStringList addresses = co_await withTimeout(lookupHost(targets.egressLookupHost), 5s);
        logLine(u"✅ DNS OK: "_s + targets.egressLookupHost + u" -> "_s
                + addresses.join(u", "_s));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(u"⚠️ DNS check failed: "_s + textFormOf(std::exchange(error, nullptr)));

    try {
        const QString body = co_await fetchText(u"https://"_s + targets.egressLookupHost + QLatin1Char('/'), 5s);
        logLine(u"✅ TCP OK: "_s + targets.egressLookupHost + u" -> "_s + body);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(u"⚠️ TCP check failed: "_s + textFormOf(std::exchange(error, nullptr)));

    const QStringList ping4{u"-c"_s, u"1"_s, u"-W"_s, u"2"_s, targets.ipv4Resolver};
    const QStringList ping6{u"-6"_s, u"-c"_s, u"1"_s, u"-W"_s, u"2"_s, targets.ipv6Resolver};
    co_await pingCheck(ping4, u"ICMP"_s,
                       u"✅ ICMP OK: ping "_s + targets.ipv4Resolver, true, u"⚠️ ICMP check failed: "_s);
    co_await pingCheck(ping6, u"ICMPv6"_s,
                       u"✅ ICMPv6 OK: ping -6 "_s + targets.ipv6Resolver, false, u"⚠️ ICMPv6 check skipped/failed: "_s);
}

} // namespace tavin
