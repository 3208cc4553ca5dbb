#pragma once

#include <QElapsedTimer>

#include <chrono>

namespace tavin {

// Time that only moves forward, whatever the wall clock does; injectable so
// tests can step it.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Time since an arbitrary fixed start.
    virtual std::chrono::milliseconds elapsed() const
    {
        static const QElapsedTimer start = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return std::chrono::milliseconds(start.elapsed());
    }

    static MonotonicClock &system()
    {
        static MonotonicClock clock;
        return clock;
    }
};

} // namespace tavin
