#include "connection/net/ipv4_cidr.h"

#include "connection/split_tunnel/bypass_prefixes.h"

#include <QStringList>

#include <algorithm>

namespace tavin {

std::optional<Ipv4Cidr> Ipv4Cidr::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    const QString &prefix = parts[1];
    if (prefix.isEmpty() || prefix.size() > 2 || !std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    const int length = prefix.toInt();
    const auto address = ipv4ToInt(parts[0]);
    if (length > 32 || !address)
        return std::nullopt;
    return Ipv4Cidr{*address, length};
}

uint32_t Ipv4Cidr::mask() const
{
    return prefixLength == 0 ? 0u : ~uint32_t(0) << (32 - prefixLength);
}

bool Ipv4Cidr::contains(const Ipv4Cidr &other) const
{
    if (other.prefixLength < prefixLength)
        return false;
    return (address & mask()) == (other.address & mask());
}

QString Ipv4Cidr::toString() const { return intToIpv4(address) + QLatin1Char('/') + QString::number(prefixLength); }

} // namespace tavin
