/*
 * Callbacks queue in callAt and run from runDue on the caller's own stack, either inside advance
 * or, for a tick already reached, before callAt returns, so no event loop is involved.
 */
#pragma once

// A monotonic clock that moves only when the test steps it; what waits for a
// moment runs when a step reaches it.

#include "accounts/security/monotonic_clock.h"

#include <QPointer>

#include <chrono>
#include <functional>

#include <vector>

namespace tavin::test {

class SteppingMonotonicClock : public MonotonicClock {
public:
    explicit SteppingMonotonicClock(std::chrono::milliseconds start = std::chrono::milliseconds(7'000'000))
        : m_now(start)
    {
    }

    std::chrono::milliseconds elapsed() const override { return m_now; }

    void callAt(std::chrono::milliseconds tick, QObject *context, std::function<void()> fn) const override
    {
        m_waiting.push_back({tick, QPointer<QObject>(context), std::move(fn)});
        if (tick <= m_now)
            runDue();
    }

    void advance(std::chrono::milliseconds step)
    {
        m_now += step;
        runDue();
    }

    std::size_t waiting() const { return m_waiting.size(); }

private:
    struct Waiter {
        std::chrono::milliseconds tick;
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    void runDue() const
    {
        // Due waiters leave m_waiting before the first one runs, because a callback may call
        // callAt and change the vector. They run in the order they were queued, not by tick.
        std::vector<Waiter> due;
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->tick <= m_now) {
                due.push_back(std::move(*it));
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
        for (Waiter &waiter : due) {
            // A waiter whose context was destroyed, or was null, is dropped without a call.
            if (waiter.context)
                waiter.fn();
        }
    }

    std::chrono::milliseconds m_now;
    mutable std::vector<Waiter> m_waiting;
};

} // namespace tavin::test
