/*
 * Pins the built-in configuration as exact text. A hand-written golden holds the structure and key
 * order, while its placeholders are filled from the same settings functions the configuration is
 * expected to use, so changing a setting's value does not break the comparison but moving a key
 * does. Further tests check the length and encoding of those settings, that edits to one returned
 * configuration do not reach another, and that the server maps built from the locations carry this
 * same configuration.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/connection_settings.h"
#include "connection/catalog/server_location.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// The template with the build settings filled in.
QString goldenTemplate()
{
    // The comparison is made on text, so key order matters here as much as the values. Each marker
    // between @ signs stands inside JSON quotes and is replaced below.
    QString golden = QStringLiteral(
        R"({"log":{},"inbounds":[)"
        R"({"listen":"127.0.0.1","settings":{"method":"chacha20-ietf-poly1305","password":"@SSPASS@","ota":true,"network":"tcp,udp","udp":false,"level":8},"protocol":"shadowsocks","tag":"socks","port":58369,"sniffing":{"domainsExcluded":["@SNIFF@"],"enabled":true,"destOverride":["tls","http","quic"]}},)"
        R"({"listen":"127.0.0.1","settings":{"udp":true,"auth":"noauth","userLevel":8},"port":1087,"protocol":"socks","tag":"directSocks"},)"
        R"({"listen":"[::1]","settings":{"address":"[::1]"},"port":58370,"protocol":"dokodemo-door","tag":"api"},)"
        R"({"listen":"127.0.0.1","settings":{"timeout":10,"port":53,"userLevel":0,"network":"tcp,udp","address":"@DNS0@"},"port":58371,"protocol":"dokodemo-door","tag":"inDns"}],)"
        R"("outbounds":[)"
        R"({"mux":{"enabled":false,"xudpConcurrency":128,"concurrency":50,"xudpProxyUDP443":"allow"},"tag":"proxy",)"
        R"("settings":{"vnext":[{"address":"@PROXY@","port":443,"users":[{"level":8,"email":"","flow":"xtls-rprx-vision","id":"@UUID@","encryption":"none"}]}]},)"
        R"("streamSettings":{"tcpSettings":{"header":{"type":"none"}},"security":"reality","network":"tcp","realitySettings":{"spiderX":"/","serverName":"@SNI@","show":false,"publicKey":"@PBK@","fingerprint":"chrome","shortId":"@SID@"}},"protocol":"vless"},)"
        R"({"settings":{"fragment":{"packets":"tlshello","interval":"10-100","length":"80-250"},"userLevel":8},"protocol":"freedom","tag":"fragment","streamSettings":{"sockopt":{"tcpNoDelay":true}}},)"
        R"({"settings":{"domainStrategy":"UseIP"},"protocol":"freedom","tag":"outDns"}],)"
        R"("api":{"tag":"api","services":["StatsService"]},)"
        R"("dns":{"tag":"dnsQuery","disableCache":true,"disableFallbackIfMatch":true,"queryStrategy":"UseIP","servers":[{"skipFallback":false,"address":"@DNS0@"},{"skipFallback":false,"address":"@DNS1@"},{"skipFallback":false,"address":"@DNS2@"},{"skipFallback":false,"address":"@DNS3@"}],"disableFallback":true},)"
        R"("stats":{},)"
        R"("routing":{"rules":[{"type":"field","outboundTag":"api","inboundTag":["api"]},{"type":"field","outboundTag":"outDns","ip":["@DNS0@","@DNS1@","@DNS2@","@DNS3@"],"port":"53"},{"type":"field","outboundTag":"outDns","inboundTag":["inDns"]},{"type":"field","outboundTag":"proxy","inboundTag":["dnsQuery"]}],"balancers":[],"domainStrategy":"AsIs"},)"
        R"("policy":{"system":{"statsOutboundUplink":true,"statsOutboundDownlink":true,"statsInboundUplink":true,"statsInboundDownlink":true},"levels":{"8":{"uplinkOnly":1,"statsUserDownlink":false,"handshake":4,"connIdle":30,"bufferSize":0,"downlinkOnly":1,"statsUserUplink":false}}},)"
        R"("transport":{}})");
    // The loop reads indexes 0 to 3, so at least four resolvers must exist; SettingsHaveTheirForms
    // checks for exactly four.
    const QStringList dns = xrayDnsResolvers();
    // Replaces each occurrence: @DNS0@ stands in three places (the inDns address, the server list
    // and the port 53 rule), the other markers in two.
    for (int i = 0; i < 4; ++i)
        golden.replace(QStringLiteral("@DNS%1@").arg(i), dns[i]);
    // Values go in as they are, without JSON escaping, so a quote or backslash in a setting would
    // break the match. The domain list is joined with "," including the quotes, because the marker
    // already has the outer pair: a and b turn ["@SNIFF@"] into ["a","b"].
    return golden.replace(QStringLiteral("@SSPASS@"), localShadowsocksPassword())
        .replace(QStringLiteral("@SNIFF@"), sniffingExcludedDomains().join(QStringLiteral("\",\"")))
        .replace(QStringLiteral("@PROXY@"), baseProxyServerAddress())
        .replace(QStringLiteral("@UUID@"), baseVlessUserId())
        .replace(QStringLiteral("@SNI@"), baseRealityServerName())
        .replace(QStringLiteral("@PBK@"), baseRealityPublicKey())
        .replace(QStringLiteral("@SID@"), baseRealityShortId());
}

} // namespace

TEST(BaseXrayConfig, CompactJsonMatchesGolden) { EXPECT_EQ(compactJson(baseXrayConfig()), goldenTemplate()); }

TEST(BaseXrayConfig, CopiesAreIndependent)
{
    // Changes a number, removes a list entry and renames a tag, each at a different depth, so a
    // shared nested value would show up in b or in the next configuration returned.
    Json a = baseXrayConfig();
    const Json b = baseXrayConfig();
    a["inbounds"][0]["port"] = 1;
    a["routing"]["rules"].erase(0);
    a["outbounds"][0]["tag"] = "other";
    EXPECT_NE(a, b);
    // Also rules out that the edits to a reached a stored template from which later calls are
    // served.
    EXPECT_EQ(b, baseXrayConfig());
}

TEST(BaseXrayConfig, SettingsHaveTheirForms)
{
    ASSERT_EQ(xrayDnsResolvers().size(), 4);
    // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters when the padding is
    // left off.
    EXPECT_EQ(baseRealityPublicKey().size(), 43);
    // By default fromBase64 skips characters outside the alphabet, so one bad character among the
    // 43 would leave 42, which decode to only 31 bytes.
    EXPECT_EQ(QByteArray::fromBase64(baseRealityPublicKey().toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    EXPECT_EQ(baseRealityShortId().size(), 16);
    EXPECT_EQ(localShadowsocksPassword().size(), 6);
}

TEST(ServerLocation, BuiltInMapsCarryTheirCodeAndAFreshTemplate)
{
    const QList<Json> maps = toServerMaps(allServerLocations());
    // Stops the test here if the count is wrong, since the lines below index entries 1 and 3.
    ASSERT_EQ(maps.size(), 4);
    QStringList keys;
    // Collects the keys in stored order, so the check covers their sequence as well as their
    // presence.
    for (auto it = maps[1].begin(); it != maps[1].end(); ++it)
        keys << fromStd(it.key());
    EXPECT_EQ(keys, (QStringList{"id", "name", "flag", "code", "config"}));
    EXPECT_EQ(maps[1]["id"], "GB");
    EXPECT_EQ(maps[1]["code"], "GB");
    EXPECT_EQ(maps[1]["name"], "United Kingdom");
    EXPECT_EQ(maps[1]["flag"], "🇬🇧");
    EXPECT_EQ(maps[3]["config"], baseXrayConfig());
    EXPECT_EQ(textFormOf(ServerLocation::unitedKingdom), "ServerLocation.unitedKingdom");
}
