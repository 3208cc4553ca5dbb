#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavin {

// 1–3 ASCII digits with a value of at most `max`.
std::optional<uint32_t> parseDecimalPart(QStringView text, uint32_t max);
// Exactly four "."-separated decimal parts (ASCII digits only, 0–255).
std::optional<uint32_t> ipv4ToInt(const QString &text);
QString intToIpv4(uint32_t value);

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
