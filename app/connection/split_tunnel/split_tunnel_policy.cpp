#include "connection/split_tunnel/split_tunnel_policy.h"

#include "connection/split_tunnel/bypass_prefixes.h"

#include "core/app_exception.h"
#include "settings/normalize_rule_list.h"

#include <QRegularExpression>

namespace tavin {

QString nameOf(AppBypassMode mode)
{
    switch (mode) {
    case AppBypassMode::disabled: return QStringLiteral("disabled");
    case AppBypassMode::bypassSelected: return QStringLiteral("bypassSelected");
    case AppBypassMode::vpnOnlySelected: return QStringLiteral("vpnOnlySelected");
    }
    return QStringLiteral("disabled");
}

AppBypassMode appBypassModeFromName(const QString &name)
{
    if (name == u"bypassSelected")
        return AppBypassMode::bypassSelected;
    if (name == u"vpnOnlySelected")
        return AppBypassMode::vpnOnlySelected;
    return AppBypassMode::disabled;
}

QString textFormOf(AppBypassMode mode) { return QStringLiteral("AppBypassMode.") + nameOf(mode); }

QString textFormOf(AppBypassPlatform platform)
{
    static const char *const names[] = {"android", "ios", "macos", "windows", "linux"};
    return QStringLiteral("AppBypassPlatform.") + QLatin1String(names[int(platform)]);
}

QString textFormOf(AppBypassBackend)
{
    return QStringLiteral("AppBypassBackend.linuxCgroupPolicyRouting");
}

bool AppBypassCapability::supportsMode(AppBypassMode) { return true; }

const AppBypassSupport &AppBypassSupport::current()
{
    static const AppBypassSupport support;
    return support;
}

bool isValidDomainRule(const QString &rule)
{
    static const QRegularExpression host(QStringLiteral(
        R"(^(?:\*\.)?[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$)"));
    QString text = rule.trimmed();
    if (text.startsWith(u"geosite:"))
        return text.size() > 8;
    if (text.startsWith(u"regexp:"))
        return text.size() > 7;
    if (text.startsWith(u"domain:"))
        text = text.mid(7);
    else if (text.startsWith(u"full:"))
        text = text.mid(5);
    return host.match(text).hasMatch();
}

bool isValidIpRule(const QString &rule)
{
    const QString text = rule.trimmed();
    if (text.startsWith(u"geoip:"))
        return text.size() > 6;
    // The same strict decimal form the bypass routes are built from, so a
    // saved rule is never silently dropped later.
    return normalizeBypassCidr(text).has_value();
}

bool isValidAppIdentifier(AppBypassPlatform platform, const QString &id)
{
    static const QRegularExpression reverseDomain(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$)"));
    static const QRegularExpression windowsPath(QStringLiteral(R"(^[A-Za-z]:[\\/][^<>:"|?*\r\n]+\.exe$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression processName(QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9_.+-]{0,120}$)"));
    switch (platform) {
    case AppBypassPlatform::android:
    case AppBypassPlatform::ios:
    case AppBypassPlatform::macos: return reverseDomain.match(id).hasMatch();
    case AppBypassPlatform::windows: return windowsPath.match(id).hasMatch();
    case AppBypassPlatform::linux: return processName.match(id).hasMatch();
    }
    return false;
}

namespace {

template <typename Predicate>
QStringList filteredRuleList(const QStringList &items, Predicate valid)
{
    QStringList kept;
    for (const QString &item : items) {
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
        if (countryCode.match(normalised).hasMatch())
            out.countries.insert(normalised);
    }
    out.domainRules = filteredRuleList(domainRules, isValidDomainRule);
    out.ipRules = filteredRuleList(ipRules, isValidIpRule);
    out.mode = out.apps.isEmpty() ? AppBypassMode::disabled : mode;
    return out;
}

void SplitTunnelPolicy::validate(AppBypassPlatform platform) const
{
    for (const QString &id : apps) {
        if (!isValidAppIdentifier(platform, id))
            throw FormatException(QStringLiteral("Invalid app identifier for ") + textFormOf(platform) + QStringLiteral(": ") + id);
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
    out["apps"] = Json::array();
    for (const QString &id : policy.apps)
        out["apps"].push_back(toStd(id));
    return out;
}

const QList<QuickServicePreset> &QuickServicePresets::all()
{
    static const QList<QuickServicePreset> presets = {
        {QStringLiteral("telegram"),
         {"telegram.org", "web.telegram.org", "api.telegram.org", "desktop.telegram.org", "t.me", "telegram.me", "telesco.pe"},
         {"91.108.4.0/22", "91.108.8.0/22", "91.108.12.0/22", "91.108.16.0/22", "91.108.20.0/22", "91.108.56.0/22",
          "95.161.64.0/20", "149.154.160.0/20"}},
        {QStringLiteral("instagram"),
         {"instagram.com", "graph.instagram.com", "cdninstagram.com", "facebook.com", "fbcdn.net"},
         {}},
        {QStringLiteral("ai"),
         {"openai.com", "chatgpt.com", "oaistatic.com", "api.openai.com", "claude.ai", "anthropic.com",
          "gemini.google.com", "generativelanguage.googleapis.com"},
         {}},
        {QStringLiteral("banking"),
         {"sberbank.ru", "online.sberbank.ru", "tbank.ru", "tinkoff.ru", "vtb.ru", "online.vtb.ru", "alfabank.ru",
          "gazprombank.ru", "raiffeisen.ru", "psbank.ru", "rshb.ru", "sovcombank.ru", "nspk.ru", "yoomoney.ru",
          "gosuslugi.ru", "nalog.gov.ru"},
         {}},
        {QStringLiteral("yandex"),
         {"yandex.ru", "ya.ru", "yandex.com", "yandex.net", "yastatic.net", "yandexcloud.net"},
         {}},
    };
    return presets;
}

QSet<QString> QuickServicePresets::knownKeys(const QStringList &ids)
{
    QSet<QString> known;
    for (const QString &id : ids) {
        const QString key = id.trimmed().toLower();
        for (const QuickServicePreset &preset : all()) {
            if (preset.key == key)
                known.insert(key);
        }
    }
    return known;
}

namespace {
template <typename Member>
QStringList collect(const QStringList &ids, Member member)
{
    const QSet<QString> keys = QuickServicePresets::knownKeys(ids);
    QStringList out;
    for (const QuickServicePreset &preset : QuickServicePresets::all()) {
        if (!keys.contains(preset.key))
            continue;
        for (const QString &item : preset.*member) {
            if (!out.contains(item))
                out << item;
        }
    }
    return out;
}
} // namespace

QStringList QuickServicePresets::cidrsFor(const QStringList &ids) { return collect(ids, &QuickServicePreset::cidrs); }
QStringList QuickServicePresets::domainsFor(const QStringList &ids) { return collect(ids, &QuickServicePreset::domains); }

} // namespace tavin
