#pragma once

#include "core/clock.h"

namespace tavin::test {

// A clock that always reads the same instant.
class FixedClock : public Clock {
public:
    explicit FixedClock(qint64 epochMilliseconds) : m_ms(epochMilliseconds) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_ms, Qt::UTC); }

private:
    qint64 m_ms;
};

} // namespace tavin::test
