#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavin {

// One one-shot timer of a reconnect attempt: runs its callback once after the
// delay unless cancelled first.
class ReconnectTimer {
public:
    virtual ~ReconnectTimer() = default;
    // True until the timer has fired or was cancelled.
    virtual bool isActive() const = 0;
    virtual void cancel() = 0;

    // The event loop's single-shot timer.
    static std::unique_ptr<ReconnectTimer> schedule(std::chrono::milliseconds delay, std::function<void()> callback);
};

using ReconnectTimerFactory =
    std::function<std::unique_ptr<ReconnectTimer>(std::chrono::milliseconds delay, std::function<void()> callback)>;

} // namespace tavin
