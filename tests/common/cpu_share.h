#pragma once

// Benchmarks' CPU figures: the share of one core this process used while a
// coroutine waited.
#include "core/async.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <ctime>

namespace tavin::test {

inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Percent of one core over the next `seconds`.
inline QCoro::Task<double> cpuShareOver(int seconds)
{
    const double before = processCpuSeconds();
    co_await delay(std::chrono::seconds(seconds));
    co_return (processCpuSeconds() - before) / seconds * 100.0;
}

} // namespace tavin::test
