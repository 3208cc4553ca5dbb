#pragma once

// Waiting in tests for something the event loop brings about.

#include "core/async.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QtCore/qtestsupport_core.h>

#include <chrono>
#include <functional>

namespace tavin::test {

// Runs the event loop until `condition` holds or the limit passes.
inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    return QTest::qWaitFor(condition, limitMs);
}

// The same from inside a coroutine: polls on the running event loop.
inline QCoro::Task<bool> eventually(std::function<bool()> condition,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            co_return false;
        co_await delay(std::chrono::milliseconds(2));
    }
    co_return true;
}

// Lets queued deliveries run.
inline void drainEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace tavin::test
