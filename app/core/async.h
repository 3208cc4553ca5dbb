#pragma once

// Coroutine helpers shared by every service. Everything runs on the Qt event
// loop; QCoro tasks start eagerly and a discarded task keeps running until it
// finishes, but its exception is dropped — spawnLogged is the one place where
// unawaited tasks go so their failures are at least logged.

#include "app_exception.h"
#include "logger.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tavin {

// Thrown by withTimeout when the limit passes first.
class TimeoutException : public AppException {
public:
    explicit TimeoutException(QString message = QStringLiteral("TimeoutException after the time limit"))
        : AppException(std::move(message))
    {
    }
    QString textForm() const override { return QStringLiteral("TimeoutException: ") + message(); }
};

namespace detail {
template <typename T>
QCoro::Task<> runLogged(QCoro::Task<T> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logError(QStringLiteral("⚠️ ") + what + QStringLiteral(" failed: "), std::current_exception());
    }
}
} // namespace detail

// Runs a task nobody awaits; its failure is logged as "⚠️ <what> failed: <error>".
template <typename T>
void spawnLogged(QCoro::Task<T> task, const QString &what)
{
    detail::runLogged(std::move(task), what);
}

// Waits without blocking the event loop.
inline QCoro::Task<> delay(std::chrono::milliseconds duration) { co_await QCoro::sleepFor(duration); }

// A task's result awaited without throwing: its value, or its failure. For
// the places that must co_await after a failure, which a catch block cannot.
// (A QCoro::Task<std::exception_ptr> does not compile: QCoro keeps its own
// failure beside the value in one variant.)
template <typename T>
struct Outcome {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr failure;

    // The value, or the failure rethrown.
    T take()
    {
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }
};

template <typename T>
QCoro::Task<Outcome<T>> outcomeOf(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// A result many callers wait for: one value or one error, set once. Waiters
// are resumed through a queued call, so a completer never runs its waiters'
// code inside its own stack frame. Held by shared_ptr: the owner can clear its
// slot before completing while waiters still hold the result.
template <typename T = void>
class SharedResult : public std::enable_shared_from_this<SharedResult<T>> {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    static std::shared_ptr<SharedResult> create() { return std::shared_ptr<SharedResult>(new SharedResult); }

    bool isCompleted() const { return m_value.has_value() || m_error != nullptr; }
    bool hasFailed() const { return m_error != nullptr; }

    // Both return false (and change nothing) when already completed.
    template <typename U = Stored>
    bool complete(U &&value = {})
    {
        if (isCompleted())
            return false;
        m_value.emplace(std::forward<U>(value));
        resumeWaiters();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (isCompleted())
            return false;
        m_error = error ? error : std::make_exception_ptr(StateError(QStringLiteral("empty failure")));
        resumeWaiters();
        return true;
    }

    // Completes from a task's outcome.
    template <typename U = T>
    QCoro::Task<> completeFrom(QCoro::Task<U> task)
    {
        auto self = this->shared_from_this();
        Outcome<U> outcome = co_await outcomeOf(std::move(task));
        self->completeWith(std::move(outcome));
    }

    // Completes with an outcome's value or failure.
    template <typename U = T>
    bool completeWith(Outcome<U> outcome)
    {
        if (outcome.failure)
            return fail(outcome.failure);
        if constexpr (std::is_void_v<U>)
            return complete();
        else
            return complete(std::move(*outcome.value));
    }

    struct Awaiter {
        std::shared_ptr<SharedResult> result;
        bool await_ready() const noexcept { return result->isCompleted(); }
        void await_suspend(std::coroutine_handle<> handle) { result->m_waiters.push_back(handle); }
        T await_resume()
        {
            if (result->m_error)
                std::rethrow_exception(result->m_error);
            if constexpr (!std::is_void_v<T>)
                return *result->m_value;
        }
    };

    // co_await result->wait(): the value, or the failure rethrown.
    Awaiter wait() { return Awaiter{this->shared_from_this()}; }

private:
    SharedResult() = default;

    void resumeWaiters()
    {
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (auto handle : waiters) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle]() { handle.resume(); }, Qt::QueuedConnection);
        }
    }

    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// A task that ends with `result`: its value, or its failure rethrown.
template <typename T>
QCoro::Task<T> awaitResult(std::shared_ptr<SharedResult<T>> result)
{
    if constexpr (std::is_void_v<T>)
        co_await result->wait();
    else
        co_return co_await result->wait();
}

// Awaits `task` for at most `limit`. On expiry the caller gets TimeoutException
// while the inner task runs on to its end; its late result is dropped.
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           QString message = QStringLiteral("TimeoutException after the time limit"))
{
    auto result = SharedResult<T>::create();
    auto timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [weak = std::weak_ptr(result), message, timer]() {
        if (auto r = weak.lock())
            r->fail(std::make_exception_ptr(TimeoutException(message)));
        timer->deleteLater();
    });
    timer->start(limit);
    result->completeFrom(std::move(task));
    QPointer<QTimer> guard(timer);
    Outcome<T> outcome = co_await outcomeOf(awaitResult(result));
    if (guard)
        guard->deleteLater();
    co_return outcome.take();
}

} // namespace tavin
