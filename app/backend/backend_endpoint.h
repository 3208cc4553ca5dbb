#pragma once

#include <QString>

#include <string>

namespace tavin {

// Where backend channels go: the host is both the channel target and the TLS
// authority. Production code uses defaultBackendEndpoint(); tests hand in the
// address of a local test server.
struct BackendEndpoint {
    QString host;
    int port = 443;

    // "host:port", with IPv6 literals in brackets.
    std::string target() const;
};

// The build's backend host and port.
BackendEndpoint defaultBackendEndpoint();

} // namespace tavin
