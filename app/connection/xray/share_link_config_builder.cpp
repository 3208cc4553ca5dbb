/*
 * Converts a VLESS share link into an Xray configuration and reads server endpoints back out of
 * one. A link is split and checked by parseLink while still percent-encoded, its query is decoded
 * into a map, and streamSettingsOf turns that map into transport and security settings.
 * buildFromShareLink puts the resulting outbound in place of the base configuration's "proxy"
 * entry and applies DNS hardening last. The reading functions go the other way, finding servers
 * through the same tag. Unusable links end in a FormatException, whereas incomplete configurations
 * merely yield no endpoint.
 */
#include "connection/xray/share_link_config_builder.h"

#include "connection/xray/base_xray_config.h"
#include "connection/xray/xray_dns_hardening.h"

#include "core/app_exception.h"

namespace tavin {

namespace {

// ASCII ranges on purpose: QChar::isLetter and QChar::isDigit also accept characters of other
// scripts, which a URI may carry only in escaped form.
bool isAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHex(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isUnreserved(QChar c) { return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
bool isSubDelim(QChar c) { return QStringView(u"!$&'()*+,;=").contains(c); }

// Every character is allowed by `allowed` or starts a valid percent escape.
template <typename Allowed>
bool allCharsValid(QStringView text, Allowed allowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // Two characters must follow the percent sign. In "a%4" the sign is at 1 and the size
            // is 3, so 1 + 2 >= 3 rejects it before text[i + 2] is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!allowed(c))
            return false;
    }
    return true;
}

bool isPchar(QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':' || c == u'@'; }

// Expects a character that isHex accepts; others give a meaningless number. For example 'F'
// becomes 'f', 5 places after 'a', hence 15.
int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    return (c.toLower().unicode() - u'a') + 10;
}

// Percent escapes to bytes, read as UTF-8; an invalid escape stays as written.
QString percentDecode(QStringView text, bool plusIsBlank)
{
    // Bytes are collected first and decoded together, because one character may span several
    // escapes: "%C3%A9" becomes the bytes 195 (12 * 16 + 3) and 169, which only as a pair read as
    // "é".
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (plusIsBlank && c == u'+') {
            bytes.append(' ');
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    return QString::fromUtf8(bytes);
}

// The parts of a link that the builder uses. The path and the fragment are checked but not kept. A
// missing port and an empty one ("host:") both leave `port` unset.
struct ParsedLink {
    QString scheme; // lower case
    QString userInfo; // as written
    QString host; // IPv6 without brackets
    std::optional<int> port;
    std::optional<QString> query;
};

[[noreturn]] void invalidLink()
{
    // The link itself is never part of the message.
    throw FormatException(QStringLiteral("Invalid share link: not a valid URI"));
}

// Checks the text between the brackets by its characters, not by the number or length of its
// groups. A leading "v" marks the RFC's form for future address versions, which allows a wider
// set.
bool validIpv6Literal(QStringView text)
{
    if (text.isEmpty())
        return false;
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        return allCharsValid(text, [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; });
    for (QChar c : text) {
        if (!(isHex(c) || c == u':' || c == u'.'))
            return false;
    }
    return text.contains(u':');
}

// RFC 3986 generic syntax, as far as a share link needs it.
ParsedLink parseLink(const QString &text)
{
    ParsedLink out;
    const qsizetype colon = text.indexOf(u':');
    // Covers both a text without a colon (-1) and an empty scheme (0). It also guarantees that
    // text[0] exists before it is read.
    if (colon <= 0 || !isAlpha(text[0]))
        invalidLink();
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!(isAlpha(c) || isDigit(c) || c == u'+' || c == u'-' || c == u'.'))
            invalidLink();
    }
    out.scheme = text.left(colon).toLower();

    QStringView rest = QStringView(text).mid(colon + 1);
    // The fragment is cut off before the query, since a "?" after "#" belongs to the fragment. The
    // query goes next, so that a "/" or "@" inside it cannot be taken for part of the path or
    // authority.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        if (!allCharsValid(rest.mid(hash + 1), [](QChar c) { return isPchar(c) || c == u'/' || c == u'?'; }))
            invalidLink();
        rest = rest.left(hash);
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        const QStringView query = rest.mid(question + 1);
        if (!allCharsValid(query, [](QChar c) { return isPchar(c) || c == u'/' || c == u'?'; }))
            invalidLink();
        out.query = query.toString();
        rest = rest.left(question);
    }

    QStringView path = rest;
    // Without "//" there is no authority: user info and host stay empty, and outboundFromShareLink
    // rejects the link for that reason.
    if (rest.startsWith(u"//")) {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        const QStringView authority = slash >= 0 ? rest.left(slash) : rest;
        path = slash >= 0 ? rest.mid(slash) : QStringView();

        QStringView hostPort = authority;
        // The first "@" ends the user info. A further "@" lands in the host or port, whose checks
        // do not allow it.
        if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
            const QStringView userInfo = authority.left(at);
            if (!allCharsValid(userInfo, [](QChar c) { return isUnreserved(c) || isSubDelim(c) || c == u':'; }))
                invalidLink();
            out.userInfo = userInfo.toString();
            hostPort = authority.mid(at + 1);
        }

        QStringView portText;
        bool hasPort = false;
        // Brackets are handled separately because the colons inside an IPv6 address would
        // otherwise look like port separators. After "]" only nothing or ":port" may follow.
        if (hostPort.startsWith(u'[')) {
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0 || !validIpv6Literal(hostPort.mid(1, close - 1)))
                invalidLink();
            out.host = hostPort.mid(1, close - 1).toString().toLower();
            const QStringView after = hostPort.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(u':'))
                    invalidLink();
                portText = after.mid(1);
                hasPort = true;
            }
        } else {
            QStringView host = hostPort;
            // Splits at the last colon. An IPv6 address without brackets fails the check below:
            // "fe80::1" leaves "fe80:" as host, and a colon is not allowed there.
            if (const qsizetype portColon = hostPort.lastIndexOf(u':'); portColon >= 0) {
                host = hostPort.left(portColon);
                portText = hostPort.mid(portColon + 1);
                hasPort = true;
            }
            if (!allCharsValid(host, [](QChar c) { return isUnreserved(c) || isSubDelim(c); }))
                invalidLink();
            // Decoded only after the check, so an escape cannot alter how the authority was split.
            // "+" stays a plus sign, as the blank rule belongs to form queries.
            out.host = percentDecode(host, false).toLower();
        }
        if (hasPort && !portText.isEmpty()) {
            // Five digits at most keeps toInt far from overflow. "99999" gets through to the range
            // check and fails there, while "00443" is accepted as 443.
            if (portText.size() > 5)
                invalidLink();
            for (QChar c : portText) {
                if (!isDigit(c))
                    invalidLink();
            }
            const int port = portText.toInt();
            if (port > 65535)
                invalidLink();
            out.port = port;
        }
    }
    if (!allCharsValid(path, [](QChar c) { return isPchar(c) || c == u'/'; }))
        invalidLink();
    return out;
}

// The default applies only when the key is missing. With "path=" the result is empty text, not the
// "/" a caller passes as default.
QString param(const QMap<QString, QString> &params, const QString &key, const QString &absent)
{
    const auto it = params.constFind(key);
    return it == params.constEnd() ? absent : *it;
}

// Treats an empty value like a missing key, for settings that should be left out of the JSON
// rather than written empty.
std::optional<QString> nonEmptyParam(const QMap<QString, QString> &params, const QString &key)
{
    const auto it = params.constFind(key);
    if (it == params.constEnd() || it->isEmpty())
        return std::nullopt;
    return *it;
}

// Chooses the transport block by `type` and the security block by `security`, independently of
// each other. A value without a branch here is still written to "network" or "security", just with
// no settings block beside it.
Json streamSettingsOf(const QMap<QString, QString> &params, const QString &type, const QString &security)
{
    Json stream = Json::object();
    stream["network"] = toStd(type);
    stream["security"] = toStd(security);

    if (type == u"tcp") {
        stream["tcpSettings"] = Json{{"header", Json{{"type", "none"}}}};
    } else if (type == u"ws") {
        Json headers = Json::object();
        if (auto host = nonEmptyParam(params, QStringLiteral("host")))
            headers["Host"] = toStd(*host);
        stream["wsSettings"] =
            Json{{"path", toStd(param(params, QStringLiteral("path"), QStringLiteral("/")))}, {"headers", headers}};
    } else if (type == u"grpc") {
        // A serviceName key wins even when its value is empty; "path" is consulted only if the key
        // is absent.
        const QString serviceName = params.contains(QStringLiteral("serviceName"))
            ? params.value(QStringLiteral("serviceName"))
            : param(params, QStringLiteral("path"), QString());
        stream["grpcSettings"] = Json{{"serviceName", toStd(serviceName)}, {"multiMode", false}};
    } else if (type == u"xhttp" || type == u"splithttp") {
        Json xhttp = Json::object();
        xhttp["path"] = toStd(param(params, QStringLiteral("path"), QStringLiteral("/")));
        xhttp["mode"] = toStd(param(params, QStringLiteral("mode"), QStringLiteral("auto")));
        if (auto host = nonEmptyParam(params, QStringLiteral("host")))
            xhttp["host"] = toStd(*host);
        if (auto extra = nonEmptyParam(params, QStringLiteral("extra")))
            xhttp["extra"] = toStd(*extra);
        stream["xhttpSettings"] = xhttp;
    } else if (type == u"httpupgrade") {
        Json upgrade = Json::object();
        upgrade["path"] = toStd(param(params, QStringLiteral("path"), QStringLiteral("/")));
        if (auto host = nonEmptyParam(params, QStringLiteral("host")))
            upgrade["host"] = toStd(*host);
        stream["httpupgradeSettings"] = upgrade;
    }

    if (security == u"reality") {
        stream["realitySettings"] =
            Json{{"show", false},
                 {"fingerprint", toStd(param(params, QStringLiteral("fp"), QStringLiteral("chrome")))},
                 {"serverName", toStd(param(params, QStringLiteral("sni"), QString()))},
                 {"publicKey", toStd(param(params, QStringLiteral("pbk"), QString()))},
                 {"shortId", toStd(param(params, QStringLiteral("sid"), QString()))},
                 {"spiderX", toStd(param(params, QStringLiteral("spx"), QStringLiteral("/")))}};
    } else if (security == u"tls") {
        stream["tlsSettings"] =
            Json{{"serverName", toStd(param(params, QStringLiteral("sni"), QString()))},
                 {"fingerprint", toStd(param(params, QStringLiteral("fp"), QStringLiteral("chrome")))}};
    }
    return stream;
}

} // namespace

QMap<QString, QString> decodeFormQuery(const QString &query)
{
    QMap<QString, QString> out;
    // Splitting comes before decoding, so an escaped "&" or "=" remains part of its value:
    // "path=%2Fa%3Db&x" gives path "/a=b" and x as empty text.
    for (const QStringView pair : QStringView(query).split(u'&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf(u'=');
        const QStringView key = eq >= 0 ? pair.left(eq) : pair;
        const QStringView value = eq >= 0 ? pair.mid(eq + 1) : QStringView();
        out.insert(percentDecode(key, true), percentDecode(value, true));
    }
    return out;
}

Json ShareLinkConfigBuilder::outboundFromShareLink(const QString &link)
{
    // Blanks and line breaks around a pasted link are dropped first; inside the link they fail the
    // character checks.
    const ParsedLink uri = parseLink(link.trimmed());
    if (uri.scheme != u"vless")
        throw FormatException(QStringLiteral("Unsupported link scheme: ") + uri.scheme);
    if (uri.userInfo.isEmpty())
        throw FormatException(QStringLiteral("VLESS link does not contain user id"));
    if (uri.host.isEmpty())
        throw FormatException(QStringLiteral("VLESS link does not contain server host"));
    const int port = uri.port.value_or(443);
    const QMap<QString, QString> params = uri.query ? decodeFormQuery(*uri.query) : QMap<QString, QString>();

    const QString encryption = param(params, QStringLiteral("encryption"), QStringLiteral("none"));
    const QString type = param(params, QStringLiteral("type"), QStringLiteral("tcp"));
    const QString security = param(params, QStringLiteral("security"), QStringLiteral("none"));
    // Only tcp carries a flow. A tcp link without the key gets the default, while an explicit
    // "flow=" gives empty text, which leaves "flow" out of the user entry below.
    const QString flow =
        type == u"tcp" ? param(params, QStringLiteral("flow"), QStringLiteral("xtls-rprx-vision")) : QString();

    Json user = Json::object();
    user["id"] = toStd(uri.userInfo);
    user["encryption"] = toStd(encryption);
    // Has to match the "8" under the base configuration's policy levels, which holds the timeouts
    // for this user.
    user["level"] = 8;
    user["email"] = "";
    if (!flow.isEmpty())
        user["flow"] = toStd(flow);

    Json outbound = Json::object();
    outbound["protocol"] = "vless";
    outbound["tag"] = "proxy";
    outbound["mux"] =
        Json{{"enabled", false}, {"concurrency", 50}, {"xudpConcurrency", 128}, {"xudpProxyUDP443", "allow"}};
    outbound["settings"] = Json{
        {"vnext", Json::array({Json{{"address", toStd(uri.host)}, {"port", port}, {"users", Json::array({user})}}})}};
    outbound["streamSettings"] = streamSettingsOf(params, type, security);
    return outbound;
}

Json ShareLinkConfigBuilder::buildFromShareLink(const QString &link) const
{
    Json outbound = outboundFromShareLink(link);
    Json config = baseXrayConfig();

    Json outbounds = Json::array();
    if (auto it = config.find("outbounds"); it != config.end() && it->is_array()) {
        for (const Json &entry : *it)
            outbounds.push_back(entry);
    }
    bool replaced = false;
    // Replaces just the first entry tagged "proxy" and keeps its position. A missing tag reads as
    // null, which compares unequal instead of throwing.
    for (Json &entry : outbounds) {
        if (entry.is_object() && entry.value("tag", Json()) == "proxy") {
            entry = outbound;
            replaced = true;
            break;
        }
    }
    // Inserted in front because Xray uses the first outbound for traffic that no rule matches.
    if (!replaced)
        outbounds.insert(outbounds.begin(), outbound);
    config["outbounds"] = std::move(outbounds);

    // Comes last so that it works on the configuration with the link's outbound already in place.
    hardenXrayDns(config);
    return config;
}

// The pointers lead into `config`: they are valid only while it lives unchanged, so never pass a
// temporary and keep the result. Entries of an unexpected shape are skipped, and a config without
// an outbounds array gives an empty list.
std::vector<const Json *> proxyServersOf(const Json &config)
{
    std::vector<const Json *> servers;
    const auto outbounds = config.find("outbounds");
    if (outbounds == config.end() || !outbounds->is_array())
        return servers;
    for (const Json &entry : *outbounds) {
        if (!entry.is_object() || entry.value("tag", Json()) != "proxy")
            continue;
        const auto settings = entry.find("settings");
        if (settings == entry.end() || !settings->is_object())
            continue;
        const auto vnext = settings->find("vnext");
        if (vnext != settings->end() && vnext->is_array() && !vnext->empty() && vnext->front().is_object())
            servers.push_back(&vnext->front());
    }
    return servers;
}

std::optional<ProxyEndpoint> proxyEndpointOf(const Json &config)
{
    for (const Json *server : proxyServersOf(config)) {
        const auto address = server->find("address");
        const auto port = server->find("port");
        // A server that fails a test is passed over and the next one tried. A port written as
        // text, such as "443" in quotes, does not count, and the number's range is not checked.
        if (address != server->end() && address->is_string() && !address->get<std::string>().empty()
            && port != server->end() && port->is_number_integer()) {
            return ProxyEndpoint{fromStd(address->get<std::string>()), port->get<int>()};
        }
    }
    return std::nullopt;
}

} // namespace tavin
