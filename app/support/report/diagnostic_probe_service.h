#pragma once

// The read-only network probes of a diagnostics report: the server to probe,
// then DNS, TCP, HTTP and egress probes inside the one route context the VPN
// state allows. Nothing here starts or stops the VPN or changes routes,
// firewall, proxy or system settings; no response body is kept.

#include "support/report/debug_report_errors.h"
#include "support/report/diagnostic_probe_records.h"

#include "connection/health/tcp_connect_result.h"
#include "core/clock.h"
#include "core/json_readers.h"
#include "core/logger.h"
#include "settings/diagnostic_server_candidate.h"

#include "usermanager.pb.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHostInfo>
#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace tavin {

class SettingsStore;

struct HttpProbeTarget {
    QString id;
    QString kind;
    QUrl url;
    std::chrono::milliseconds timeout{5000};
    bool requiresVpn = false;

    // None for a url that does not parse, is neither http nor https or has no
    // host; query and fragment are dropped.
    static std::optional<HttpProbeTarget> fromManifest(const usermanager::DiagnosticProbeTarget &target);
};

struct TcpProbeTarget {
    QString id;
    QString kind;
    QString host;
    int port = 0;
    QString protocol = QStringLiteral("tcp");
    std::chrono::milliseconds timeout{5000};
    bool requiresVpn = false;
};

struct DnsProbeTarget {
    QString id;
    QString kind;
    QString host;
};

struct HttpStatusResponse {
    int statusCode = 0;
};

struct EgressIdentityResult {
    bool reachable = false;
    QString identityClass;
    QString comparisonClass = QStringLiteral("unknown");
    QString httpStatusClass;

    Json toDetails() const;
};

// The failures the network operations throw; errorClass tells them apart by type.
class ProbeSocketError : public TypedException {
public:
    explicit ProbeSocketError(QString message) : TypedException(QStringLiteral("SocketException"), std::move(message))
    {
    }
};
class ProbeTlsHandshakeError : public TypedException {
public:
    explicit ProbeTlsHandshakeError(QString message)
        : TypedException(QStringLiteral("HandshakeException"), std::move(message))
    {
    }
};
class ProbeHttpError : public TypedException {
public:
    explicit ProbeHttpError(QString message) : TypedException(QStringLiteral("HttpException"), std::move(message)) {}
};

// "4xx" for 404; "unknown" below 100.
QString httpStatusClassOf(int code);

// Every limit of a run.
struct DiagnosticProbeTimings {
    std::chrono::milliseconds dnsLimit{5000};
    std::chrono::milliseconds egressLimit{5000};
    // A TCP or HTTP target without a time-out of its own, and the selected server's.
    std::chrono::milliseconds defaultTargetTimeout{5000};
    // measureTcpConnect's own connect limit, inside the target's time-out.
    std::chrono::milliseconds tcpConnectLimit{5000};
    int maxTargetsPerKind = 6;
};

// The outside operations; every member has a real default (defaultOperations).
struct DiagnosticProbeOperations {
    std::function<QCoro::Task<QList<Json>>()> loadServers;
    std::function<QCoro::Task<std::optional<DiagnosticServerCandidate>>()> readLastSuccessfulServer;
    std::function<QCoro::Task<HttpStatusResponse>(QUrl, std::chrono::milliseconds)> sendHeadRequest;
    std::function<QCoro::Task<TcpConnectResult>(QString, int, std::chrono::milliseconds)> measureTcpConnect;
    std::function<QCoro::Task<QHostInfo>(QString)> lookupHost;
    std::function<QCoro::Task<EgressIdentityResult>(QString, std::chrono::milliseconds)> lookupEgressIdentity;
    std::function<bool()> vpnRunning;
};

struct DiagnosticProbeOptions {
    DiagnosticProbeOperations operations = defaultOperations();
    SettingsStore *settings = nullptr; // the process's store when null
    Clock *clock = &Clock::system();
    DiagnosticProbeTimings timings;
    QString backendHost = defaultBackendHost();
    QString egressHost = defaultEgressHost();

    static DiagnosticProbeOperations defaultOperations();
    static QString defaultBackendHost();
    static QString defaultEgressHost();
};

class DiagnosticProbeService {
public:
    explicit DiagnosticProbeService(DiagnosticProbeOptions options = {});

    // `manifest` is a successful response; throwIfCancelled runs at every
    // checkpoint and its DebugReportCancelledException passes out.
    QCoro::Task<DiagnosticProbeMatrix> runProbeMatrix(usermanager::GetDiagnosticProbeManifestResponse manifest,
                                                      ThrowIfCancelled throwIfCancelled = {});

    // Never fails.
    QCoro::Task<DiagnosticServerListResult> loadServerCandidates();
    // Fails only with the cancellation.
    QCoro::Task<DiagnosticServerSelection> selectServer(ThrowIfCancelled throwIfCancelled = {});
    QCoro::Task<DiagnosticSettingsSnapshot> readSettingsSnapshot(ThrowIfCancelled throwIfCancelled = {});

    // Presence flags, counts and key names only; never host, url or metadata values.
    static Json summarizeTarget(const usermanager::DiagnosticProbeTarget &target);
    // "network_unreachable", "tls_handshake_failed", "timeout" by the exact
    // type, else describeErrorType.
    static QString errorClass(std::exception_ptr error);
    static QString describeErrorType(std::exception_ptr error);
    static Json helperCapabilities(const DiagnosticSettingsSnapshot &snapshot);
    static DiagnosticProbeResult configuredBypassBehavior(const DiagnosticSettingsSnapshot &snapshot);
    static DiagnosticProbeResult
    grpcReachabilityEvidence(const usermanager::GetDiagnosticProbeManifestResponse &manifest, int maxTargets = 6);

    const DiagnosticProbeOptions &options() const { return m_options; }

private:
    struct Run;
    QCoro::Task<DiagnosticContextResult> runContext(DiagnosticRouteContext context, const Run &run);
    QCoro::Task<QList<DiagnosticProbeResult>> probeDns(const Run &run);
    QCoro::Task<DiagnosticProbeResult> resolveDnsTarget(const DnsProbeTarget &target);
    QCoro::Task<QList<DiagnosticProbeResult>> probeTcp(DiagnosticRouteContext context, const Run &run);
    QCoro::Task<DiagnosticProbeResult> checkTcpTarget(const TcpProbeTarget &target);
    QCoro::Task<QList<DiagnosticProbeResult>> probeHttp(DiagnosticRouteContext context, const Run &run);
    QCoro::Task<DiagnosticProbeResult> checkHttpTarget(const HttpProbeTarget &target);
    QCoro::Task<DiagnosticProbeResult> probeEgressIdentity(const Run &run);
    SettingsStore &settings() const;

    DiagnosticProbeOptions m_options;
    TaggedLogger m_log{QStringLiteral("DiagnosticProbeService")};
};

// The defaults, usable on their own: a HEAD on a manager of its own, redirects
// not followed, never ignoring a TLS error; any status is a response.
QCoro::Task<HttpStatusResponse> sendHttpHeadRequest(QUrl url, std::chrono::milliseconds timeout);
// A GET to https://<host>/ whose body is drained unread.
QCoro::Task<EgressIdentityResult> lookupEgressIdentityAt(QString host, std::chrono::milliseconds timeout);

} // namespace tavin
