#pragma once

#include "core/clock.h"

#include <QDateTime>

#include <chrono>

namespace tavin::test {

// A wall clock that reads only what the test sets: it stands still unless the
// test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 epochMilliseconds = 1'700'000'000'000) : ms(epochMilliseconds) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }
    void advance(std::chrono::milliseconds by) { ms += by.count(); }

    qint64 ms;
};

} // namespace tavin::test
