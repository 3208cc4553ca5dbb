/*
 * Collects settings, live app state and optional probe results into one JSON report, redacts it
 * and uploads it. buildReport does the collecting and can be used alone; without a manifest it
 * skips the probes. sendReport fetches the manifest, hands it to buildReport, has the redactor
 * build the upload request and sends it, with a progress value and a cancel checkpoint between the
 * steps. Backend and settings come from the options or, when unset there, from the shared
 * instances.
 */
#include "support/report/debug_report_service.h"

#include "support/report/debug_report_redactor.h"

#include "backend/backend_api.h"
#include "connection/split_tunnel/app_bypass.h"
#include "core/app_exception.h"
#include "settings/settings_store.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace tavin {

namespace {

// A function-local static is created on first use, so the slot does not depend on the
// initialization order of other globals.
std::shared_ptr<DebugReportService> &processWideSlot()
{
    static std::shared_ptr<DebugReportService> slot;
    return slot;
}

Json sortedList(const QStringList &values)
{
    // The set drops duplicates but has no stable order, so the sort is what makes equal settings
    // give equal reports: "ru", "de", "ru" becomes ["de", "ru"].
    QStringList sorted = QSet<QString>(values.begin(), values.end()).values();
    std::sort(sorted.begin(), sorted.end());
    Json out = Json::array();
    for (const QString &value : sorted)
        out.push_back(toStd(value));
    return out;
}

} // namespace

DebugReportService::DebugReportService(DebugReportServiceOptions options) : m_options(std::move(options))
{
    if (!m_options.sources)
        throw StateError(QStringLiteral("DebugReportService needs its sources"));
    if (!m_options.probes)
        m_options.probes = std::make_shared<DiagnosticProbeService>();
    // Kept as a function and called for each report, so the locale is the one in force when the
    // report is built.
    if (!m_options.systemLocale)
        m_options.systemLocale = [] { return QLocale::system().name(); };
}

// Null until a service is installed. The slot keeps the ownership, so a caller must not delete the
// pointer or hold it past a replacement.
DebugReportService *DebugReportService::processWide() { return processWideSlot().get(); }

void DebugReportService::installProcessWide(std::shared_ptr<DebugReportService> service)
{
    processWideSlot() = std::move(service);
}

BackendApi &DebugReportService::backend() const
{
    return m_options.backend ? *m_options.backend : BackendApi::instance();
}

SettingsStore &DebugReportService::settings() const
{
    return m_options.settings ? *m_options.settings : SettingsStore::instance();
}

Json DebugReportService::redactedOrNull(const std::optional<QString> &text)
{
    // Absent and blank texts both become JSON null, so a reader of the report can tell "no error"
    // from an error text.
    if (!text || text->trimmed().isEmpty())
        return nullptr;
    return toStd(DebugReportRedactor::redactText(*text));
}

Json DebugReportService::summarizeManifest(
    const std::optional<usermanager::GetDiagnosticProbeManifestResponse> &manifest)
{
    // Null marks a report built without a manifest, unlike a manifest with no targets, which gives
    // "targetCount" 0 and an empty list.
    if (!manifest)
        return nullptr;
    Json targets = Json::array();
    for (const auto &target : manifest->targets())
        targets.push_back(DiagnosticProbeService::summarizeTarget(target));
    Json out = Json::object();
    out["schema"] = manifest->manifest_schema();
    out["targetCount"] = manifest->targets_size();
    out["reportMaxBytes"] = manifest->report_max_bytes();
    out["reportRetentionHours"] = manifest->report_retention_hours();
    out["recommendedServerStrategy"] = manifest->recommended_server_strategy();
    out["targets"] = std::move(targets);
    return out;
}

Json DebugReportService::summarizeVersionPolicy(const ClientVersionPolicySnapshot &snapshot, const QDateTime &now)
{
    const auto &response = snapshot.response();
    // Without a response the fields keep their types, with "" or 0 or false as the value; only the
    // reason code turns null.
    Json out = Json::object();
    out["mode"] = toStd(policyModeName(snapshot.mode()));
    out["decision"] = response ? usermanager::ClientVersionPolicyDecision_Name(response->decision()) : "";
    out["severity"] = response ? usermanager::ClientVersionPolicySeverity_Name(response->severity()) : "";
    out["reasonCode"] = response ? redactedOrNull(QString::fromStdString(response->reason_code())) : Json(nullptr);
    out["latestVersion"] = response ? response->latest_version() : "";
    out["latestBuildNumber"] = response ? response->latest_build_number() : 0;
    out["minSupportedVersion"] = response ? response->min_supported_version() : "";
    out["minSupportedBuildNumber"] = response ? response->min_supported_build_number() : 0;
    out["minSupportedProtocolVersion"] = response ? response->min_supported_protocol_version() : 0;
    out["featuresDisabledCount"] = response ? response->features_disabled_size() : 0;
    // Only the presence of the two links is reported, not their text; a blank link counts as
    // absent.
    out["hasUpdateUrl"] = response && !QString::fromStdString(response->update_url()).trimmed().isEmpty();
    out["hasSupportUrl"] = response && !QString::fromStdString(response->support_url()).trimmed().isEmpty();
    if (const auto &fetched = snapshot.fetchedAt()) {
        const qint64 seconds = fetched->toUTC().msecsTo(now.toUTC()) / 1000; // truncated towards zero
        // A fetch time 90.5 seconds back gives 90; one in the future, as after a clock change,
        // gives a negative age and is raised to 0. Null is kept for a policy with no fetch time.
        out["cacheAgeSeconds"] = std::clamp<qint64>(seconds, 0, qint64(1) << 31);
    } else {
        out["cacheAgeSeconds"] = nullptr;
    }
    return out;
}

QCoro::Task<Json>
DebugReportService::buildReport(std::optional<usermanager::GetDiagnosticProbeManifestResponse> manifest,
                                ThrowIfCancelled throwIfCancelled)
{
    SettingsStore &store = settings();
    const QStringList countries = co_await store.readBypassCountries();
    const QStringList domains = co_await store.readBypassDomains();
    const QStringList ipRules = co_await store.readBypassIpRules();
    const QStringList excludedApps = co_await store.readExcludedApps();
    const QString mode = co_await store.readAppBypassMode();

    // The cancel checkpoint is handed to the probe run only; the settings reads above do not look
    // at it.
    std::optional<DiagnosticProbeMatrix> matrix;
    if (manifest)
        matrix = co_await m_options.probes->runProbeMatrix(*manifest, throwIfCancelled);

    // Taken after the last co_await, so the live values describe one moment, after the probes have
    // ended. Moving this up would let them grow old while the probes run.
    const DebugReportLiveValues live = m_options.sources->current();
    // One time serves both "createdAt" and the age of the version policy, so the two agree.
    const QDateTime now = m_options.clock->now().toUTC();

    Json report = Json::object();
    report["schema"] = DebugReportRedactor::kSchema;
    report["createdAt"] = toStd(isoUtcText(now));
    report["app"] = Json{{"version", DebugReportRedactor::kAppVersion},
                         {"buildMode", "release"},
                         {"platform", "linux"},
                         {"locale", toStd(m_options.systemLocale())}};
    // Key names matter here: the redactor replaces the whole value, even a number, when the key
    // contains one of its sensitive words. A key such as "tokenCount" would come out as
    // "<redacted>".
    Json auth = Json::object();
    auth["status"] = toStd(live.authStatus);
    // Identity and subscription id are reduced to whether they are present.
    auth["identityPresent"] = !live.identity.isEmpty();
    auth["subscriptionIdPresent"] = live.subscriptionId && !live.subscriptionId->isEmpty();
    auth["subscriptionExpiresAtUnix"] =
        live.subscriptionExpiresAtUnix ? Json(*live.subscriptionExpiresAtUnix) : Json(nullptr);
    auth["networkError"] = redactedOrNull(live.networkError);
    report["auth"] = std::move(auth);
    Json payment = Json::object();
    payment["accountLoaded"] = live.paymentAccountLoaded;
    payment["flowState"] = toStd(live.paymentFlowState);
    payment["error"] = redactedOrNull(live.paymentError);
    report["payment"] = std::move(payment);
    report["clientVersionPolicy"] = summarizeVersionPolicy(live.versionPolicy, now);
    Json settingsPart = Json::object();
    // Null means the state is not known, which differs from false.
    settingsPart["autoRenew"] = live.autoRenew ? Json(*live.autoRenew) : Json(nullptr);
    // Countries are listed by value, while domains, IP rules and excluded apps are given as counts
    // only.
    settingsPart["bypassCountries"] = sortedList(countries);
    settingsPart["bypassDomainsCount"] = domains.size();
    settingsPart["bypassIpRulesCount"] = ipRules.size();
    settingsPart["appRoutingMode"] = toStd(mode);
    settingsPart["appRoutingPlatform"] = "linux";
    settingsPart["appRoutingModeSupported"] = AppBypassCapability::supportsMode(appBypassModeFromName(mode));
    settingsPart["excludedAppsCount"] = excludedApps.size();
    report["settings"] = std::move(settingsPart);
    Json xray = Json::object();
    xray["running"] = live.vpnRunning;
    xray["selectedServer"] = live.vpnLocationName ? Json(toStd(*live.vpnLocationName)) : Json(nullptr);
    xray["logsPersisted"] = false;
    xray["note"] = "Xray runtime logs are not stored by default; this report contains app state only.";
    report["xray"] = std::move(xray);
    report["logs"] = Json{{"persisted", false}, {"redacted", true}, {"entries", Json::array()}};
    report["probeManifest"] = summarizeManifest(manifest);
    report["probeMatrix"] = matrix ? matrix->toJson() : Json(nullptr);
    report["macOSNetwork"] = Json{{"supported", false}};
    // Redaction runs over the complete tree, so texts added above without redactedOrNull, such as
    // the location name, pass through the patterns too.
    co_return DebugReportRedactor::redactReport(report);
}

QCoro::Task<> DebugReportService::sendReport(SendReportHooks hooks)
{
    // The hooks are a by-value parameter and so live in the coroutine frame, which keeps this
    // reference valid across each co_await.
    auto progress = [&hooks](double value) {
        if (hooks.onProgress)
            hooks.onProgress(value);
    };
    const ThrowIfCancelled check = [isCancelled = hooks.isCancelled]() {
        if (isCancelled && isCancelled())
            throw DebugReportCancelledException();
    };
    // Protobuf strings are empty rather than null when unset; mapping empty to nullopt lets
    // value_or pick the fallback message.
    auto nonEmpty = [](const std::string &text) {
        return text.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(text));
    };

    progress(0.12);
    check();
    const auto manifest = co_await backend().getDiagnosticProbeManifest();
    progress(0.24);
    // Checked before the response is judged, so a run cancelled during the request ends as
    // cancelled even if the backend refused it.
    check();
    if (!manifest.success())
        throw DebugReportUploadException(
            nonEmpty(manifest.message()).value_or(QStringLiteral("Diagnostic probe manifest request failed")),
            nonEmpty(manifest.error_code()));
    // The same checkpoint goes along, so a cancel can also end the run during the probes.
    const Json report = co_await buildReport(manifest, check);
    progress(0.42);
    check();
    // Redacts and scans again and throws on a match, in which case nothing is uploaded.
    const auto request = DebugReportRedactor::buildUploadRequest(report);
    progress(0.58);
    check();
    const auto response = co_await backend().uploadDiagnosticReport(request);
    progress(0.92);
    // A cancel during the upload is noticed only here, after the answer, and does not take back a
    // report the backend has accepted.
    check();
    if (!response.success())
        throw DebugReportUploadException(
            nonEmpty(response.message()).value_or(QStringLiteral("Diagnostic report upload failed")),
            nonEmpty(response.error_code()));
    // Reached only on success; a failed or cancelled run stops at an earlier value.
    progress(1.0);
}

} // namespace tavin
