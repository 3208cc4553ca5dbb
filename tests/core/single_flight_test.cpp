/*
 * Checks that calls made during a run join it instead of starting the work again, and that the
 * slot is free once the run ends by value, by failure or at once. Factories count their starts,
 * and two of the tests hand out a gate, a SharedResult that the test completes or fails when it
 * chooses.
 */
#include "core/single_flight.h"

#include "common/run_sync.h"

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::runSync;
using namespace std::chrono_literals;

namespace {

// A run that ends when the test completes `gate`.
struct GatedWork {
    int starts = 0;
    std::shared_ptr<SharedResult<int>> gate;

    SingleFlight<int>::Factory factory()
    {
        // Holds a pointer to this object, which must outlive its runs. Every start replaces gate,
        // so the test acts on the latest run.
        return [this]() -> QCoro::Task<int> {
            ++starts;
            gate = SharedResult<int>::create();
            // A plain return, not co_await: the lambda is no coroutine, so starts and gate are set
            // by the time the factory returns.
            return awaitResult(gate);
        };
    }
};

} // namespace

TEST(SingleFlight, CallersDuringOneRunShareItsValueOrItsFailure)
{
    SingleFlight<int> flight;
    GatedWork work;
    const auto factory = work.factory();

    auto first = flight.run(factory);
    auto second = flight.run(factory);
    // No event loop has turned since the two calls, so run() must call the factory directly; the
    // test needs gate right after it.
    EXPECT_EQ(work.starts, 1);
    EXPECT_TRUE(flight.running());
    work.gate->complete(7);
    EXPECT_EQ(runSync(std::move(first)), 7);
    EXPECT_EQ(runSync(std::move(second)), 7);
    EXPECT_FALSE(flight.running());

    auto third = flight.run(factory);
    auto fourth = flight.run(factory);
    EXPECT_EQ(work.starts, 2) << "a call after the completion starts a new run";
    work.gate->fail(std::make_exception_ptr(FormatException("bad")));
    EXPECT_THROW(runSync(std::move(third)), FormatException);
    EXPECT_THROW(runSync(std::move(fourth)), FormatException);
    EXPECT_FALSE(flight.running()) << "a failed run leaves the slot empty too";
}

TEST(SingleFlight, SlotIsEmptyWhenWaitersResume)
{
    SingleFlight<> flight;
    int starts = 0;
    std::shared_ptr<SharedResult<>> gate;
    const SingleFlight<>::Factory factory = [&]() -> QCoro::Task<> {
        ++starts;
        gate = SharedResult<>::create();
        return awaitResult(gate);
    };
    bool sawRunning = true;
    auto waiter = [&]() -> QCoro::Task<> {
        co_await flight.run(factory);
        // The slot has to be emptied before the waiters resume. Otherwise the call below would
        // join the finished run and starts would stay at 1.
        sawRunning = flight.running();
        // Called again from the resumed waiter: a new run, not the finished one.
        auto again = flight.run(factory);
        Q_UNUSED(again);
    };
    auto task = waiter();
    gate->complete();
    runSync(std::move(task));
    EXPECT_FALSE(sawRunning);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(flight.running());
    // gate now belongs to the second run, started inside the waiter; the short delay lets that run
    // reach its end.
    gate->complete();
    runSync(delay(1ms));
    EXPECT_FALSE(flight.running());
}

TEST(SingleFlight, WorkThatEndsAtOnceLeavesNoRunBehind)
{
    SingleFlight<int> flight;
    int starts = 0;
    const SingleFlight<int>::Factory factory = [&]() -> QCoro::Task<int> {
        ++starts;
        co_return 3;
    };
    // This work never suspends, so it is over before run() returns. A slot still marked as taken
    // would keep the second call from starting anew, and starts would be 1.
    EXPECT_EQ(runSync(flight.run(factory)), 3);
    EXPECT_EQ(runSync(flight.run(factory)), 3);
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(flight.running());
}
