#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>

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

    // Calls `fn` once, on `context`'s thread and only while it lives, when
    // elapsed() reaches `tick` (on the next turn when it already has).
    virtual void callAt(std::chrono::milliseconds tick, QObject *context, std::function<void()> fn) const
    {
        const auto wait = std::max(tick - elapsed(), std::chrono::milliseconds(0));
        QTimer::singleShot(wait, Qt::PreciseTimer, context, std::move(fn));
    }

    static MonotonicClock &system()
    {
        static MonotonicClock clock;
        return clock;
    }
};

} // namespace tavin
