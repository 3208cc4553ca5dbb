#pragma once

// The checks logged after a connect: DNS, HTTPS and ping through the new
// tunnel. Every outcome is only logged; nothing here fails.

#include <QCoroTask>
#include <QString>

namespace tavin {

// Targets of the checks logged after a connect.
struct ConnectivityCheckTargets {
    QString egressLookupHost = QStringLiteral("api.ipify.org");
    QString ipv4Resolver = QStringLiteral("1.1.1.1");
    QString ipv6Resolver = QStringLiteral("2606:4700:4700::1111");
};

QCoro::Task<> verifyConnectivity(ConnectivityCheckTargets targets);

} // namespace tavin
