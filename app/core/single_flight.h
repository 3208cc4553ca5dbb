#pragma once

// One run of a piece of work that every caller during it shares.

#include "core/async.h"

#include <functional>
#include <memory>

namespace tavin {

// `run` starts the factory's task when none is running and otherwise joins the
// running one; every caller gets the same value or the same failure. The slot
// is emptied before the waiters resume, so a caller that comes after the
// completion (a waiter calling again included) starts a new run.
template <typename T = void>
class SingleFlight {
public:
    using Factory = std::function<QCoro::Task<T>()>;

    bool running() const { return m_slot->pending != nullptr; }

    // The factory is called at once, inside this call, and only when no run is
    // under way.
    QCoro::Task<T> run(const Factory &factory)
    {
        std::shared_ptr<SharedResult<T>> pending = m_slot->pending;
        if (!pending) {
            // In the slot before the work starts, so a task that completes at
            // once still finds (and empties) its own slot.
            pending = SharedResult<T>::create();
            m_slot->pending = pending;
            complete(m_slot, pending, factory());
        }
        return awaitResult(pending);
    }

private:
    struct Slot {
        std::shared_ptr<SharedResult<T>> pending;
    };

    // The slot is shared, so a run may outlast its owner.
    static QCoro::Task<> complete(std::shared_ptr<Slot> slot, std::shared_ptr<SharedResult<T>> pending,
                                  QCoro::Task<T> task)
    {
        Outcome<T> outcome = co_await outcomeOf(std::move(task));
        if (slot->pending == pending)
            slot->pending.reset();
        pending->completeWith(std::move(outcome));
    }

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace tavin
