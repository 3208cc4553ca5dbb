/*
 * Supplies the failure value, built once from the member defaults, and the display text, such as
 * "42 ms".
 */
#include "connection/health/tcp_connect_result.h"

namespace tavin {

const TcpConnectResult &TcpConnectResult::unreachable()
{
    static const TcpConnectResult value;
    return value;
}

QString TcpConnectResult::toString() const
{
    if (!reachable)
        return QStringLiteral("unreachable");
    return QString::number(latencyMs.value_or(0)) + QStringLiteral(" ms");
}

} // namespace tavin
