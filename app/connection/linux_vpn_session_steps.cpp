/*
 * Fills the table of callable steps a Linux session start runs, binding configuration checks and
 * saved settings to it. The settings readers are stored as functions and run when a step is
 * called, so a later start sees choices saved since. Domain and IP rules take the same path: saved
 * entries are merged with those of the chosen service presets, then normalized for Linux.
 */
#include "connection/linux_vpn_session_steps.h"

#include "connection/base_xray_config.h"
#include "connection/bypass_prefixes.h"
#include "connection/split_tunnel_policy.h"
#include "connection/tun_config_adapter.h"
#include "connection/xray_config_validator.h"
#include "connection/xray_dns_hardening.h"

#include "frame/normalize_rule_list.h"
#include "frame/settings_store.h"

#include <QSet>

namespace tavin {

namespace {

QCoro::Task<QStringList> loadSavedBypassDomains()
{
    SettingsStore &settings = SettingsStore::instance();
    const QStringList saved = co_await settings.readBypassDomains();
    const QStringList presets = QuickServicePresets::domainsFor(co_await settings.readBypassServiceIds());
    SplitTunnelPolicy policy;
    policy.domainRules = mergeRuleLists(mergeRuleLists(saved, presets), {});
    // The policy is a throwaway carrier here: only its domain rules are set, normalized and read
    // back.
    co_return policy.normalizedFor(AppBypassPlatform::linux).domainRules;
}

QCoro::Task<QStringList> loadSavedBypassIpRules()
{
    SettingsStore &settings = SettingsStore::instance();
    const QStringList saved = co_await settings.readBypassIpRules();
    const QStringList presets = QuickServicePresets::cidrsFor(co_await settings.readBypassServiceIds());
    SplitTunnelPolicy policy;
    policy.ipRules = mergeRuleLists(mergeRuleLists(saved, presets), {});
    // As for the domains, only one field of the temporary policy is filled, here the IP rules.
    co_return policy.normalizedFor(AppBypassPlatform::linux).ipRules;
}

QCoro::Task<QSet<QString>> readSavedBypassCountries()
{
    const QStringList countries = co_await SettingsStore::instance().readBypassCountries();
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
    co_return co_await buildBypassPrefixes(source);
}

QCoro::Task<BypassSelection> readSavedBypassSelection()
{
    // Domains and IP rules come through the same loaders as the route prefixes, so presets are
    // included; countries are the saved list as it stands.
    BypassSelection selection;
    selection.countries = co_await SettingsStore::instance().readBypassCountries();
    selection.domains = co_await loadSavedBypassDomains();
    selection.ipRules = co_await loadSavedBypassIpRules();
    co_return selection;
}

// The per-application routing policy: mode and applications only, for Linux.
QCoro::Task<QString> savedAppRoutingPolicyJson()
{
    // Domain and IP rules stay out of this policy; they reach a session through
    // buildBypassPrefixesFromSettings().
    SettingsStore &settings = SettingsStore::instance();
    SplitTunnelPolicy policy;
    policy.mode = appBypassModeFromName(co_await settings.readAppBypassMode());
    policy.apps = co_await settings.readExcludedApps();
    policy = policy.normalizedFor(AppBypassPlatform::linux);
    // Validation sees the normalized policy, the same form that is turned into JSON below.
    policy.validate(AppBypassPlatform::linux);
    if (policy.appRoutingEnabled())
        AppBypassCapability::supportsMode(policy.mode);
    co_return compactJson(policy.toHelperJson());
}

QCoro::Task<bool> readSavedKillSwitch() { co_return co_await SettingsStore::instance().readKillSwitch(); }

} // namespace

LinuxVpnSessionSteps LinuxVpnSessionSteps::defaults()
{
    LinuxVpnSessionSteps steps;
    steps.validateConfig = [](Json &config) { XrayConfigValidator().validate(config); };
    steps.hardenDns = [](Json &config) { hardenXrayDns(config); };
    // The tavin:: is needed: inside this member function the plain name finds the class member of
    // the same name, not the free function.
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
