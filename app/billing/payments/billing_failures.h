#pragma once

#include <QString>

#include <exception>

namespace tavin {

// The text a billing screen shows for a failed operation: the message of a
// refusal that already carries its localised text (PaymentApiException,
// PaymentMessageException), else the payment error table's text. Never the
// printed form of an exception or a raw gRPC text.
QString billingFailureText(std::exception_ptr failure);

} // namespace tavin
