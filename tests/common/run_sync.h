#pragma once

// Drives a coroutine to its end on a nested event loop. Unlike QCoro::waitFor
// (0.8), a failure of the task is rethrown instead of leaving the loop running.

#include <QCoroTask>

#include <exception>
#include <optional>

namespace tavin::test {

namespace detail {
template <typename T>
QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        co_return std::optional<T>(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template <typename T>
T runSync(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        auto value = QCoro::waitFor(detail::capture(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
}

} // namespace tavin::test
