/*
 * Checks hardenXrayDns, which edits a configuration in place so that DNS goes through fixed
 * resolvers and routes. It rewrites the dns section, the inDns inbound and the outDns outbound,
 * and puts three DNS rules at the head of the routing list. The tests run it on the template, on
 * an empty object and on a configuration with conflicting DNS entries, and compare the rules
 * through a short summary of each.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/connection_settings.h"
#include "connection/xray/xray_dns_hardening.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// One line a rule, in routing order. Each rule must have a text outboundTag.
QStringList ruleSummary(const Json &config)
{
    QStringList out;
    for (const Json &rule : config["routing"]["rules"]) {
        // Falls back from inbound tags to port to null. Compact JSON keeps the type visible: a
        // text port shows as "53", a number as 5353.
        const QString from = compactJson(rule.contains("inboundTag") ? rule["inboundTag"] : rule.value("port", Json()));
        out << from + "->" + fromStd(rule["outboundTag"].get<std::string>());
    }
    return out;
}

} // namespace

TEST(DnsHardening, TemplateGetsDnsRulesFirstAndIsIdempotent)
{
    Json config = baseXrayConfig();
    hardenXrayDns(config);
    // The template has the api rule first; its own three DNS rules are replaced, not doubled, and
    // api moves behind them.
    EXPECT_EQ(ruleSummary(config),
              (QStringList{R"("53"->outDns)", R"(["inDns"]->outDns)", R"(["dnsQuery"]->proxy)", R"(["api"]->api)"}));
    // A strategy that is already set stays; only a missing or null one becomes IPIfNonMatch, as
    // the next test shows.
    EXPECT_EQ(config["routing"]["domainStrategy"], "AsIs");
    EXPECT_EQ(compactJson(config["routing"]["rules"][0]),
              QStringLiteral(R"({"type":"field","ip":%1,"port":"53","outboundTag":"outDns"})")
                  .arg(compactJson(jsonTextArray(xrayDnsResolvers()))));
    EXPECT_TRUE(
        compactJson(config["dns"])
            .startsWith(QStringLiteral(
                R"({"tag":"dnsQuery","disableCache":true,"disableFallbackIfMatch":true,"queryStrategy":"UseIP","disableFallback":true,"servers":[)")));
    EXPECT_EQ(config["dns"]["servers"][1], (Json{{"address", toStd(xrayDnsResolvers()[1])}, {"skipFallback", false}}));
    // Top-level order is kept: "dns" stays in its place.
    EXPECT_EQ(std::next(config.begin(), 4).key(), "dns");

    // The second run must find its own rules and replace them, otherwise each run would add three
    // more. Comparing text also catches keys that change places.
    const Json once = config;
    hardenXrayDns(config);
    EXPECT_EQ(compactJson(config), compactJson(once));
}

TEST(DnsHardening, SparseAndForeignConfigurations)
{
    // Outbound, rules and strategy are created from nothing, but an inbounds list is not.
    Json bare = Json::object();
    hardenXrayDns(bare);
    EXPECT_EQ(ruleSummary(bare), (QStringList{R"("53"->outDns)", R"(["inDns"]->outDns)", R"(["dnsQuery"]->proxy)"}));
    EXPECT_EQ(bare["routing"]["domainStrategy"], "IPIfNonMatch");
    EXPECT_EQ(compactJson(bare["outbounds"]),
              R"([{"tag":"outDns","protocol":"freedom","settings":{"domainStrategy":"UseIP"}}])");
    EXPECT_FALSE(bare.contains("inbounds"));

    // Each entry conflicts with hardening in some way: a foreign resolver, a wrong inDns target, a
    // blackhole outDns with unusable settings, and rules giving the port as a number or the
    // inbound tag as plain text.
    Json config = Json{
        {"dns",
         Json{{"hosts", Json{{"a.example", "192.0.2.1"}}}, {"clientIp", "x"}, {"servers", Json::array({"8.8.8.8"})}}},
        {"inbounds",
         Json::array(
             {Json{{"tag", "inDns"}, {"settings", Json{{"address", "9.9.9.9"}, {"port", 5353}, {"network", "udp"}}}}})},
        {"outbounds",
         Json::array({Json{{"tag", "outDns"}, {"protocol", "blackhole"}, {"settings", "bad"}, {"extra", 1}}})},
        {"routing",
         Json{{"rules",
               Json::array({
                   Json{{"outboundTag", "outDns"}, {"ip", Json::array({"8.8.8.8"})}, {"port", 53}},
                   Json{{"outboundTag", "outDns"}, {"ip", Json::array({"8.8.8.8"})}, {"port", 5353}},
                   Json{{"outboundTag", "outDns"}, {"inboundTag", "inDns"}},
                   Json{{"outboundTag", "proxy"}, {"inboundTag", Json::array({"x", "dnsQuery"})}},
                   Json{{"outboundTag", "direct"}, {"domain", Json::array({"geosite:cn"})}},
               })},
              {"domainStrategy", nullptr}}},
    };
    hardenXrayDns(config);
    EXPECT_EQ(config["dns"]["hosts"], (Json{{"a.example", "192.0.2.1"}}));
    // Only selected keys of the old dns section are carried over: hosts survives, clientIp does
    // not.
    EXPECT_FALSE(config["dns"].contains("clientIp"));
    // The fixed keys are written first and the kept hosts follow them.
    EXPECT_EQ(std::prev(config["dns"].end()).key(), "hosts");
    // Address and port are forced, 5353 becoming 53, while the inbound's own network choice stays.
    EXPECT_EQ(compactJson(config["inbounds"][0]["settings"]),
              QStringLiteral(R"({"address":"%1","port":53,"network":"udp"})").arg(firstIpv4DnsResolver()));
    // Protocol and settings are replaced, even settings that are no object, and the unrelated key
    // is left alone.
    EXPECT_EQ(compactJson(config["outbounds"]),
              R"([{"tag":"outDns","protocol":"freedom","settings":{"domainStrategy":"UseIP"},"extra":1}])");
    // Five rules go in and five come out. Three old ones give way to the new DNS rules, including
    // the one listing dnsQuery next to another tag. The rule for port 5353 is not plain DNS and
    // stays, as does the domain rule, which shows as null for want of tag and port.
    EXPECT_EQ(ruleSummary(config),
              (QStringList{R"("53"->outDns)", R"(["inDns"]->outDns)", R"(["dnsQuery"]->proxy)", "5353->outDns",
                           "null->direct"}));
    EXPECT_EQ(config["routing"]["domainStrategy"], "IPIfNonMatch");
}
