/*
 * Cleans, checks and serialises a split-tunnel policy. normalizedFor returns a cleaned copy and
 * drops invalid entries silently, while validate changes nothing and throws at the first bad
 * entry; both use the same validity functions. toHelperJson normalises once more for Linux, so
 * callers need not have done it, and writes only the application part, without countries or rules.
 */
#include "connection/split_tunnel/split_tunnel_policy.h"

#include "connection/split_tunnel/bypass_rules.h"

#include "core/app_exception.h"
#include "settings/normalize_rule_list.h"

#include <QRegularExpression>

namespace tavin {

namespace {

template <typename Predicate>
QStringList filteredRuleList(const QStringList &items, Predicate valid)
{
    QStringList kept;
    for (const QString &item : items) {
        // The trimmed text is both tested and kept, so surrounding spaces do not cost the user a
        // rule.
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty() && valid(trimmed))
            kept << trimmed;
    }
    return normalizeRuleList(kept);
}

} // namespace

SplitTunnelPolicy SplitTunnelPolicy::normalizedFor(AppBypassPlatform platform) const
{
    static const QRegularExpression countryCode(QStringLiteral("^[a-z]{2}$"));
    SplitTunnelPolicy out;
    out.apps = filteredRuleList(apps, [platform](const QString &id) { return isValidAppIdentifier(platform, id); });
    for (const QString &code : countries) {
        const QString normalised = code.trimmed().toLower();
        // Accepts two letters of any kind, whether or not a table exists for them: " DE " is
        // stored as "de".
        if (countryCode.match(normalised).hasMatch())
            out.countries.insert(normalised);
    }
    out.domainRules = filteredRuleList(domainRules, isValidDomainRule);
    out.ipRules = filteredRuleList(ipRules, isValidIpRule);
    // Decided by the filtered list, so a policy whose apps were all invalid is switched off
    // whatever mode was asked for.
    out.mode = out.apps.isEmpty() ? AppBypassMode::disabled : mode;
    return out;
}

void SplitTunnelPolicy::validate(AppBypassPlatform platform) const
{
    for (const QString &id : apps) {
        if (!isValidAppIdentifier(platform, id))
            throw FormatException(QStringLiteral("Invalid app identifier for ") + textFormOf(platform)
                                  + QStringLiteral(": ") + id);
    }
    for (const QString &rule : ipRules) {
        if (!isValidIpRule(rule))
            throw FormatException(QStringLiteral("Invalid IP/CIDR rule: ") + rule);
    }
    for (const QString &rule : domainRules) {
        if (!isValidDomainRule(rule))
            throw FormatException(QStringLiteral("Invalid domain rule: ") + rule);
    }
}

Json SplitTunnelPolicy::toHelperJson() const
{
    const SplitTunnelPolicy policy = normalizedFor(AppBypassPlatform::linux);
    AppBypassCapability::supportsMode(policy.mode);
    Json out = Json::object();
    out["enabled"] = policy.appRoutingEnabled();
    out["mode"] = toStd(nameOf(policy.mode));
    // Created before the loop so that an empty list is written as [] instead of the key being
    // absent.
    out["apps"] = Json::array();
    for (const QString &id : policy.apps)
        out["apps"].push_back(toStd(id));
    return out;
}

} // namespace tavin
