/*
 * Builds the default Xray client configuration as a JSON tree: local inbounds, outbounds, DNS,
 * routing and policy. baseXrayConfig calls one helper per section and assembles the results; the
 * helpers read the service's values afresh on each call and share no mutable state. The sections
 * refer to one another by tag, so renaming a tag in one helper means renaming it in routing() as
 * well. Later steps match the same tags: the share-link builder swaps the outbound tagged "proxy",
 * and the TUN adapter assigns new ports to the four inbounds by tag.
 */
#include "connection/xray/base_xray_config.h"

#include "connection/xray/connection_settings.h"

namespace tavin {

Json jsonTextArray(const QStringList &items)
{
    // Starting from an explicit array keeps an empty list as [] in the output; a default Json
    // would be written as null.
    Json out = Json::array();
    for (const QString &item : items)
        out.push_back(toStd(item));
    return out;
}

namespace {

// Four listeners, all on loopback. The port numbers are defaults that adaptConfigForTun replaces
// by tag, so a tag changed here would silently keep its fixed port there.
Json inbounds()
{
    Json socks = Json::object();
    socks["listen"] = "127.0.0.1";
    socks["settings"] = Json{{"method", "chacha20-ietf-poly1305"},
                             {"password", toStd(localShadowsocksPassword())},
                             {"ota", true},
                             {"network", "tcp,udp"},
                             {"udp", false},
                             {"level", 8}};
    socks["protocol"] = "shadowsocks";
    socks["tag"] = "socks";
    socks["port"] = 58369;
    // Sniffing reads the host name from TLS, HTTP or QUIC traffic and uses it as the destination;
    // the excluded domains keep the address the client asked for.
    socks["sniffing"] = Json{{"domainsExcluded", jsonTextArray(sniffingExcludedDomains())},
                             {"enabled", true},
                             {"destOverride", Json::array({"tls", "http", "quic"})}};

    Json directSocks = Json{{"listen", "127.0.0.1"},
                            {"settings", Json{{"udp", true}, {"auth", "noauth"}, {"userLevel", 8}}},
                            {"port", 1087},
                            {"protocol", "socks"},
                            {"tag", "directSocks"}};

    // Entry point of the statistics API. It works only together with the top-level "api" section
    // and the first routing rule, which carry the same tag.
    Json api = Json{{"listen", "[::1]"},
                    {"settings", Json{{"address", "[::1]"}}},
                    {"port", 58370},
                    {"protocol", "dokodemo-door"},
                    {"tag", "api"}};

    // Relays whatever arrives here to port 53 of one resolver. An IPv4 resolver is preferred even
    // when the list also holds IPv6 addresses. policy() defines level 8 only, so userLevel 0 runs
    // with Xray's own defaults.
    Json inDns = Json{{"listen", "127.0.0.1"},
                      {"settings",
                       Json{{"timeout", 10},
                            {"port", 53},
                            {"userLevel", 0},
                            {"network", "tcp,udp"},
                            {"address", toStd(firstIpv4DnsResolver())}}},
                      {"port", 58371},
                      {"protocol", "dokodemo-door"},
                      {"tag", "inDns"}};

    return Json::array({socks, directSocks, api, inDns});
}

// Order matters: Xray sends traffic that no routing rule matches to the first outbound. No rule
// names the "socks" or "directSocks" inbound, so "proxy" has to stay in front for their traffic to
// reach the server.
Json outbounds()
{
    Json user = Json{{"level", 8},
                     {"email", ""},
                     {"flow", "xtls-rprx-vision"},
                     {"id", toStd(baseVlessUserId())},
                     {"encryption", "none"}};
    Json server = Json{{"address", toStd(baseProxyServerAddress())}, {"port", 443}, {"users", Json::array({user})}};
    Json reality = Json{{"spiderX", "/"},          {"serverName", toStd(baseRealityServerName())},
                        {"show", false},           {"publicKey", toStd(baseRealityPublicKey())},
                        {"fingerprint", "chrome"}, {"shortId", toStd(baseRealityShortId())}};
    Json proxy = Json::object();
    // With mux disabled the other three values have no effect; they would apply only once it is
    // enabled. outboundFromShareLink writes the same block, so the two should change together.
    proxy["mux"] =
        Json{{"enabled", false}, {"xudpConcurrency", 128}, {"concurrency", 50}, {"xudpProxyUDP443", "allow"}};
    proxy["tag"] = "proxy";
    proxy["settings"] = Json{{"vnext", Json::array({server})}};
    proxy["streamSettings"] = Json{{"tcpSettings", Json{{"header", Json{{"type", "none"}}}}},
                                   {"security", "reality"},
                                   {"network", "tcp"},
                                   {"realitySettings", reality}};
    proxy["protocol"] = "vless";

    Json fragment =
        Json{{"settings",
              Json{{"fragment", Json{{"packets", "tlshello"}, {"interval", "10-100"}, {"length", "80-250"}}},
                   {"userLevel", 8}}},
             {"protocol", "freedom"},
             {"tag", "fragment"},
             {"streamSettings", Json{{"sockopt", Json{{"tcpNoDelay", true}}}}}};

    Json outDns = Json{{"settings", Json{{"domainStrategy", "UseIP"}}}, {"protocol", "freedom"}, {"tag", "outDns"}};

    return Json::array({proxy, fragment, outDns});
}

// The tag labels the queries that Xray's DNS module sends itself, which lets routing() match them
// as if they came from an inbound called "dnsQuery".
Json dns()
{
    Json servers = Json::array();
    for (const QString &address : xrayDnsResolvers())
        servers.push_back(Json{{"skipFallback", false}, {"address", toStd(address)}});
    return Json{{"tag", "dnsQuery"},        {"disableCache", true}, {"disableFallbackIfMatch", true},
                {"queryStrategy", "UseIP"}, {"servers", servers},   {"disableFallback", true}};
}

// The first matching rule wins. A packet to a listed resolver on port 53 therefore leaves through
// outDns by the second rule, even when it carries the "dnsQuery" tag of the fourth. With "AsIs"
// names are not resolved for routing, so the "ip" rule sees only destinations that are already
// addresses.
Json routing()
{
    Json rules = Json::array();
    rules.push_back(Json{{"type", "field"}, {"outboundTag", "api"}, {"inboundTag", Json::array({"api"})}});
    rules.push_back(
        Json{{"type", "field"}, {"outboundTag", "outDns"}, {"ip", jsonTextArray(xrayDnsResolvers())}, {"port", "53"}});
    rules.push_back(Json{{"type", "field"}, {"outboundTag", "outDns"}, {"inboundTag", Json::array({"inDns"})}});
    rules.push_back(Json{{"type", "field"}, {"outboundTag", "proxy"}, {"inboundTag", Json::array({"dnsQuery"})}});
    return Json{{"rules", rules}, {"balancers", Json::array()}, {"domainStrategy", "AsIs"}};
}

Json policy()
{
    Json level = Json{{"uplinkOnly", 1}, {"statsUserDownlink", false}, {"handshake", 4},          {"connIdle", 30},
                      {"bufferSize", 0}, {"downlinkOnly", 1},          {"statsUserUplink", false}};
    // The key "8" is the level that the proxy user and several inbounds refer to; a different
    // number there would lose these timeouts. Traffic is counted per inbound and outbound, not per
    // user.
    return Json{{"system",
                 Json{{"statsOutboundUplink", true},
                      {"statsOutboundDownlink", true},
                      {"statsInboundUplink", true},
                      {"statsInboundDownlink", true}}},
                {"levels", Json{{"8", level}}}};
}

} // namespace

Json baseXrayConfig()
{
    Json config = Json::object();
    config["log"] = Json::object();
    config["inbounds"] = inbounds();
    config["outbounds"] = outbounds();
    config["api"] = Json{{"tag", "api"}, {"services", Json::array({"StatsService"})}};
    config["dns"] = dns();
    // An empty object is enough: its presence switches on the counters that policy() requests and
    // StatsService reports.
    config["stats"] = Json::object();
    config["routing"] = routing();
    config["policy"] = policy();
    config["transport"] = Json::object();
    return config;
}

} // namespace tavin
