#pragma once

#include <QDateTime>

namespace tavin {

// The wall clock, injectable so tests can move time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }

    static Clock &system();
};

inline Clock &Clock::system()
{
    static Clock clock;
    return clock;
}

} // namespace tavin
