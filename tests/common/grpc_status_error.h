#pragma once

// A failed backend call as the client throws it.

#include "core/app_exception.h"

#include <QString>

#include <exception>
#include <optional>

namespace tavin::test {

inline std::exception_ptr grpcStatusError(int code, std::optional<QString> message = std::nullopt)
{
    return std::make_exception_ptr(GrpcStatusError(code, std::move(message)));
}

} // namespace tavin::test
