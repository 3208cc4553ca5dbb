/*
 * Builds the results of single probes and turns them, with the settings and the server selection,
 * into report JSON. The factory functions decide which parts a passed, skipped or failed result
 * carries. Serialisation runs from the top down: the matrix writes its contexts, and each context
 * writes its probes. A context's status is derived from its probes whenever it is asked for and is
 * stored nowhere. The enum names end up in the JSON, so changing one changes the report's format.
 */
#include "support/report/diagnostic_probe_records.h"

namespace tavin {

namespace {

// An absent value leaves its key out altogether, so a reader of the report must not expect a null
// there.
void putOptional(Json &out, const char *key, const std::optional<QString> &value)
{
    if (value)
        out[key] = toStd(*value);
}

} // namespace

QString nameOf(DiagnosticRouteContext context)
{
    // There is no default label, so a compiler can warn when an enumerator is added without a
    // name. The last enumerator breaks to the return below, which gives the function a value on
    // every path.
    switch (context) {
    case DiagnosticRouteContext::directBaseline: return QStringLiteral("directBaseline");
    case DiagnosticRouteContext::activeVpn: return QStringLiteral("activeVpn");
    case DiagnosticRouteContext::noRoutingDiagnostic: break;
    }
    return QStringLiteral("noRoutingDiagnostic");
}

QString nameOf(DiagnosticProbeStatus status)
{
    switch (status) {
    case DiagnosticProbeStatus::passed: return QStringLiteral("passed");
    case DiagnosticProbeStatus::failed: return QStringLiteral("failed");
    case DiagnosticProbeStatus::skipped: return QStringLiteral("skipped");
    case DiagnosticProbeStatus::unsupported: break;
    }
    return QStringLiteral("unsupported");
}

QString printedForm(DiagnosticRouteContext context)
{
    return QStringLiteral("DiagnosticRouteContext.") + nameOf(context);
}
QString printedForm(DiagnosticProbeStatus status) { return QStringLiteral("DiagnosticProbeStatus.") + nameOf(status); }

// The initialiser is positional and has to follow the field order of the struct: probe, status,
// target id, target kind, duration, reason, details. A passed result has no reason.
DiagnosticProbeResult DiagnosticProbeResult::passed(QString probe, Json details, std::optional<QString> targetId,
                                                    std::optional<QString> targetKind, std::optional<qint64> durationMs)
{
    return {std::move(probe),    DiagnosticProbeStatus::passed,
            std::move(targetId), std::move(targetKind),
            durationMs,          std::nullopt,
            std::move(details)};
}

// Nothing was run, so there is no duration to give; the reason is mandatory instead.
DiagnosticProbeResult DiagnosticProbeResult::skipped(QString probe, QString reason, std::optional<QString> targetId,
                                                     std::optional<QString> targetKind, Json details)
{
    return {std::move(probe),    DiagnosticProbeStatus::skipped,
            std::move(targetId), std::move(targetKind),
            std::nullopt,        std::move(reason),
            std::move(details)};
}

// Here the details come last and may be left out, whereas passed() takes them second.
DiagnosticProbeResult DiagnosticProbeResult::failed(QString probe, QString reason, std::optional<QString> targetId,
                                                    std::optional<QString> targetKind, std::optional<qint64> durationMs,
                                                    Json details)
{
    return {std::move(probe),    DiagnosticProbeStatus::failed,
            std::move(targetId), std::move(targetKind),
            durationMs,          std::move(reason),
            std::move(details)};
}

// The details stay an empty object, which toJson() then leaves out of the report.
DiagnosticProbeResult DiagnosticProbeResult::noRouting()
{
    return {QString::fromLatin1(kContextCapabilityProbe),
            DiagnosticProbeStatus::unsupported,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            QStringLiteral("Safe no-routing diagnostic configuration is not implemented; diagnostics do not mutate "
                           "routes, firewall, proxy, or system settings."),
            Json::object()};
}

Json DiagnosticProbeResult::toJson() const
{
    Json out = Json::object();
    out["probe"] = toStd(probe);
    out["status"] = toStd(nameOf(status));
    putOptional(out, "targetId", targetId);
    putOptional(out, "targetKind", targetKind);
    if (durationMs)
        out["durationMs"] = *durationMs;
    putOptional(out, "reason", reason);
    // Details that are empty or not an object are dropped, so the key, when present, holds at
    // least one entry.
    if (details.is_object() && !details.empty())
        out["details"] = details;
    return out;
}

QString DiagnosticContextResult::status() const
{
    // all_of holds for an empty list, so a context without probes reads "passed".
    auto all = [this](DiagnosticProbeStatus wanted) {
        return std::all_of(probes.begin(), probes.end(), [wanted](const auto &p) { return p.status == wanted; });
    };
    // Failure is tested first because one failed probe outweighs the rest: passed, skipped, failed
    // gives "failed", while passed, passed, skipped matches no uniform state and ends as "mixed".
    if (std::any_of(probes.begin(), probes.end(),
                    [](const auto &p) { return p.status == DiagnosticProbeStatus::failed; }))
        return QStringLiteral("failed");
    if (all(DiagnosticProbeStatus::passed))
        return QStringLiteral("passed");
    if (all(DiagnosticProbeStatus::unsupported))
        return QStringLiteral("unsupported");
    if (all(DiagnosticProbeStatus::skipped))
        return QStringLiteral("skipped");
    return QStringLiteral("mixed");
}

Json DiagnosticContextResult::toJson() const
{
    Json list = Json::array();
    for (const auto &probe : probes)
        list.push_back(probe.toJson());
    Json out = Json::object();
    out["context"] = toStd(nameOf(context));
    out["status"] = toStd(status());
    out["probes"] = std::move(list);
    return out;
}

QStringList DiagnosticSettingsSnapshot::sortedCountries() const
{
    // The set removes duplicates but has no stable order, so the sort is what makes two reports
    // comparable: "ru", "de", "ru" becomes "de", "ru". The comparison is case-sensitive, so "DE"
    // and "de" remain two entries.
    QStringList sorted = QSet<QString>(bypassCountries.begin(), bypassCountries.end()).values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

Json DiagnosticSettingsSnapshot::toJson() const
{
    Json countries = Json::array();
    for (const QString &country : sortedCountries())
        countries.push_back(toStd(country));
    Json out = Json::object();
    out["bypassCountries"] = std::move(countries);
    // Countries are written by name, but domains, IP rules and apps only as counts, so the user's
    // own entries stay out of the report.
    out["bypassDomainsCount"] = bypassDomainsCount;
    out["bypassIpRulesCount"] = bypassIpRulesCount;
    out["excludedAppsCount"] = excludedAppsCount;
    out["appRoutingMode"] = toStd(appRoutingMode);
    out["appRoutingPlatform"] = "linux";
    out["appRoutingModeSupported"] = appRoutingModeSupported;
    out["killSwitchEnabled"] = killSwitchEnabled;
    return out;
}

Json DiagnosticProbeMatrix::toJson() const
{
    Json contextList = Json::array();
    for (const auto &context : contexts)
        contextList.push_back(context.toJson());
    Json out = Json::object();
    out["createdAt"] = toStd(isoUtcText(createdAt));
    Json serverSelection = Json::object();
    serverSelection["source"] = toStd(selection.source);
    serverSelection["reason"] = toStd(selection.reason);
    serverSelection["backendServerListReachable"] = selection.backendServerListReachable;
    out["serverSelection"] = std::move(serverSelection);
    // Unlike the optional fields of a probe, this key is present in any case and is null when no
    // server was selected.
    out["selectedServer"] = selection.candidate ? selection.candidate->toReportJson() : Json(nullptr);
    out["settings"] = settings.toJson();
    out["helperCapabilities"] = helperCapabilities;
    out["contexts"] = std::move(contextList);
    return out;
}

} // namespace tavin
