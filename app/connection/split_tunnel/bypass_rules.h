#pragma once

// The domain and IP rules a user may enter for destinations that bypass the VPN.

#include <QString>

namespace tavin {

bool isValidDomainRule(const QString &rule);
// "geoip:" rules and strict decimal IPv4 addresses or CIDR ranges.
bool isValidIpRule(const QString &rule);

} // namespace tavin
