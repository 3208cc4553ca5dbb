#pragma once

// Values the service configures once for the application (build settings).

#include <QString>
#include <QStringList>

namespace tavin {

// Primary IPv4, secondary IPv4, primary IPv6, secondary IPv6 (IPv6 without brackets).
const QStringList &xrayDnsResolvers();
// The first IPv4 address of xrayDnsResolvers.
QString firstIpv4DnsResolver();
QString baseProxyServerAddress();
QString baseRealityServerName();
QString baseRealityPublicKey();
QString baseRealityShortId();
QString baseVlessUserId();
QString localShadowsocksPassword();
const QStringList &sniffingExcludedDomains();
QString serviceBypassPrefix();
const QStringList &serviceHostNames();

} // namespace tavin
