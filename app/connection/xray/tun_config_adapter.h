#pragma once

#include "core/clock.h"
#include "core/json_readers.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tavin {

// "vara" followed by the epoch milliseconds modulo 10000 (vara0 … vara9999).
QString newTunInterfaceName(const Clock &clock = Clock::system());
QString tunInterfaceNameAt(qint64 epochMilliseconds);

struct TunAddresses {
    QString ipv4; // "198.18.x.y/30"
    QString ipv6; // "fd00:198:18:xxxx::1/126"
};
// Addresses derived from a hash of the device name, so each name gets its own pair.
TunAddresses tunAddressesForName(const QString &name);

// A loopback port that was free when probed: a TCP listener on `host` with
// port 0, and with `udpCheck` also a UDP socket bound on the same port. Up to
// 50 attempts, then a StateError.
int findFreeLocalPort(const QString &host, bool udpCheck);

// Hands out ports not yet handed out during one adaptation.
class LocalPortAllocator {
public:
    using Finder = std::function<int(const QString &host, bool udpCheck)>;
    explicit LocalPortAllocator(Finder finder = findFreeLocalPort) : m_finder(std::move(finder)) {}

    // Up to 30 probes, then a StateError.
    int allocateUniquePort(const QString &host, bool udpCheck = false);

private:
    Finder m_finder;
    QSet<int> m_handedOut;
};

struct TunAdaptationOptions {
    const Clock *clock = &Clock::system();
    LocalPortAllocator::Finder portFinder = findFreeLocalPort;
};

// Makes the configuration drive a TUN device: a fresh device name and address
// pair, the "tun" inbound added or patched, an "outDns" outbound and a rule
// from "tun" to "proxy", and the four local inbounds moved to distinct free
// loopback ports. Returns the device name, or nothing when the configuration
// has no inbound list (it is then left alone). Fails only with the port errors.
std::optional<QString> adaptConfigForTun(Json &config, const TunAdaptationOptions &options = {});

} // namespace tavin
