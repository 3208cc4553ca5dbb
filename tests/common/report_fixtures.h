#pragma once

// Pieces of the diagnostics report tests: live values that are all absent,
// probes that answer at once (the tests watch the flow, not the network), and
// a report that still holds an address after redaction.

#include "support/report/debug_report_service.h"

namespace tavin::test {

class EmptyReportSources : public DebugReportSources {
public:
    DebugReportLiveValues current() const override { return {}; }
};

inline DiagnosticProbeOptions quietProbes()
{
    DiagnosticProbeOptions options;
    auto &ops = options.operations;
    ops.loadServers = []() -> QCoro::Task<QList<Json>> { co_return QList<Json>{}; };
    ops.readLastSuccessfulServer = []() -> QCoro::Task<std::optional<DiagnosticServerCandidate>> {
        co_return std::nullopt;
    };
    ops.lookupHost = [](QString) -> QCoro::Task<QHostInfo> { co_return QHostInfo(); };
    ops.measureTcpConnect = [](QString, int, std::chrono::milliseconds) -> QCoro::Task<TcpConnectResult> {
        co_return TcpConnectResult::unreachable();
    };
    ops.sendHeadRequest = [](QUrl, std::chrono::milliseconds) -> QCoro::Task<HttpStatusResponse> { co_return {200}; };
    ops.lookupEgressIdentity = [](QString, std::chrono::milliseconds) -> QCoro::Task<EgressIdentityResult> {
        co_return EgressIdentityResult{true, "http_status", "unknown", "2xx"};
    };
    ops.vpnRunning = [] { return false; };
    return options;
}

// A report service's options over `sources` and `backend`, its probes quiet.
inline DebugReportServiceOptions quietReportOptions(DebugReportSources *sources, BackendApi *backend)
{
    DebugReportServiceOptions options;
    options.sources = sources;
    options.backend = backend;
    options.probes = std::make_shared<DiagnosticProbeService>(quietProbes());
    return options;
}

// A report service whose report carries a key that holds an address.
class KeyedReportService : public DebugReportService {
public:
    using DebugReportService::DebugReportService;
    QCoro::Task<Json> buildReport(std::optional<usermanager::GetDiagnosticProbeManifestResponse> manifest,
                                  ThrowIfCancelled check) override
    {
        Json report = co_await DebugReportService::buildReport(std::move(manifest), std::move(check));
        report["198.51.100.7"] = true;
        co_return report;
    }
};

} // namespace tavin::test
