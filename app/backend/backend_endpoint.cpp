/*
 * Builds the text a channel connects to and supplies the endpoint compiled into the program.
 */
#include "backend/backend_endpoint.h"

#include "backend/backend_build_settings.h"

namespace tavin {

std::string BackendEndpoint::target() const
{
    // ::1 with port 443 gives [::1]:443.
    const QString hostPart = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(hostPart).arg(port).toStdString();
}

BackendEndpoint defaultBackendEndpoint()
{
    return BackendEndpoint{QString::fromUtf8(build::backendHost), build::backendPort};
}

} // namespace tavin
