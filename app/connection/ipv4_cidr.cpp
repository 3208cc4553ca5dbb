#include "connection/ipv4_cidr.h"

#include <QStringList>

namespace tavin {

namespace {
std::optional<int> decimalInRange(const QString &text, int max)
{
    // Three digits at most keep the value below 1000, so the sum can't overflow; leading zeros
    // pass, and "010" reads as 10.
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<Ipv4Cidr> Ipv4Cidr::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto prefix = decimalInRange(parts[1], 32);
    if (!prefix)
        return std::nullopt;
    const QStringList octets = parts[0].split(QLatin1Char('.'));
    if (octets.size() != 4)
        return std::nullopt;
    uint32_t address = 0;
    for (const QString &octet : octets) {
        const auto value = decimalInRange(octet, 255);
        if (!value)
            return std::nullopt;
        address = (address << 8) | uint32_t(*value);
    }
    return Ipv4Cidr{address, *prefix};
}

uint32_t Ipv4Cidr::mask() const
{
    // Shifting a 32-bit value by 32 is undefined in C++, so /0 is handled apart; /24 gives
    // 0xFFFFFF00.
    return prefixLength == 0 ? 0u : ~uint32_t(0) << (32 - prefixLength);
}

bool Ipv4Cidr::contains(const Ipv4Cidr &other) const
{
    if (other.prefixLength < prefixLength)
        return false;
    return (address & mask()) == (other.address & mask());
}

QString Ipv4Cidr::toString() const
{
    return QStringLiteral("%1.%2.%3.%4/%5")
        .arg(address >> 24)
        .arg((address >> 16) & 255)
        .arg((address >> 8) & 255)
        .arg(address & 255)
        .arg(prefixLength);
}

} // namespace tavin
