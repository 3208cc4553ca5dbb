#pragma once

// Small pieces of the home's connect cycle that are not the screen's own: a
// flag held for a coroutine's whole run, and the wait that keeps a visible
// phase up for its minimum.

#include "core/async.h"

#include <QElapsedTimer>
#include <QPointer>

#include <QCoroTask>

#include <chrono>

namespace tavin {

// Sets a flag through its setter and clears it on every way out of a
// coroutine, unless its owner is gone.
template <typename Owner>
class FlagGuard {
public:
    FlagGuard(Owner *owner, void (Owner::*set)(bool)) : m_owner(owner), m_set(set) { (owner->*set)(true); }
    // Clears the flag now; the guard then leaves it alone.
    void release()
    {
        if (m_owner)
            (m_owner.data()->*m_set)(false);
        m_owner.clear();
    }
    ~FlagGuard() { release(); }

private:
    QPointer<Owner> m_owner;
    void (Owner::*m_set)(bool);
};

// Completes once `minimum` has passed since `stopwatch` started (at once when it has).
inline QCoro::Task<> waitAtLeast(QElapsedTimer stopwatch, std::chrono::milliseconds minimum)
{
    // A coarse timer may fire a little early: wait again for the rest.
    for (qint64 remaining = minimum.count() - stopwatch.elapsed(); remaining > 0;
         remaining = minimum.count() - stopwatch.elapsed())
        co_await delay(std::chrono::milliseconds(remaining));
}

} // namespace tavin
