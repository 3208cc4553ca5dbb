/*
 * Adapts an Xray configuration, in place, to run behind a TUN interface. adaptConfigForTun derives
 * an interface name from the clock and addresses from that name, makes sure the "outDns" outbound
 * and a rule for "tun" exist, writes the tun inbound and finally gives the local inbounds fresh
 * ports. Ports come from a finder that LocalPortAllocator wraps to keep them distinct within one
 * run. Running out of attempts throws StateError after earlier steps have already changed the
 * configuration, so a caller should discard it then.
 */
#include "connection/xray/tun_config_adapter.h"

#include "connection/xray/xray_texts.h"

#include "connection/xray/xray_json.h"

#include "connection/net/owned_socket.h"

#include "core/app_exception.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace tavin {

QString tunInterfaceNameAt(qint64 epochMilliseconds)
{
    // The last four digits of the time, without padding: a time ending in 2345 gives "vara2345",
    // one ending in 0007 gives "vara7". At most eight characters, within Linux's limit of 15, but
    // names repeat every ten seconds.
    return QStringLiteral("vara") + QString::number(epochMilliseconds % 10000);
}

QString newTunInterfaceName(const Clock &clock) { return tunInterfaceNameAt(clock.now().toMSecsSinceEpoch()); }

TunAddresses tunAddressesForName(const QString &name)
{
    // The same name always gives the same addresses. "vara7" hashes to 111977821, whose low 16
    // bits are 165 and 93 as bytes. Masking 93 with 252 gives 92, the base of a /30 block, and
    // adding 1 its first host: 198.18.165.93. The IPv6 group is the same 16 bits in hex,
    // fd00:198:18:a55d::1.
    quint64 h = 0;
    for (QChar c : name)
        h = (h * 31 + c.unicode()) % (quint64(1) << 31);
    TunAddresses out;
    out.ipv4 = QStringLiteral("198.18.%1.%2/30").arg((h >> 8) & 255).arg((h & 252) + 1);
    out.ipv6 = QStringLiteral("fd00:198:18:%1::1/126").arg(QString::number(h & 65535, 16));
    return out;
}

namespace {

// Fills `storage` for host:port; false for anything but the two loopback forms.
bool loopbackAddress(const QString &host, int port, sockaddr_storage &storage, socklen_t &length)
{
    // Clears fields that are not set below, such as the IPv6 scope, and leftovers when probeOnce
    // fills the same storage again. Any numeric IPv4 or IPv6 address is accepted, but host names
    // are not resolved.
    std::memset(&storage, 0, sizeof storage);
    const QByteArray text = host.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&storage);
    if (inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(port));
        length = sizeof(sockaddr_in);
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    if (inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(port));
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

std::optional<int> probeOnce(const QString &host, bool udpCheck)
{
    sockaddr_storage address;
    socklen_t length = 0;
    // Port 0 lets the kernel pick a free port at bind; getsockname then tells which one it was.
    if (!loopbackAddress(host, 0, address, length))
        return std::nullopt;
    OwnedSocket tcp(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (tcp.fd < 0 || ::bind(tcp.fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(tcp.fd, 1) != 0)
        return std::nullopt;
    sockaddr_storage bound;
    socklen_t boundLength = sizeof bound;
    if (::getsockname(tcp.fd, reinterpret_cast<sockaddr *>(&bound), &boundLength) != 0)
        return std::nullopt;
    const int port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    if (udpCheck) {
        // Tries the same number for UDP while the TCP socket still holds it, because an inbound
        // serving both needs one port free in both protocols. A clash returns nothing, and
        // findFreeLocalPort starts over with a new port.
        loopbackAddress(host, port, address, length);
        OwnedSocket udp(::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (udp.fd < 0 || ::bind(udp.fd, reinterpret_cast<sockaddr *>(&address), length) != 0)
            return std::nullopt;
    }
    return port;
}

bool anyEntryTagged(const Json &list, const char *tag)
{
    if (!list.is_array())
        return false;
    for (const Json &entry : list) {
        if (memberOf(entry, "tag") == tag)
            return true;
    }
    return false;
}

// Leaves the configuration alone if some rule already lists "tun" in an inboundTag array, whatever
// outbound it names. Otherwise the rule is appended last, so that existing rules, such as those
// for DNS, are matched first.
void ensureTunRule(Json &config)
{
    Json routing = memberOf(config, "routing").is_object() ? config["routing"] : Json::object();
    Json rules = memberOf(routing, "rules").is_array() ? routing["rules"] : Json::array();
    for (const Json &rule : rules) {
        const Json &inbound = memberOf(rule, "inboundTag");
        if (inbound.is_array() && std::find(inbound.begin(), inbound.end(), Json("tun")) != inbound.end())
            return;
    }
    rules.push_back(Json{{"type", "field"}, {"inboundTag", Json::array({"tun"})}, {"outboundTag", "proxy"}});
    routing["rules"] = std::move(rules);
    config["routing"] = std::move(routing);
}

} // namespace

int findFreeLocalPort(const QString &host, bool udpCheck)
{
    // Each round asks the kernel for another port. A host that is not a numeric address fails all
    // 50 rounds and ends in the error too.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (auto port = probeOnce(host, udpCheck))
            return *port;
    }
    throw StateError(QString::fromUtf8(xray_texts::noFreeLocalPort));
}

int LocalPortAllocator::allocateUniquePort(const QString &host, bool udpCheck)
{
    // The finder may return a number it gave before, since nothing has bound it yet; such a repeat
    // uses up one of the 30 attempts.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const int port = m_finder(host, udpCheck);
        if (!m_handedOut.contains(port)) {
            m_handedOut.insert(port);
            return port;
        }
    }
    throw StateError(QString::fromUtf8(xray_texts::noUniqueLocalPort));
}

std::optional<QString> adaptConfigForTun(Json &config, const TunAdaptationOptions &options)
{
    // Returns before anything is modified, so an empty result means the configuration is
    // unchanged.
    if (!memberOf(config, "inbounds").is_array())
        return std::nullopt;

    Json inbounds = config["inbounds"];
    // options.clock is dereferenced without a check and must be set.
    const QString name = newTunInterfaceName(*options.clock);
    const TunAddresses addresses = tunAddressesForName(name);
    const Json addressList = Json::array({toStd(addresses.ipv4), toStd(addresses.ipv6)});

    if (!anyEntryTagged(memberOf(config, "outbounds"), "outDns")) {
        Json outbounds = memberOf(config, "outbounds").is_array() ? config["outbounds"] : Json::array();
        outbounds.push_back(Json{{"protocol", "freedom"}, {"tag", "outDns"}});
        config["outbounds"] = std::move(outbounds);
    }

    ensureTunRule(config);

    Json *tun = nullptr;
    for (Json &entry : inbounds) {
        if (memberOf(entry, "protocol") == "tun") {
            tun = &entry;
            break;
        }
    }
    if (tun) {
        // Keeps settings of an existing tun inbound that are not named here and overwrites the
        // rest. Several keys are written in two spellings with equal values; change both together,
        // and the new inbound in the other branch as well.
        Json settings = memberOf(*tun, "settings").is_object() ? (*tun)["settings"] : Json::object();
        settings["name"] = toStd(name);
        settings["autoRoute"] = false;
        settings["auto_route"] = false;
        settings["strictRoute"] = false;
        settings["strict_route"] = false;
        settings["stack"] = "gvisor";
        settings["Stack"] = "gvisor";
        settings["mtu"] = 1500;
        settings["MTU"] = 1500;
        settings["address"] = addressList;
        settings["inet4_address"] = Json::array({toStd(addresses.ipv4)});
        settings["inet6_address"] = Json::array({toStd(addresses.ipv6)});
        (*tun)["settings"] = std::move(settings);
    } else {
        inbounds.push_back(
            Json{{"tag", "tun"},
                 {"port", 0},
                 {"protocol", "tun"},
                 {"settings",
                  Json{{"name", toStd(name)},
                       {"mtu", 1500},
                       {"MTU", 1500},
                       {"stack", "gvisor"},
                       {"Stack", "gvisor"},
                       {"autoRoute", false},
                       {"auto_route", false},
                       {"strictRoute", false},
                       {"strict_route", false},
                       {"address", addressList},
                       {"inet4_address", Json::array({toStd(addresses.ipv4)})},
                       {"inet6_address", Json::array({toStd(addresses.ipv6)})}}},
                 {"sniffing", Json{{"enabled", true}, {"destOverride", Json::array({"tls", "http", "quic"})}}}});
    }
    // The local copy is moved from here, so the port loop below has to go through
    // config["inbounds"].
    config["inbounds"] = std::move(inbounds);

    // The api inbound listens on the IPv6 loopback; the others on 127.0.0.1.
    LocalPortAllocator allocator(options.portFinder);
    const QString v4 = QStringLiteral("127.0.0.1");
    // All four ports are allocated in this order, even when an inbound is absent. Only "api" skips
    // the UDP check. Sharing one allocator keeps the four numbers different from each other.
    const std::pair<const char *, int> ports[] = {
        {"socks", allocator.allocateUniquePort(v4, true)},
        {"directSocks", allocator.allocateUniquePort(v4, true)},
        {"api", allocator.allocateUniquePort(QStringLiteral("::1"), false)},
        {"inDns", allocator.allocateUniquePort(v4, true)},
    };
    for (Json &entry : config["inbounds"]) {
        const Json &tag = memberOf(entry, "tag");
        // The tun inbound keeps its port as it is. An inbound whose tag is not in the table also
        // keeps the port it had.
        if (!tag.is_string() || memberOf(entry, "protocol") == "tun")
            continue;
        for (const auto &[key, port] : ports) {
            if (tag == key)
                entry["port"] = port;
        }
    }
    return name;
}

} // namespace tavin
