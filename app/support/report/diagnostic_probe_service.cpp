/*
 * Runs the network diagnostics behind a support report and gathers them in one matrix. A run picks
 * a server, snapshots the settings, reads the VPN state once and then probes the one route context
 * that matches that state; the other contexts get a fixed explanatory result, since routing is
 * never changed. Network and store access goes through replaceable operations, with the defaults
 * defined here. Probe failures become failed results that carry an error class instead of the
 * error's text. Cancellation is different: the callback throws between steps, outside the handlers
 * that turn errors into results, and so ends the whole run.
 */
#include "support/report/diagnostic_probe_service.h"

#include "support/report/diagnostic_server_map.h"
#include "support/support_build_settings.h"

#include "backend/backend_build_settings.h"
#include "connection/catalog/server_service.h"
#include "connection/health/measure_tcp_connect.h"
#include "connection/net/host_lookup.h"
#include "connection/service/linux_vpn_service.h"
#include "connection/split_tunnel/app_bypass.h"
#include "core/async.h"
#include "settings/settings_store.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

#include <algorithm>
#include <typeinfo>

namespace tavin {

namespace {

constexpr char kDns[] = "dns_resolution";
constexpr char kTcp[] = "tcp_tls_reachability";
constexpr char kHttp[] = "http_status";
constexpr char kEgress[] = "public_egress_identity_class";
constexpr char kBypass[] = "configured_bypass_behavior";
constexpr char kGrpc[] = "backend_grpc_reachability";
const QString kRequiresVpn = QStringLiteral("Target requires VPN context; direct baseline was skipped.");

QString q(const std::string &text) { return QString::fromStdString(text); }

// An empty callback means the run cannot be cancelled. Otherwise the callback cancels by throwing,
// and the exception leaves through the awaiting coroutines.
void check(const ThrowIfCancelled &throwIfCancelled)
{
    if (throwIfCancelled)
        throwIfCancelled();
}

// Each target in order: skipped in the direct baseline when it needs the VPN,
// else probed by `probeOne` between two cancellation checks.
template <typename Target, typename ProbeOne>
QCoro::Task<QList<DiagnosticProbeResult>> probeEach(QList<Target> targets, DiagnosticRouteContext context,
                                                    const char *probe, ThrowIfCancelled throwIfCancelled,
                                                    ProbeOne probeOne)
{
    // The targets and the callable are taken by value, so they live in the coroutine frame and the
    // references used in the loop stay valid across each suspension.
    QList<DiagnosticProbeResult> results;
    for (const Target &target : targets) {
        // A skipped target still yields a result, so the report shows that it was known but not
        // tried.
        if (context == DiagnosticRouteContext::directBaseline && target.requiresVpn) {
            results << DiagnosticProbeResult::skipped(probe, kRequiresVpn, target.id, target.kind);
            continue;
        }
        check(throwIfCancelled);
        results << co_await probeOne(target);
        check(throwIfCancelled);
    }
    co_return results;
}

std::chrono::milliseconds timeoutOf(const usermanager::DiagnosticProbeTarget &target,
                                    std::chrono::milliseconds fallback)
{
    // A time-out below 1 counts as not set: 0 gives the fallback, 250 gives 250 ms.
    return target.timeout_ms() >= 1 ? std::chrono::milliseconds(target.timeout_ms()) : fallback;
}

// The capable targets that carry what `wanted` asks, the first `limit` of them.
template <typename Wanted>
QList<const usermanager::DiagnosticProbeTarget *> pick(const usermanager::GetDiagnosticProbeManifestResponse &manifest,
                                                       Wanted wanted, int limit)
{
    // The pointers lead into the manifest, so they may be used only while that manifest is alive
    // and unchanged.
    QList<const usermanager::DiagnosticProbeTarget *> out;
    for (const auto &target : manifest.targets()) {
        // Only accepted targets use up the limit. With a limit of 2 and the targets incapable, A,
        // B, C, the result is A and B.
        if (out.size() >= limit)
            break;
        if (target.diagnostic_capable() && wanted(target))
            out << &target;
    }
    return out;
}

// Either field is enough, in any letter case and anywhere in the text, so a protocol of "gRPC-web"
// counts too.
bool isGrpcTarget(const usermanager::DiagnosticProbeTarget &target)
{
    return q(target.kind()).toLower().contains(QLatin1String("grpc"))
        || q(target.protocol()).toLower().contains(QLatin1String("grpc"));
}
// A host of nothing but blanks counts as missing.
bool hasHost(const usermanager::DiagnosticProbeTarget &t) { return !q(t.host()).trimmed().isEmpty(); }
bool hasUrl(const usermanager::DiagnosticProbeTarget &t) { return !q(t.url()).trimmed().isEmpty(); }

} // namespace

std::optional<HttpProbeTarget> HttpProbeTarget::fromManifest(const usermanager::DiagnosticProbeTarget &target)
{
    QUrl url(q(target.url()).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A target that is not a well-formed http or https URL with a host gives no value, and the
    // caller drops it.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    url.setQuery(QString());
    url.setFragment(QString());
    // The 5000 ms fallback serves direct callers; probeHttp replaces it with the configured
    // default when the manifest sets no time-out.
    return HttpProbeTarget{q(target.id()), q(target.kind()), url, timeoutOf(target, std::chrono::milliseconds(5000)),
                           target.requires_vpn()};
}

// The reachable flag is not written, because the probe's status already expresses it.
Json EgressIdentityResult::toDetails() const
{
    Json out = Json::object();
    out["identityClass"] = toStd(identityClass);
    out["comparisonClass"] = toStd(comparisonClass);
    out["httpStatusClass"] = toStd(httpStatusClass);
    return out;
}

QString httpStatusClassOf(int code)
{
    // Codes below 100 are no HTTP status. For the rest the integer division keeps the first digit:
    // 204 gives "2xx" and 503 gives "5xx".
    if (code < 100)
        return QStringLiteral("unknown");
    return QString::number(code / 100) + QStringLiteral("xx");
}

// ---- The default operations ----

namespace {

// Deletes the manager (and with it the reply) however the request ends.
struct ManagerCloser {
    QNetworkAccessManager *manager;
    QNetworkReply *reply;
    ~ManagerCloser()
    {
        // Disconnecting comes first because abort() emits finished at once, and no handler should
        // run for a request that is being torn down.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!reply->isFinished())
            reply->abort();
        // The destructor can run inside a signal of the reply, as when finished resumes the
        // coroutine, so deletion has to wait for the event loop.
        manager->deleteLater();
    }
};

// Qt reports 4xx and 5xx as reply errors too: any status is a response.
QCoro::Task<int> statusOfRequest(QUrl url, QByteArray verb, std::chrono::milliseconds timeout)
{
    // A manager for each request means no connection is reused from an earlier probe, so the
    // result reflects a fresh connection.
    auto *manager = new QNetworkAccessManager;
    // Redirects are not followed: a 301 is returned as 301, and no host other than the requested
    // one is contacted.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This limit concerns a stalled transfer, not the total time. Callers that need a bound on the
    // whole request wrap it in withTimeout as well.
    request.setTransferTimeout(int(timeout.count()));
    QNetworkReply *reply = manager->sendCustomRequest(request, verb);
    // From here on the closer cleans up on every way out, including the throws below and the
    // destruction of a suspended coroutine.
    ManagerCloser closer{manager, reply};
    // The body is never kept.
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply]() { reply->readAll(); });
    // The signal is awaited only while it is still to come; waiting for one that has already been
    // emitted would never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // The status is read before the error, so a 404 returns 404 although the reply also holds an
    // error. Without a status no HTTP response arrived, and the error decides what is thrown.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() > 0)
        co_return status.toInt();
    const QString text = reply->errorString();
    // The exception types matter to errorClass: a failed handshake becomes "tls_handshake_failed",
    // a time-out "timeout" and the socket group "network_unreachable". Moving a case to another
    // group changes the reason shown in the report.
    switch (reply->error()) {
    case QNetworkReply::SslHandshakeFailedError: throw ProbeTlsHandshakeError(text);
    // The transfer time-out aborts the reply, which Qt reports as cancelled.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError: throw TimeoutException(text);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError: throw ProbeSocketError(text);
    default: throw ProbeHttpError(text);
    }
}

} // namespace

QCoro::Task<HttpStatusResponse> sendHttpHeadRequest(QUrl url, std::chrono::milliseconds timeout)
{
    // HEAD asks for the status and headers alone, which is all the probe evaluates.
    co_return HttpStatusResponse{co_await statusOfRequest(std::move(url), "HEAD", timeout)};
}

QCoro::Task<EgressIdentityResult> lookupEgressIdentityAt(QString host, std::chrono::milliseconds timeout)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/"));
    const int status = co_await statusOfRequest(url, "GET", timeout);
    EgressIdentityResult result;
    // Any answer from 200 to 499 proves that the host was reached, so a 403 counts as reachable. A
    // 503 gives "unreachable" together with the status class "5xx". A request without any status
    // throws before this line.
    result.reachable = status >= 200 && status <= 499;
    result.identityClass = result.reachable ? QStringLiteral("http_status") : QStringLiteral("unreachable");
    result.httpStatusClass = httpStatusClassOf(status);
    co_return result;
}

// The lambdas look up the singletons when they are called, not when the operations are built, so
// creating the options does not touch those services. Replacing a member swaps the access it
// stands for without changing the probes.
DiagnosticProbeOperations DiagnosticProbeOptions::defaultOperations()
{
    DiagnosticProbeOperations ops;
    ops.loadServers = []() { return ServerService::instance().loadServers(); };
    ops.readLastSuccessfulServer = []() { return SettingsStore::instance().readLastSuccessfulDiagnosticServer(); };
    ops.sendHeadRequest = &sendHttpHeadRequest;
    ops.measureTcpConnect = [](QString host, int port, std::chrono::milliseconds limit) {
        return tavin::measureTcpConnect(std::move(host), port, limit);
    };
    ops.lookupHost = [](QString host) { return tavin::lookupHost(std::move(host)); };
    ops.lookupEgressIdentity = &lookupEgressIdentityAt;
    ops.vpnRunning = []() { return LinuxVpnService::instance().running(); };
    return ops;
}

QString DiagnosticProbeOptions::defaultBackendHost() { return QString::fromLatin1(build::backendHost); }
QString DiagnosticProbeOptions::defaultEgressHost() { return QString::fromLatin1(support_build::egressLookupHost); }

// ---- The service ----

struct DiagnosticProbeService::Run {
    // All members are references, so a Run must not outlive the frame of runProbeMatrix, which
    // owns the manifest, the matrix and the callback.
    const usermanager::GetDiagnosticProbeManifestResponse &manifest;
    const DiagnosticServerSelection &selection;
    const DiagnosticSettingsSnapshot &snapshot;
    const ThrowIfCancelled &check;
};

DiagnosticProbeService::DiagnosticProbeService(DiagnosticProbeOptions options) : m_options(std::move(options)) {}

SettingsStore &DiagnosticProbeService::settings() const
{
    // The fallback is resolved at each call, so the process's store is first needed when settings
    // are read.
    return m_options.settings ? *m_options.settings : SettingsStore::instance();
}

Json DiagnosticProbeService::summarizeTarget(const usermanager::DiagnosticProbeTarget &target)
{
    // The keys of a protobuf map come in no defined order, so they are sorted to keep the output
    // stable. The metadata values are left out.
    QStringList keys;
    for (const auto &entry : target.metadata())
        keys << q(entry.first);
    std::sort(keys.begin(), keys.end());
    Json metadataKeys = Json::array();
    for (const QString &key : keys)
        metadataKeys.push_back(toStd(key));
    Json out = Json::object();
    out["id"] = target.id();
    out["kind"] = target.kind();
    out["protocol"] = target.protocol();
    out["port"] = target.port();
    // Host and URL are reported only as present or not; their text does not enter the summary.
    out["hostPresent"] = !target.host().empty();
    out["urlPresent"] = !target.url().empty();
    out["timeoutMs"] = target.timeout_ms();
    out["requiresVpn"] = target.requires_vpn();
    out["diagnosticCapable"] = target.diagnostic_capable();
    out["metadataKeys"] = std::move(metadataKeys);
    return out;
}

// Gives a name for the error's type and never its message, which could carry hosts or other
// details into the report. Handlers are tried from the top, so a type derived from another one in
// the list has to stand above it, or its base would catch it first.
QString DiagnosticProbeService::describeErrorType(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TypedException &e) {
        return e.name();
    } catch (const TimeoutException &) {
        return QStringLiteral("TimeoutException");
    } catch (const GrpcStatusError &) {
        return QStringLiteral("GrpcError");
    } catch (const FormatException &) {
        return QStringLiteral("FormatException");
    } catch (const StateError &) {
        return QStringLiteral("StateError");
    } catch (const AppException &) {
        return QStringLiteral("AppException");
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

// Maps the common network failures to stable reason words and leaves the rest to
// describeErrorType. A TimeoutException is "timeout" here but "TimeoutException" there.
QString DiagnosticProbeService::errorClass(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // typeid compares the exact dynamic type, so a class derived from one of these three does
        // not match and is named by the fallback.
        const std::type_info &type = typeid(e);
        if (type == typeid(ProbeSocketError))
            return QStringLiteral("network_unreachable");
        if (type == typeid(ProbeTlsHandshakeError))
            return QStringLiteral("tls_handshake_failed");
        if (type == typeid(TimeoutException))
            return QStringLiteral("timeout");
    } catch (...) {
    }
    // The exception_ptr still holds the error after the first rethrow, so it can be thrown and
    // examined again. Errors that are not a std::exception arrive here through the empty handler.
    return describeErrorType(error);
}

// Apart from the kill switch, these are constants that describe the Linux implementation; no
// helper is queried.
Json DiagnosticProbeService::helperCapabilities(const DiagnosticSettingsSnapshot &snapshot)
{
    Json out = Json::object();
    out["platform"] = "linux";
    out["appBypassBackend"] = "linuxCgroupPolicyRouting";
    out["appBypassSupported"] = true;
    out["supportsBypassSelected"] = true;
    out["supportsVpnOnlySelected"] = true;
    out["requiresManagedDeployment"] = false;
    out["requiresPrivilegedHelper"] = true;
    out["killSwitchEnabled"] = snapshot.killSwitchEnabled;
    return out;
}

DiagnosticProbeResult DiagnosticProbeService::configuredBypassBehavior(const DiagnosticSettingsSnapshot &snapshot)
{
    Json details = Json::object();
    // The count comes from the de-duplicated list, so it agrees with the countries written in the
    // settings section.
    details["bypassCountriesCount"] = snapshot.sortedCountries().size();
    details["bypassDomainsCount"] = snapshot.bypassDomainsCount;
    details["bypassIpRulesCount"] = snapshot.bypassIpRulesCount;
    details["excludedAppsCount"] = snapshot.excludedAppsCount;
    details["appRoutingMode"] = toStd(snapshot.appRoutingMode);
    details["appRoutingPlatform"] = "linux";
    details["appRoutingModeSupported"] = snapshot.appRoutingModeSupported;
    details["killSwitchEnabled"] = snapshot.killSwitchEnabled;
    // With no rule configured there is no bypass to verify, and the probe passes. A single rule is
    // enough to skip it: no countries and 2 domains gives "skipped". The details are attached in
    // both cases, and the kill switch and routing mode have no say.
    if (snapshot.bypassCountries.isEmpty() && snapshot.bypassDomainsCount < 1 && snapshot.bypassIpRulesCount < 1
        && snapshot.excludedAppsCount < 1)
        return DiagnosticProbeResult::passed(kBypass, std::move(details));
    return DiagnosticProbeResult::skipped(kBypass,
                                          QStringLiteral("Read-only diagnostics cannot force country, domain, IP, or "
                                                         "app-specific traffic without mutating routing state."),
                                          std::nullopt, std::nullopt, std::move(details));
}

DiagnosticProbeResult
DiagnosticProbeService::grpcReachabilityEvidence(const usermanager::GetDiagnosticProbeManifestResponse &manifest,
                                                 int maxTargets)
{
    // All matches are collected without a limit so that targetCount is the true total; only the
    // summaries are capped. With 7 gRPC targets and a maximum of 3, the report says 7 and lists
    // three.
    const auto all = pick(manifest, isGrpcTarget, std::numeric_limits<int>::max());
    Json summaries = Json::array();
    for (int i = 0; i < all.size() && i < maxTargets; ++i)
        summaries.push_back(summarizeTarget(*all[i]));
    Json details = Json::object();
    details["evidence"] = "getDiagnosticProbeManifest_success";
    details["targetCount"] = all.size();
    details["targets"] = std::move(summaries);
    std::optional<QString> targetId;
    // The placeholder id is set only when the manifest names no gRPC target. The result passes
    // either way and makes no call of its own, because holding the manifest is the evidence.
    if (all.isEmpty())
        targetId = QStringLiteral("diagnostic-probe-manifest");
    return DiagnosticProbeResult::passed(kGrpc, std::move(details), targetId);
}

// Turns a failure to load into a result with loaded unset, so selectServer can go on with the
// stored server or with none.
QCoro::Task<DiagnosticServerListResult> DiagnosticProbeService::loadServerCandidates()
{
    DiagnosticServerListResult result;
    try {
        const QList<Json> servers = co_await m_options.operations.loadServers();
        for (const Json &server : servers) {
            // Entries that cannot be converted to a candidate are left out without failing the
            // list.
            if (auto candidate = diagnosticCandidateOfServerMap(server))
                result.candidates << *candidate;
        }
        // An empty list still counts as loaded; selectServer relies on this to tell "no capable
        // server" from "list not available".
        result.loaded = true;
        result.reason = QStringLiteral("Backend server list loaded.");
    } catch (...) {
        const QString type = describeErrorType(std::current_exception());
        m_log.logError(QStringLiteral("⚠️ Diagnostic backend server list load failed: ") + type
                           + QStringLiteral(" "),
                       std::current_exception());
        // The whole result is replaced, so candidates gathered before an error do not survive
        // beside loaded = false.
        result = {false,
                  {},
                  QStringLiteral("Backend server list could not be loaded safely (") + type + QStringLiteral(").")};
    }
    co_return result;
}

// Prefers the last server that worked over the backend's list, and records where the choice came
// from and why. Neither a failed store read nor a failed list load ends the run; cancellation
// does.
QCoro::Task<DiagnosticServerSelection> DiagnosticProbeService::selectServer(ThrowIfCancelled throwIfCancelled)
{
    check(throwIfCancelled);
    std::optional<DiagnosticServerCandidate> stored;
    // outcomeOf hands a failure back as a value. A successful read may itself hold nothing, so
    // stored can be empty on both paths.
    auto read = co_await outcomeOf(m_options.operations.readLastSuccessfulServer());
    if (read.value)
        stored = std::move(*read.value);
    else // The store removes a damaged record itself; any other failure reads as none here.
        m_log.logError(QStringLiteral("⚠️ Last successful diagnostic server could not be read: "), read.failure);
    check(throwIfCancelled);
    const DiagnosticServerListResult list = co_await loadServerCandidates();
    check(throwIfCancelled);

    DiagnosticServerSelection selection;
    selection.backendServerListReachable = list.loaded;
    if (!stored) {
        // The list's order is taken as the backend's recommendation, so the first capable entry
        // wins.
        const auto capable = std::find_if(list.candidates.begin(), list.candidates.end(),
                                          [](const auto &c) { return c.diagnosticCapable; });
        if (capable != list.candidates.end()) {
            selection.candidate = *capable;
            selection.source = QStringLiteral("backend_recommended");
            selection.reason = QStringLiteral("No last successful server was stored; selected the first "
                                              "backend-recommended diagnostic-capable server.");
        } else {
            selection.source = QStringLiteral("none");
            // An unavailable list passes on its own reason, which names the error type; a loaded
            // one is reported as having no capable server.
            selection.reason = list.loaded
                ? QStringLiteral("Backend server list did not contain a diagnostic-capable server.")
                : list.reason;
        }
        co_return selection;
    }
    selection.source = QStringLiteral("last_successful");
    // Ids are trimmed on both sides, so stray blanks do not hide a match.
    const QString id = stored->id.trimmed();
    const auto match = std::find_if(list.candidates.begin(), list.candidates.end(),
                                    [&id](const auto &c) { return c.id.trimmed() == id; });
    if (match != list.candidates.end()) {
        // Descriptive fields keep the stored value and take the list's only to fill a gap: a
        // stored region "A" stays "A" when the list says "B". Host, port and capability come from
        // the list, because the stored endpoint may be outdated.
        auto orStored = [](const std::optional<QString> &own, const std::optional<QString> &catalogue) {
            return own ? own : catalogue;
        };
        selection.candidate = stored->copyWith(
            orStored(stored->code, match->code), orStored(stored->region, match->region),
            orStored(stored->country, match->country), orStored(stored->displayLabel, match->displayLabel), match->host,
            match->port, match->diagnosticCapable);
        selection.reason = QStringLiteral("Last successful server metadata matched the current backend server list.");
    } else {
        // This branch also covers a list that failed to load. The stored record is then used as it
        // is.
        selection.candidate = stored;
        selection.reason = QStringLiteral(
            "Last successful server metadata was present; current backend endpoint details were unavailable.");
    }
    co_return selection;
}

// Reads the settings one after another with a cancellation check before each, so a cancelled run
// stops at the next read. Nothing is caught here, so an exception from a read ends the run.
QCoro::Task<DiagnosticSettingsSnapshot> DiagnosticProbeService::readSettingsSnapshot(ThrowIfCancelled throwIfCancelled)
{
    SettingsStore &store = settings();
    DiagnosticSettingsSnapshot snapshot;
    check(throwIfCancelled);
    snapshot.bypassCountries = co_await store.readBypassCountries();
    check(throwIfCancelled);
    // Only the size is kept; the entries themselves are discarded at once.
    snapshot.bypassDomainsCount = int((co_await store.readBypassDomains()).size());
    check(throwIfCancelled);
    snapshot.bypassIpRulesCount = int((co_await store.readBypassIpRules()).size());
    check(throwIfCancelled);
    snapshot.excludedAppsCount = int((co_await store.readExcludedApps()).size());
    check(throwIfCancelled);
    snapshot.appRoutingMode = co_await store.readAppBypassMode();
    // Support is derived from the mode just read, so this has to follow the assignment above.
    snapshot.appRoutingModeSupported =
        AppBypassCapability::supportsMode(appBypassModeFromName(snapshot.appRoutingMode));
    check(throwIfCancelled);
    snapshot.killSwitchEnabled = co_await store.readKillSwitch();
    co_return snapshot;
}

// Takes the manifest by value, which keeps it in the coroutine frame for the whole run; the target
// pointers and the Run reference depend on that.
QCoro::Task<DiagnosticProbeMatrix>
DiagnosticProbeService::runProbeMatrix(usermanager::GetDiagnosticProbeManifestResponse manifest,
                                       ThrowIfCancelled throwIfCancelled)
{
    check(throwIfCancelled);
    DiagnosticProbeMatrix matrix;
    matrix.selection = co_await selectServer(throwIfCancelled);
    check(throwIfCancelled);
    matrix.settings = co_await readSettingsSnapshot(throwIfCancelled);
    check(throwIfCancelled);
    // The VPN state is read once and used for both decisions below. Reading it again could let a
    // change during the run probe both contexts or neither.
    const bool vpnRunning = m_options.operations.vpnRunning();
    // The references bind to members of the matrix, so the selection and settings have to be
    // complete by now and the matrix must stay in place until the probes are done.
    const Run run{manifest, matrix.selection, matrix.settings, throwIfCancelled};

    if (vpnRunning) {
        // The context is still listed with a skipped result, so the report has the same three
        // contexts in the same order whatever the VPN state.
        matrix.contexts << DiagnosticContextResult{
            DiagnosticRouteContext::directBaseline,
            {DiagnosticProbeResult::skipped(kContextCapabilityProbe,
                                            QStringLiteral("Active VPN is running; diagnostics cannot force a direct "
                                                           "path without mutating routes or proxy settings."))}};
    } else {
        matrix.contexts << co_await runContext(DiagnosticRouteContext::directBaseline, run);
    }
    check(throwIfCancelled);
    if (vpnRunning) {
        matrix.contexts << co_await runContext(DiagnosticRouteContext::activeVpn, run);
    } else {
        matrix.contexts << DiagnosticContextResult{
            DiagnosticRouteContext::activeVpn,
            {DiagnosticProbeResult::skipped(
                kContextCapabilityProbe,
                QStringLiteral("VPN is not active; diagnostics do not start VPN or change routing state."))}};
    }
    check(throwIfCancelled);
    matrix.contexts << DiagnosticContextResult{DiagnosticRouteContext::noRoutingDiagnostic,
                                               {DiagnosticProbeResult::noRouting()}};
    // The time is taken after the probes, so it marks the end of the run.
    matrix.createdAt = m_options.clock->now().toUTC();
    matrix.helperCapabilities = helperCapabilities(matrix.settings);
    co_return matrix;
}

// Runs the probes in sequence, which keeps them from distorting each other's timings and fixes
// their order in the report. DNS and egress take no context, as they run the same way in both; TCP
// and HTTP need it to skip targets that require the VPN.
QCoro::Task<DiagnosticContextResult> DiagnosticProbeService::runContext(DiagnosticRouteContext context, const Run &run)
{
    DiagnosticContextResult result{context, {}};
    result.probes << grpcReachabilityEvidence(run.manifest, m_options.timings.maxTargetsPerKind);
    result.probes << co_await probeDns(run);
    result.probes << co_await probeTcp(context, run);
    result.probes << co_await probeHttp(context, run);
    result.probes << co_await probeEgressIdentity(run);
    result.probes << configuredBypassBehavior(run.snapshot);
    co_return result;
}

QCoro::Task<QList<DiagnosticProbeResult>> DiagnosticProbeService::probeDns(const Run &run)
{
    // The backend host comes first and is always present, so this probe has at least one result
    // even with an empty manifest and no server.
    QList<DnsProbeTarget> targets{
        {QStringLiteral("backend-default-host"), QStringLiteral("backend_dns"), m_options.backendHost}};
    if (run.selection.candidate && run.selection.candidate->host)
        targets << DnsProbeTarget{QStringLiteral("selected-server-endpoint"), QStringLiteral("server_endpoint_dns"),
                                  *run.selection.candidate->host};
    for (const auto *target : pick(run.manifest, hasHost, m_options.timings.maxTargetsPerKind))
        targets << DnsProbeTarget{q(target->id()), q(target->kind()), q(target->host())};

    QList<DiagnosticProbeResult> results;
    QSet<QString> seen;
    for (const DnsProbeTarget &target : targets) {
        // The key joins id and host in lower case. The same host under two ids is looked up twice,
        // since each id gets its own result; an exact repeat is dropped.
        const QString key = (target.id + ":" + target.host).toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The checks stand outside resolveDnsTarget, whose catch-all would otherwise report a
        // cancellation as a failed lookup.
        check(run.check);
        results << co_await resolveDnsTarget(target);
        check(run.check);
    }
    co_return results;
}

QCoro::Task<DiagnosticProbeResult> DiagnosticProbeService::resolveDnsTarget(const DnsProbeTarget &target)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        const QHostInfo info = co_await withTimeout(m_options.operations.lookupHost(target.host),
                                                    m_options.timings.dnsLimit, QStringLiteral("DNS lookup timed out"));
        // A lookup that succeeds without addresses is treated as a failure. Throwing here leads to
        // the handler below, which reports both cases as "network_unreachable".
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw ProbeSocketError(QStringLiteral("Failed host lookup: ") + info.errorString());
        // The set reduces the addresses to their families: two IPv4 and one IPv6 address give a
        // count of 3 and the list "ipv4", "ipv6". The addresses themselves are not reported.
        QSet<QString> families;
        for (const QHostAddress &address : info.addresses())
            families.insert(address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("ipv6")
                                                                                : QStringLiteral("ipv4"));
        QStringList sorted = families.values();
        std::sort(sorted.begin(), sorted.end());
        Json familyList = Json::array();
        for (const QString &family : sorted)
            familyList.push_back(toStd(family));
        Json details = Json::object();
        details["addressesReturned"] = info.addresses().size();
        details["addressFamilies"] = std::move(familyList);
        co_return DiagnosticProbeResult::passed(kDns, std::move(details), target.id, target.kind, stopwatch.elapsed());
    } catch (...) {
        // The elapsed time is kept on failure too, which tells a quick refusal from a lookup that
        // ran into its limit.
        co_return DiagnosticProbeResult::failed(kDns, errorClass(std::current_exception()), target.id, target.kind,
                                                stopwatch.elapsed());
    }
}

QCoro::Task<QList<DiagnosticProbeResult>> DiagnosticProbeService::probeTcp(DiagnosticRouteContext context,
                                                                           const Run &run)
{
    const auto &timings = m_options.timings;
    QList<TcpProbeTarget> targets;
    auto hasTcp = [](const usermanager::DiagnosticProbeTarget &t) { return hasHost(t) && t.port() > 0; };
    for (const auto *target : pick(run.manifest, hasTcp, timings.maxTargetsPerKind)) {
        // The protocol is only a label for the details; the check is a TCP connect whatever it
        // says.
        const QString protocol = q(target->protocol()).isEmpty() ? QStringLiteral("tcp") : q(target->protocol());
        targets << TcpProbeTarget{
            q(target->id()),       q(target->kind()), q(target->host()),
            int(target->port()),   protocol,          timeoutOf(*target, timings.defaultTargetTimeout),
            target->requires_vpn()};
    }
    // hasEndpoint() has to hold before host and port are dereferenced. This target is added after
    // the manifest's and does not count towards their limit.
    if (run.selection.candidate && run.selection.candidate->hasEndpoint())
        targets << TcpProbeTarget{QStringLiteral("selected-server-endpoint"),
                                  QStringLiteral("selected_server_endpoint"),
                                  *run.selection.candidate->host,
                                  *run.selection.candidate->port,
                                  QStringLiteral("tcp"),
                                  timings.defaultTargetTimeout,
                                  false};
    // Without targets a skipped result is returned, so the report says why nothing was tested
    // instead of leaving the probe out.
    if (targets.isEmpty())
        co_return QList<DiagnosticProbeResult>{DiagnosticProbeResult::skipped(
            kTcp, QStringLiteral("No diagnostic-capable TCP target or selected server endpoint was available."))};

    // One probe per target id and endpoint.
    QList<TcpProbeTarget> unique;
    QSet<QString> seen;
    for (const TcpProbeTarget &target : targets) {
        // The port belongs to the key, so ports 443 and 8443 of one host are probed separately.
        // The first of two equal targets is kept, with its time-out and VPN flag.
        const QString key = (target.id + ":" + target.host + ":" + QString::number(target.port)).toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            unique << target;
        }
    }
    // The callable captures this, so the service has to stay alive until the probes have finished.
    co_return co_await probeEach(std::move(unique), context, kTcp, run.check,
                                 [this](const TcpProbeTarget &target) { return checkTcpTarget(target); });
}

QCoro::Task<DiagnosticProbeResult> DiagnosticProbeService::checkTcpTarget(const TcpProbeTarget &target)
{
    // Protocol and port are set before the attempt, so they are reported even when the connect
    // throws; the reachability class is then missing.
    Json details = Json::object();
    details["protocol"] = toStd(target.protocol);
    details["port"] = target.port;
    try {
        // The target's time-out bounds the whole connect, so a silent port reads "timeout".
        const TcpConnectResult result = co_await withTimeout(
            m_options.operations.measureTcpConnect(target.host, target.port, m_options.timings.tcpConnectLimit),
            target.timeout, QStringLiteral("TCP connect timed out"));
        details["reachabilityClass"] = result.reachable ? "reachable" : "unreachable";
        // The latency is the one the connect operation measured, so time spent around it is not
        // included.
        if (result.reachable)
            co_return DiagnosticProbeResult::passed(kTcp, std::move(details), target.id, target.kind, result.latencyMs);
        // An attempt that ends without an exception but also without a connection gets its own
        // reason, apart from the error classes used below.
        co_return DiagnosticProbeResult::failed(kTcp, QStringLiteral("tcp_unreachable"), target.id, target.kind,
                                                std::nullopt, std::move(details));
    } catch (...) {
        co_return DiagnosticProbeResult::failed(kTcp, errorClass(std::current_exception()), target.id, target.kind,
                                                std::nullopt, std::move(details));
    }
}

QCoro::Task<QList<DiagnosticProbeResult>> DiagnosticProbeService::probeHttp(DiagnosticRouteContext context,
                                                                            const Run &run)
{
    QList<HttpProbeTarget> targets;
    for (const auto *target : pick(run.manifest, hasUrl, m_options.timings.maxTargetsPerKind)) {
        // Targets whose URL cannot be used are dropped after the limit was applied, so they are
        // not replaced by later ones.
        if (auto converted = HttpProbeTarget::fromManifest(*target)) {
            if (target->timeout_ms() < 1)
                converted->timeout = m_options.timings.defaultTargetTimeout;
            targets << *converted;
        }
    }
    // When no usable target is left, the root of the backend host is requested, so there is
    // something to probe in any case. It needs no VPN and therefore also runs in the direct
    // baseline.
    if (targets.isEmpty()) {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(m_options.backendHost);
        url.setPath(QStringLiteral("/"));
        targets << HttpProbeTarget{QStringLiteral("backend-default-http"), QStringLiteral("backend_api"), url,
                                   m_options.timings.defaultTargetTimeout, false};
    }
    co_return co_await probeEach(std::move(targets), context, kHttp, run.check,
                                 [this](const HttpProbeTarget &target) { return checkHttpTarget(target); });
}

QCoro::Task<DiagnosticProbeResult> DiagnosticProbeService::checkHttpTarget(const HttpProbeTarget &target)
{
    Json details = Json::object();
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        // The same limit is passed twice: the operation uses it for its own request, and
        // withTimeout bounds the wait even if the operation does not keep to it.
        const HttpStatusResponse response =
            co_await withTimeout(m_options.operations.sendHeadRequest(target.url, target.timeout), target.timeout,
                                 QStringLiteral("HTTP request timed out"));
        const qint64 elapsed = stopwatch.elapsed();
        const int code = response.statusCode;
        details["statusCode"] = code;
        details["statusClass"] = toStd(httpStatusClassOf(code));
        details["scheme"] = toStd(target.url.scheme());
        // The probe asks whether a server answers, not whether the page exists: 404 passes, while
        // 503 fails with the reason "http_status_503".
        if (code >= 200 && code <= 499)
            co_return DiagnosticProbeResult::passed(kHttp, std::move(details), target.id, target.kind, elapsed);
        co_return DiagnosticProbeResult::failed(kHttp, QStringLiteral("http_status_") + QString::number(code),
                                                target.id, target.kind, elapsed, std::move(details));
    } catch (...) {
        // The details are rebuilt so that nothing from a partly handled response remains; the
        // scheme is known without one.
        details = Json::object();
        details["scheme"] = toStd(target.url.scheme());
        co_return DiagnosticProbeResult::failed(kHttp, errorClass(std::current_exception()), target.id, target.kind,
                                                stopwatch.elapsed(), std::move(details));
    }
}

QCoro::Task<DiagnosticProbeResult> DiagnosticProbeService::probeEgressIdentity(const Run &run)
{
    // Cancellation is checked before the stopwatch starts and again after the lookup, so a
    // cancelled run sends no request here.
    check(run.check);
    const auto limit = m_options.timings.egressLimit;
    QElapsedTimer stopwatch;
    stopwatch.start();
    // The failure is kept as a value, so the cancellation check below runs first and a cancelled
    // run ends instead of reporting a failed probe.
    const Outcome<EgressIdentityResult> lookup =
        co_await outcomeOf(withTimeout(m_options.operations.lookupEgressIdentity(m_options.egressHost, limit), limit,
                                       QStringLiteral("Egress lookup timed out")));
    const qint64 elapsed = stopwatch.elapsed();
    check(run.check);
    if (lookup.failure)
        co_return DiagnosticProbeResult::failed(kEgress, errorClass(lookup.failure), std::nullopt, std::nullopt,
                                                elapsed);
    // Without a failure the outcome holds a value, which is why it can be dereferenced without a
    // test.
    const std::optional<EgressIdentityResult> &identity = lookup.value;
    if (identity->reachable)
        co_return DiagnosticProbeResult::passed(kEgress, identity->toDetails(), std::nullopt, std::nullopt, elapsed);
    // The host answered, but not in a way that counts as reachable. The identity class serves as
    // the reason, and the details keep the status class: a 503 from the default lookup gives
    // "unreachable" with "5xx".
    co_return DiagnosticProbeResult::failed(kEgress, identity->identityClass, std::nullopt, std::nullopt, elapsed,
                                            identity->toDetails());
}

} // namespace tavin
