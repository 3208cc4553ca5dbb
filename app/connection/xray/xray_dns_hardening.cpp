/*
 * Rewrites the DNS parts of a configuration in place, one section per helper, and does nothing to
 * a root that is no object. Each helper builds its new section aside and assigns it at the end,
 * because the references from memberOf point into the tree being changed. Tags tie the sections
 * together: "dnsQuery" and "inDns" name sources of queries, "outDns" and "proxy" the outbounds
 * that the rules send them to. A second run finds its own entries by these tags and replaces or
 * patches them instead of adding more.
 */
#include "connection/xray/xray_dns_hardening.h"

#include "connection/xray/base_xray_config.h"
#include "connection/xray/connection_settings.h"
#include "connection/xray/xray_json.h"

namespace tavin {

namespace {

void replaceDnsSection(Json &config)
{
    const Json &old = memberOf(config, "dns");
    // Copied, not referenced, because the assignment at the end destroys the old section.
    // Everything else in it is dropped.
    const Json hosts = old.is_object() ? memberOf(old, "hosts") : Json();

    Json servers = Json::array();
    for (const QString &address : xrayDnsResolvers())
        servers.push_back(Json{{"address", toStd(address)}, {"skipFallback", false}});
    Json dns = Json::object();
    dns["tag"] = "dnsQuery";
    dns["disableCache"] = true;
    dns["disableFallbackIfMatch"] = true;
    dns["queryStrategy"] = "UseIP";
    dns["disableFallback"] = true;
    dns["servers"] = std::move(servers);
    if (!hosts.is_null())
        dns["hosts"] = hosts;
    config["dns"] = std::move(dns);
}

void pointDnsInboundsAtResolver(Json &config)
{
    const Json &inbounds = memberOf(config, "inbounds");
    if (!inbounds.is_array())
        return;
    Json copy = inbounds;
    bool changed = false;
    for (Json &entry : copy) {
        if (!entry.is_object() || memberOf(entry, "tag") != "inDns")
            continue;
        // Only address and port are overwritten; other settings of the inbound survive. Settings
        // that are no object are replaced by a fresh one.
        Json settings = memberOf(entry, "settings").is_object() ? entry["settings"] : Json::object();
        settings["address"] = toStd(firstIpv4DnsResolver());
        settings["port"] = 53;
        entry["settings"] = std::move(settings);
        changed = true;
    }
    // Without an "inDns" inbound the section is left as it was; none is created here.
    if (changed)
        config["inbounds"] = std::move(copy);
}

void ensureDnsOutbound(Json &config)
{
    // A missing or malformed outbound list becomes a new array, so the rules written later have an
    // outbound to name.
    Json outbounds = memberOf(config, "outbounds").is_array() ? config["outbounds"] : Json::array();
    bool found = false;
    for (Json &entry : outbounds) {
        if (!entry.is_object() || memberOf(entry, "tag") != "outDns")
            continue;
        Json settings = memberOf(entry, "settings").is_object() ? entry["settings"] : Json::object();
        settings["domainStrategy"] = "UseIP";
        entry["protocol"] = "freedom";
        entry["settings"] = std::move(settings);
        found = true;
        // Only the first "outDns" entry is patched; later ones with the same tag stay untouched.
        break;
    }
    if (!found)
        outbounds.push_back(
            Json{{"tag", "outDns"}, {"protocol", "freedom"}, {"settings", Json{{"domainStrategy", "UseIP"}}}});
    config["outbounds"] = std::move(outbounds);
}

bool isResolverDnsRule(const Json &rule)
{
    // The addresses in the list are not compared, so a port 53 rule to "outDns" written for other
    // resolvers is recognised too.
    if (memberOf(rule, "outboundTag") != "outDns" || !memberOf(rule, "ip").is_array())
        return false;
    const auto port = textFormOfJson(memberOf(rule, "port"));
    return port && *port == u"53";
}

bool isFixedDnsRule(const Json &rule)
{
    if (!rule.is_object())
        return false;
    const Json &outbound = memberOf(rule, "outboundTag");
    if (isResolverDnsRule(rule))
        return true;
    // The inbound tag may be plain text or one item of a longer list.
    if (outbound == "outDns" && tagMatches(memberOf(rule, "inboundTag"), "inDns"))
        return true;
    return outbound == "proxy" && tagMatches(memberOf(rule, "inboundTag"), "dnsQuery");
}

void rewriteDnsRules(Json &config)
{
    Json routing = memberOf(config, "routing").is_object() ? config["routing"] : Json::object();
    const Json &oldRules = memberOf(routing, "rules");

    Json rules = Json::array();
    // Xray applies the first rule that matches, so these three must precede the configuration's
    // own rules, or a broad rule could catch DNS traffic first.
    rules.push_back(
        Json{{"type", "field"}, {"ip", jsonTextArray(xrayDnsResolvers())}, {"port", "53"}, {"outboundTag", "outDns"}});
    rules.push_back(Json{{"type", "field"}, {"inboundTag", Json::array({"inDns"})}, {"outboundTag", "outDns"}});
    rules.push_back(Json{{"type", "field"}, {"inboundTag", Json::array({"dnsQuery"})}, {"outboundTag", "proxy"}});
    if (oldRules.is_array()) {
        for (const Json &rule : oldRules) {
            // Earlier copies are dropped and the rest keep their order: the old list A, dnsQuery
            // to proxy, B becomes the three fixed rules, then A, B.
            if (!isFixedDnsRule(rule))
                rules.push_back(rule);
        }
    }
    routing["rules"] = std::move(rules);
    // A strategy already chosen is kept; only a missing or null one gets the default.
    if (memberOf(routing, "domainStrategy").is_null())
        routing["domainStrategy"] = "IPIfNonMatch";
    config["routing"] = std::move(routing);
}

} // namespace

void hardenXrayDns(Json &config)
{
    if (!config.is_object())
        return;
    replaceDnsSection(config);
    pointDnsInboundsAtResolver(config);
    ensureDnsOutbound(config);
    rewriteDnsRules(config);
}

} // namespace tavin
