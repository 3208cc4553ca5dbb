#pragma once

// The diagnostics report ("tavin-debug-report/v1"): the application's state,
// optionally a probe run, redacted as it is built; and the one flow that
// sends it to support with progress and cooperative cancellation.

#include "support/report/debug_report_errors.h"
#include "support/report/diagnostic_probe_service.h"

#include "backend/client_version_policy_service.h"
#include "core/clock.h"
#include "core/json_readers.h"

#include "usermanager.pb.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class BackendApi;
class SettingsStore;

// The live values a report reads, taken after the probes.
struct DebugReportLiveValues {
    QString authStatus = QStringLiteral("loading"); // the AuthGateStatus name
    QString identity;
    std::optional<QString> subscriptionId;
    std::optional<qint64> subscriptionExpiresAtUnix;
    std::optional<QString> networkError;
    std::optional<bool> autoRenew;
    bool paymentAccountLoaded = false;
    QString paymentFlowState = QStringLiteral("idle"); // the PaymentFlowState name
    std::optional<QString> paymentError;
    ClientVersionPolicySnapshot versionPolicy;
    bool vpnRunning = false;
    // The name of the location the VPN service connected with last.
    std::optional<QString> vpnLocationName;
};

// Read-only view of the session, payment, policy and VPN services; the frame
// wires it to the process's singletons.
class DebugReportSources {
public:
    virtual ~DebugReportSources() = default;
    virtual DebugReportLiveValues current() const = 0;
};

struct DebugReportServiceOptions {
    // Required.
    DebugReportSources *sources = nullptr;
    // Null: one of its own with the default options.
    std::shared_ptr<DiagnosticProbeService> probes;
    SettingsStore *settings = nullptr; // the process's store when null
    Clock *clock = &Clock::system();
    // Null: the process-wide BackendApi.
    BackendApi *backend = nullptr;
    // The operating system's locale name.
    std::function<QString()> systemLocale;
};

// sendReport's optional hooks.
struct SendReportHooks {
    std::function<bool()> isCancelled;
    std::function<void(double)> onProgress;
};

class DebugReportService {
public:
    explicit DebugReportService(DebugReportServiceOptions options);
    virtual ~DebugReportService() = default;

    // The application's one, over the sources the frame hands in; none
    // before installProcessWide.
    static DebugReportService *processWide();
    static void installProcessWide(std::shared_ptr<DebugReportService> service);

    // The redacted report; probes only with a manifest. Fails only with the
    // cancellation of a probe checkpoint.
    virtual QCoro::Task<Json>
    buildReport(std::optional<usermanager::GetDiagnosticProbeManifestResponse> manifest = std::nullopt,
                ThrowIfCancelled throwIfCancelled = {});

    // Manifest, report with probes, checked upload. Fails with
    // DebugReportCancelledException, DebugReportUploadException or the
    // backend client's errors.
    QCoro::Task<> sendReport(SendReportHooks hooks = {});

    static Json summarizeManifest(const std::optional<usermanager::GetDiagnosticProbeManifestResponse> &manifest);
    static Json summarizeVersionPolicy(const ClientVersionPolicySnapshot &snapshot, const QDateTime &now);
    // Null when absent or blank, else the text redacted.
    static Json redactedOrNull(const std::optional<QString> &text);

    DiagnosticProbeService &probes() { return *m_options.probes; }

private:
    BackendApi &backend() const;
    SettingsStore &settings() const;

    DebugReportServiceOptions m_options;
};

} // namespace tavin
