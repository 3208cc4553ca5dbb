#pragma once

#include "core/json_readers.h"

namespace tavin {

// Forces all DNS traffic of the proxy core through the fixed resolvers: a
// fixed "dns" section (keeping its "hosts"), the "inDns" inbound pointed at the
// first IPv4 resolver, a freedom "outDns" outbound and the three DNS routing
// rules first. Idempotent; never fails on a JSON object.
void hardenXrayDns(Json &config);

} // namespace tavin
