/*
 * Feeds VLESS links to ShareLinkConfigBuilder and compares the result as compact JSON, key order
 * included. outboundFromShareLink yields the proxy outbound alone, while buildFromShareLink sets
 * it into the template and hardens DNS. The remaining tests cover the decoding of query texts, the
 * messages for rejected links, and proxyEndpointOf, which reads the server address and port back
 * out of a configuration.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/share_link_config_builder.h"

#include "core/app_exception.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Gives the message of the FormatException a link causes. An exception of another type is not
// caught and fails the test.
QString formatErrorOf(const QString &link)
{
    try {
        ShareLinkConfigBuilder().buildFromShareLink(link);
    } catch (const FormatException &e) {
        return e.message();
    }
    // A marker instead of an empty text, so an accepted link cannot pass for an error with an
    // empty message.
    return QStringLiteral("<no error>");
}

// Written out apart from the template because the builder puts "concurrency" before
// "xudpConcurrency", the reverse of the template's order, and the comparison is textual.
const QString kMux =
    QStringLiteral(R"("mux":{"enabled":false,"concurrency":50,"xudpConcurrency":128,"xudpProxyUDP443":"allow"})");

} // namespace

TEST(ShareLink, RealityLinkBecomesTheProxyOutbound)
{
    // The blanks around the link must be trimmed before parsing. The query mixes plain and escaped
    // values (%2Fstart becomes /start), and the name after # must not turn up in the outbound.
    const QString link = QStringLiteral("  vless://1b2c3d4e-0000-4000-8000-00000000abcd@de1.example.net:8443"
                                        "?type=tcp&security=reality&sni=www.example.com&fp=firefox&pbk=AbC-_dE&sid="
                                        "0a1b&spx=%2Fstart&flow=xtls-rprx-vision"
                                        "#Germany%20One  ");
    const Json config = ShareLinkConfigBuilder().buildFromShareLink(link);
    EXPECT_EQ(
        compactJson(config["outbounds"][0]),
        QStringLiteral(R"({"protocol":"vless","tag":"proxy",)") + kMux
            + QStringLiteral(
                R"(,"settings":{"vnext":[{"address":"de1.example.net","port":8443,"users":[{"id":"1b2c3d4e-0000-4000-8000-00000000abcd","encryption":"none","level":8,"email":"","flow":"xtls-rprx-vision"}]}]},)"
                R"("streamSettings":{"network":"tcp","security":"reality","tcpSettings":{"header":{"type":"none"}},)"
                R"("realitySettings":{"show":false,"fingerprint":"firefox","serverName":"www.example.com","publicKey":"AbC-_dE","shortId":"0a1b","spiderX":"/start"}}})"));
    // The template's other outbounds stay behind it; DNS is hardened.
    ASSERT_EQ(config["outbounds"].size(), 3u);
    // The new outbound takes the place of the template's proxy at index 0, so the count stays at
    // three and the others keep their order.
    EXPECT_EQ(config["outbounds"][1]["tag"], "fragment");
    EXPECT_EQ(config["outbounds"][2]["tag"], "outDns");
    // The template starts with the api rule. Hardening puts three DNS rules in front, which moves
    // api from index 0 to 3.
    EXPECT_EQ(config["routing"]["rules"][0]["outboundTag"], "outDns");
    EXPECT_EQ(config["routing"]["rules"][3]["outboundTag"], "api");
    // Reads the endpoint back from the finished configuration, which ties the builder's layout to
    // what proxyEndpointOf looks for.
    EXPECT_EQ(proxyEndpointOf(config), (ProxyEndpoint{QStringLiteral("de1.example.net"), 8443}));
}

TEST(ShareLink, TransportAndSecurityVariants)
{
    // One link with the two parts of the outbound that vary. An empty userTail means the user must
    // have no "flow" key at all.
    struct Case {
        const char *link;
        const char *stream; // compact "streamSettings"
        const char *userTail; // after "email":""
    };
    // A missing parameter and an empty one differ. Without "type" the network is tcp, and without
    // "flow" as well the user gets xtls-rprx-vision; ws drops even a flow the link names. An empty
    // host is left out of the ws headers. For grpc, serviceName wins over path, and with neither
    // the name stays empty instead of becoming "/". "extra" remains a text holding JSON, not a
    // nested object. An unknown security such as xtls is copied through without a settings entry.
    const Case cases[] = {
        {"vless://u@h", R"({"network":"tcp","security":"none","tcpSettings":{"header":{"type":"none"}}})",
         R"(,"flow":"xtls-rprx-vision")"},
        {"vless://u@h?type=ws&flow=xtls-rprx-vision&path=%2Fws&host=cdn.example&security=tls&sni=s.example",
         R"({"network":"ws","security":"tls","wsSettings":{"path":"/ws","headers":{"Host":"cdn.example"}},"tlsSettings":{"serverName":"s.example","fingerprint":"chrome"}})",
         ""},
        {"vless://u@h?type=ws&host=", R"({"network":"ws","security":"none","wsSettings":{"path":"/","headers":{}}})",
         ""},
        {"vless://u@h?type=grpc&path=p1",
         R"({"network":"grpc","security":"none","grpcSettings":{"serviceName":"p1","multiMode":false}})", ""},
        {"vless://u@h?type=grpc&serviceName=svc&path=p1",
         R"({"network":"grpc","security":"none","grpcSettings":{"serviceName":"svc","multiMode":false}})", ""},
        {"vless://u@h?type=grpc",
         R"({"network":"grpc","security":"none","grpcSettings":{"serviceName":"","multiMode":false}})", ""},
        {"vless://u@h?type=splithttp&host=x.example&extra=%7B%22a%22%3A1%7D",
         R"({"network":"splithttp","security":"none","xhttpSettings":{"path":"/","mode":"auto","host":"x.example","extra":"{\"a\":1}"}})",
         ""},
        {"vless://u@h?type=xhttp&mode=packet-up&path=%2Fx",
         R"({"network":"xhttp","security":"none","xhttpSettings":{"path":"/x","mode":"packet-up"}})", ""},
        {"vless://u@h?type=httpupgrade&host=up.example",
         R"({"network":"httpupgrade","security":"none","httpupgradeSettings":{"path":"/","host":"up.example"}})", ""},
        {"vless://u@h?type=kcp&security=xtls", R"({"network":"kcp","security":"xtls"})", ""},
        // An empty type is present: network "" and no transport entry.
        {"vless://u@h?type=", R"({"network":"","security":"none"})", ""},
        // An empty flow without a type: tcp, but no flow on the user.
        {"vless://u@h?flow=", R"({"network":"tcp","security":"none","tcpSettings":{"header":{"type":"none"}}})", ""},
        {"vless://u@h?security=reality",
         R"({"network":"tcp","security":"reality","tcpSettings":{"header":{"type":"none"}},"realitySettings":{"show":false,"fingerprint":"chrome","serverName":"","publicKey":"","shortId":"","spiderX":"/"}})",
         R"(,"flow":"xtls-rprx-vision")"},
    };
    for (const Case &c : cases) {
        // The assertions below share their lines across the table's rows, so the link is what
        // tells a failing row.
        SCOPED_TRACE(c.link);
        const Json outbound = ShareLinkConfigBuilder::outboundFromShareLink(QString::fromUtf8(c.link));
        EXPECT_EQ(compactJson(outbound["streamSettings"]), QString::fromUtf8(c.stream));
        EXPECT_EQ(compactJson(outbound["settings"]["vnext"][0]["users"][0]),
                  QStringLiteral(R"({"id":"u","encryption":"none","level":8,"email":"")")
                      + QString::fromUtf8(c.userTail) + QStringLiteral("}"));
        // None of the links in the table gives a port, so each must fall back to 443.
        EXPECT_EQ(outbound["settings"]["vnext"][0]["port"], 443);
    }
}

TEST(ShareLink, HostsPortsAndEscapes)
{
    // The upper-case scheme is accepted, and the IPv6 host loses its brackets and becomes lower
    // case. In the path, plus signs must turn into blanks before percent-decoding: the other way
    // round, %2B would first become + and then end up as a blank.
    const Json v6 = ShareLinkConfigBuilder::outboundFromShareLink(
        QStringLiteral("VLESS://id%3Ax@[2001:DB8::1]:2053?encryption=none&path=%2Fa+b%20c%2B&type=ws&host=a+b"));
    EXPECT_EQ(v6["settings"]["vnext"][0]["address"], "2001:db8::1");
    EXPECT_EQ(v6["settings"]["vnext"][0]["port"], 2053);
    // The user id is taken as written, without percent-decoding.
    EXPECT_EQ(v6["settings"]["vnext"][0]["users"][0]["id"], "id%3Ax");
    // "+" is a blank, "%2B" a plus, in keys and values alike.
    EXPECT_EQ(v6["streamSettings"]["wsSettings"]["path"], "/a b c+");
    EXPECT_EQ(v6["streamSettings"]["wsSettings"]["headers"]["Host"], "a b");

    // A piece is split at its first "=", so c keeps "й=x". A piece without "=" gets an empty
    // value, a malformed escape such as %zz stays as written, and the later of two equal keys
    // wins.
    const auto params = decodeFormQuery(QStringLiteral("a+b=1&&c=%D0%B9=x&flag&c2=%zz&a+b=2"));
    EXPECT_EQ(params.value("a b"), "2");
    EXPECT_EQ(params.value("c"), QString::fromUtf8("й=x"));
    EXPECT_TRUE(params.contains("flag"));
    EXPECT_EQ(params.value("flag"), "");
    EXPECT_EQ(params.value("c2"), "%zz");

    // A colon with no digits after it counts as no port given.
    EXPECT_EQ(ShareLinkConfigBuilder::outboundFromShareLink(
                  QStringLiteral("vless://u@198.51.100.7:"))["settings"]["vnext"][0]["port"],
              443);
}

TEST(ShareLink, RejectedLinksNeverQuoteTheLink)
{
    // Stands in the user id's place. Whoever holds that id can use the server, so it must not leak
    // into messages that may be shown or logged.
    const QString secret = QStringLiteral("5ec7e7aa-1111-4222-8333-444455556666");
    // Only the scheme is named, not the rest of the link.
    EXPECT_EQ(formatErrorOf("vmess://" + secret + "@h"), "Unsupported link scheme: vmess");
    EXPECT_EQ(formatErrorOf("vless://h.example:443?type=tcp"), "VLESS link does not contain user id");
    // Without "//" there is no authority part, so the text after the colon is not taken for a user
    // id.
    EXPECT_EQ(formatErrorOf("vless:" + secret), "VLESS link does not contain user id");
    EXPECT_EQ(formatErrorOf("vless://" + secret + "@:443"), "VLESS link does not contain server host");
    // In turn: a blank in the host, a port above 65535, an unclosed bracket, a scheme starting
    // with a digit, a cut-off escape and no scheme. All share one fixed message.
    for (const QString &bad : {QString("vless://" + secret + "@h b"), QString("vless://" + secret + "@h:99999"),
                               QString("vless://" + secret + "@[2001:db8::1"), QString("1vless://" + secret + "@h"),
                               QString("vless://" + secret + "@h?x=%4"), QString("no scheme " + secret)}) {
        const QString message = formatErrorOf(bad);
        EXPECT_EQ(message, "Invalid share link: not a valid URI") << qPrintable(bad);
        // Still guards the id if the expected wording above is changed some day.
        EXPECT_FALSE(message.contains(secret));
    }
}

TEST(ProxyEndpoint, NeedsTextAddressAndIntegerPort)
{
    // The template's own endpoint qualifies first, so the failure further down comes from the
    // port's type alone.
    Json config = baseXrayConfig();
    EXPECT_TRUE(proxyEndpointOf(config).has_value());
    // A port given as text does not count, even when its digits are valid.
    config["outbounds"][0]["settings"]["vnext"][0]["port"] = "443";
    EXPECT_FALSE(proxyEndpointOf(config).has_value());

    // A later qualifying proxy outbound is still found.
    config["outbounds"].push_back(
        Json{{"tag", "proxy"}, {"settings", Json{{"vnext", Json::array({Json{{"address", " h "}, {"port", 1}}})}}}});
    // The address comes back untrimmed, blanks included, and the search has passed over the first
    // proxy outbound with its text port.
    EXPECT_EQ(proxyEndpointOf(config), (ProxyEndpoint{QStringLiteral(" h "), 1}));
    // "outbounds" of the wrong type gives no endpoint instead of an exception.
    EXPECT_FALSE(proxyEndpointOf(Json{{"outbounds", Json::object()}}).has_value());
}
