/*
 * Binds the steps of a session start to the application's configuration code and settings store.
 * defaults() fills a table of callables, and the coroutines before it back the entries that need
 * saved settings. Domain and IP rules pass through one loader, used both for building the bypass
 * prefixes and for the selection that gets logged, so both apply the same merging and filtering.
 * Nothing is cached here: each call reads the store again.
 */
#include "connection/service/session_start_services.h"

#include "connection/xray/base_xray_config.h"
#include "connection/split_tunnel/bypass_prefixes.h"
#include "connection/split_tunnel/quick_service_presets.h"
#include "connection/split_tunnel/split_tunnel_policy.h"
#include "connection/xray/tun_config_adapter.h"
#include "connection/xray/xray_config_validator.h"
#include "connection/xray/xray_dns_hardening.h"

#include "settings/normalize_rule_list.h"
#include "settings/settings_store.h"

#include <QSet>

namespace tavin {

namespace {

// The saved rules merged with those of the chosen quick-service presets,
// normalised and filtered as the split-tunnel policy does.
enum class RuleKind { domain, ip };

// Only the list asked for is filled in the policy and the other stays empty. The preset ids serve
// both kinds: the id "telegram" adds seven domains or eight ranges, depending on the kind.
QCoro::Task<QStringList> loadSavedBypassRules(RuleKind kind)
{
    SettingsStore &settings = SettingsStore::instance();
    const bool domains = kind == RuleKind::domain;
    // Not one conditional expression with a co_await in each branch: g++ 12
    // destroys a result that was never made.
    QStringList saved;
    if (domains)
        saved = co_await settings.readBypassDomains();
    else
        saved = co_await settings.readBypassIpRules();
    const QStringList ids = co_await settings.readBypassServiceIds();
    const QStringList presets = domains ? QuickServicePresets::domainsFor(ids) : QuickServicePresets::cidrsFor(ids);
    SplitTunnelPolicy policy;
    (domains ? policy.domainRules : policy.ipRules) = mergeRuleLists(mergeRuleLists(saved, presets), {});
    // Rules that fail validation are dropped here without an error. The platform matters only for
    // application identifiers, and this policy has none.
    const SplitTunnelPolicy normalized = policy.normalizedFor(AppBypassPlatform::linux);
    co_return domains ? normalized.domainRules : normalized.ipRules;
}

QCoro::Task<QStringList> loadSavedBypassDomains() { return loadSavedBypassRules(RuleKind::domain); }
QCoro::Task<QStringList> loadSavedBypassIpRules() { return loadSavedBypassRules(RuleKind::ip); }

QCoro::Task<QSet<QString>> readSavedBypassCountries()
{
    const QStringList countries = co_await SettingsStore::instance().readBypassCountries();
    // The set loses order and duplicates, which does no harm because countryBypassCidrs walks the
    // countries in its own fixed order.
    co_return QSet<QString>(countries.begin(), countries.end());
}

// The user's choices as saved in the settings store.
class SettingsBypassRuleSource : public BypassRuleSource {
public:
    QCoro::Task<QSet<QString>> readBypassCountries() override { return readSavedBypassCountries(); }
    QCoro::Task<QStringList> loadBypassDomains() override { return loadSavedBypassDomains(); }
    QCoro::Task<QStringList> loadBypassIpRules() override { return loadSavedBypassIpRules(); }
};

QCoro::Task<QStringList> buildBypassPrefixesFromSettings()
{
    SettingsBypassRuleSource source;
    // Awaited here instead of handing the task on, since the builder holds a reference to the
    // local source, which must stay alive until the builder has finished.
    co_return co_await buildBypassPrefixes(source);
}

QCoro::Task<BypassSelection> readSavedBypassSelection()
{
    BypassSelection selection;
    selection.countries = co_await SettingsStore::instance().readBypassCountries();
    selection.domains = co_await loadSavedBypassDomains();
    selection.ipRules = co_await loadSavedBypassIpRules();
    co_return selection;
}

// The per-application routing policy: mode and applications only, for Linux.
QCoro::Task<QString> savedAppRoutingPolicyJson()
{
    SettingsStore &settings = SettingsStore::instance();
    SplitTunnelPolicy policy;
    // An unknown stored name gives the disabled mode, not an error.
    policy.mode = appBypassModeFromName(co_await settings.readAppBypassMode());
    policy.apps = co_await settings.readExcludedApps();
    // Normalising comes first, so validate() sees only the entries that survived. With the apps
    // "firefox" and "/usr/bin/vlc", the second is dropped for its slashes; if no app is left, the
    // mode becomes disabled.
    policy = policy.normalizedFor(AppBypassPlatform::linux);
    policy.validate(AppBypassPlatform::linux);
    if (policy.appRoutingEnabled())
        AppBypassCapability::supportsMode(policy.mode);
    co_return compactJson(policy.toHelperJson());
}

QCoro::Task<bool> readSavedKillSwitch() { co_return co_await SettingsStore::instance().readKillSwitch(); }

} // namespace

SessionStartServices SessionStartServices::defaults()
{
    SessionStartServices steps;
    steps.validateConfig = [](Json &config) { XrayConfigValidator().validate(config); };
    steps.hardenDns = [](Json &config) { hardenXrayDns(config); };
    // The qualified name selects the free function; without it, lookup inside this member function
    // would find the struct's field of the same name.
    steps.adaptConfigForTun = [](Json &config) { return tavin::adaptConfigForTun(config); };
    steps.buildBypassPrefixes = buildBypassPrefixesFromSettings;
    steps.readBypassSelection = readSavedBypassSelection;
    steps.appRoutingPolicyJson = savedAppRoutingPolicyJson;
    steps.readKillSwitch = readSavedKillSwitch;
    steps.baseConfig = baseXrayConfig;
    steps.resolveHost = resolveBypassHost;
    return steps;
}

} // namespace tavin
