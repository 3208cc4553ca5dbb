#pragma once

#include "core/json_readers.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace tavin {

// Turns the backend's VLESS share link into a complete Xray configuration: a
// fresh base configuration whose "proxy" outbound is replaced, then DNS
// hardening. Link failures are format errors whose messages never quote the
// link (it carries the account's credential).
class ShareLinkConfigBuilder {
public:
    Json buildFromShareLink(const QString &link) const;

    // The VLESS outbound a link describes (tag "proxy").
    static Json outboundFromShareLink(const QString &link);
};

// A query decoded as form data: pairs split at "&", key and value at the first
// "=", "+" is a blank, percent escapes decoded as UTF-8. A key that occurs
// more than once keeps its last value.
QMap<QString, QString> decodeFormQuery(const QString &query);

struct ProxyEndpoint {
    QString host;
    int port = 0;
    bool operator==(const ProxyEndpoint &) const = default;
};

// The first vnext server (an object) of each outbound tagged "proxy", in the
// outbounds' order: the servers a config can connect to. Each reader decides
// which of them names a usable endpoint.
std::vector<const Json *> proxyServersOf(const Json &config);

// The first of proxyServersOf with a non-empty text address and an integer port.
std::optional<ProxyEndpoint> proxyEndpointOf(const Json &config);

} // namespace tavin
