#pragma once

// The payment gateway's method paths on the TLS test server and a success
// answer of any response: what the billing tests' peers script.

#include "backend/session_test_support.h"

#include <string>

namespace tavin::test {

inline const std::string kGw = "/paymentgateway.PaymentGateway/";
inline const std::string kAccount = kGw + "GetMyAccount";

template <typename M>
inline ScriptedAnswer ok(M message)
{
    message.set_success(true);
    return ScriptedAnswer::reply(message);
}

} // namespace tavin::test
