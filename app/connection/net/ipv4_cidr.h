#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavin {

// An IPv4 network: address (first octet in the highest byte) and prefix length.
struct Ipv4Cidr {
    uint32_t address = 0;
    int prefixLength = 0;

    // Exactly "a.b.c.d/n" with decimal parts in range; anything else gives none.
    static std::optional<Ipv4Cidr> parse(const QString &text);
    // Whether `other` lies inside this network.
    bool contains(const Ipv4Cidr &other) const;
    uint32_t mask() const;
    QString toString() const;
    bool operator==(const Ipv4Cidr &) const = default;
};

} // namespace tavin
