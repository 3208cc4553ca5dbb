#pragma once

#include "core/clock.h"

namespace tavin::test {

// A wall clock the test moves by hand.
class ManualClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }
    qint64 ms = 1700000000000;
};

} // namespace tavin::test
