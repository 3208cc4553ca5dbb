/*
 * Turns the build-time constants into Qt strings and lists for the configuration builders. The
 * lists are converted once, on first use, into function-local statics and handed out by const
 * reference, while single values are converted from UTF-8 on every call.
 */
#include "connection/xray/connection_settings.h"

#include "connection/connection_build_settings.h"

namespace tavin {

namespace {
// The array size N is deduced, so a list grows with its constant and needs no separate count. A
// plain pointer does not compile here.
template <size_t N>
QStringList listOf(const char *const (&items)[N])
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}
} // namespace

const QStringList &xrayDnsResolvers()
{
    static const QStringList resolvers = listOf(build_settings::kXrayDnsResolvers);
    return resolvers;
}

QString firstIpv4DnsResolver()
{
    // A colon occurs in every IPv6 address and in no IPv4 address. If all entries are IPv6, the
    // first one is returned instead.
    for (const QString &address : xrayDnsResolvers()) {
        if (!address.contains(QLatin1Char(':')))
            return address;
    }
    return xrayDnsResolvers().value(0);
}

QString baseProxyServerAddress() { return QString::fromUtf8(build_settings::kBaseProxyServerAddress); }
QString baseRealityServerName() { return QString::fromUtf8(build_settings::kBaseRealityServerName); }
QString baseRealityPublicKey() { return QString::fromUtf8(build_settings::kBaseRealityPublicKey); }
QString baseRealityShortId() { return QString::fromUtf8(build_settings::kBaseRealityShortId); }
QString baseVlessUserId() { return QString::fromUtf8(build_settings::kBaseVlessUserId); }
QString localShadowsocksPassword() { return QString::fromUtf8(build_settings::kLocalShadowsocksPassword); }

const QStringList &sniffingExcludedDomains()
{
    static const QStringList domains = listOf(build_settings::kSniffingExcludedDomains);
    return domains;
}

QString serviceBypassPrefix() { return QString::fromUtf8(build_settings::kServiceBypassPrefix); }

const QStringList &serviceHostNames()
{
    static const QStringList names = listOf(build_settings::kServiceHostNames);
    return names;
}

} // namespace tavin
