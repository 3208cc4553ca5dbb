/*
 * Converts IPv4 addresses and networks between text and a 32-bit number with the first octet on
 * top. Both the address parser and the network parser rest on one strict decimal reader, and a bad
 * part makes the whole parse give no value.
 */
#include "connection/net/ipv4_cidr.h"

#include <QStringList>

namespace tavin {

std::optional<uint32_t> parseDecimalPart(QStringView text, uint32_t max)
{
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    uint32_t value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

std::optional<uint32_t> ipv4ToInt(const QString &text)
{
    const auto parts = QStringView(text).split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    uint32_t value = 0;
    for (const QStringView part : parts) {
        const auto octet = parseDecimalPart(part, 255);
        if (!octet)
            return std::nullopt;
        value = (value << 8) | *octet;
    }
    return value;
}

QString intToIpv4(uint32_t value)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(value >> 24)
        .arg((value >> 16) & 255)
        .arg((value >> 8) & 255)
        .arg(value & 255);
}

std::optional<Ipv4Cidr> Ipv4Cidr::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    const QString &prefix = parts[1];
    // The length test refuses "/024", which parseDecimalPart() alone would accept as 24.
    const auto length = prefix.size() <= 2 ? parseDecimalPart(prefix, 32) : std::nullopt;
    const auto address = ipv4ToInt(parts[0]);
    if (!length || !address)
        return std::nullopt;
    return Ipv4Cidr{*address, int(*length)};
}

// /0 needs its own case because shifting a 32-bit value by 32 is undefined; /8 gives 0xFF000000.
uint32_t Ipv4Cidr::mask() const { return prefixLength == 0 ? 0u : ~uint32_t(0) << (32 - prefixLength); }

bool Ipv4Cidr::contains(const Ipv4Cidr &other) const
{
    // A shorter prefix is a larger network, so a /8 can't lie inside a /16 even when the masked
    // addresses agree.
    if (other.prefixLength < prefixLength)
        return false;
    return (address & mask()) == (other.address & mask());
}

QString Ipv4Cidr::toString() const { return intToIpv4(address) + QLatin1Char('/') + QString::number(prefixLength); }

} // namespace tavin
