#pragma once

// The answers the devices panel's tests script on the TLS test server, and the
// one device call gateway_answers.h does not name.

#include "billing/gateway_answers.h"

#include "usermanager.pb.h"

#include <string>

namespace tavin::test {

inline const std::string kRemoveDevice = kUm + "RemoveAccountDevice";

// 2026-03-05 12:00 UTC.
inline constexpr qint64 kFifthOfMarch = 1772712000;

inline ScriptedAnswer listAnswer(const usermanager::DeviceLimitState &state)
{
    usermanager::ListAccountDevicesResponse response;
    response.set_success(true);
    *response.mutable_device_limit_state() = state;
    return ScriptedAnswer::reply(response);
}

// Pumps the event loop until a call waits on `hold` (the calls go out through it).
inline bool reached(Hold &hold)
{
    return waitUntil([&] { return hold.waitUntilReached(std::chrono::milliseconds(0)); }, 5000);
}

} // namespace tavin::test
