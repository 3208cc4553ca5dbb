#pragma once

#include "core/json_readers.h"

namespace tavin {

// Checks a configuration before a session starts with it: bounded size and
// section counts, inbounds on loopback only, the statistics API on loopback,
// and a usable proxy endpoint. Throws FormatException at the first failed
// check. Fills in a missing inbound "listen" with "127.0.0.1" on the way.
class XrayConfigValidator {
public:
    static constexpr size_t maxConfigBytes = 1048576;
    static constexpr size_t maxInbounds = 32;
    static constexpr size_t maxOutbounds = 64;
    static constexpr size_t maxRoutingRules = 2048;

    void validate(Json &config) const;
};

} // namespace tavin
