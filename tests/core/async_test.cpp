/*
 * Runs the coroutine helpers that limit a task's time, share one result among waiters, log the
 * failure of a task nobody awaits, and turn a task's end into a value or an error. Small
 * coroutines that sleep and then return or throw play the part of real work. runSync drives them
 * from plain test code, and a task left behind gets its event loop time from a later
 * runSync(delay(...)).
 */
#include "core/async.h"

#include <QCoroTask>
#include <QTimer>

#include "common/log_capture.h"
#include "common/run_sync.h"

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::runSync;
using namespace std::chrono_literals;

namespace {

// The flag is set only after the wait, so a test can tell finished work from pending work. It must
// outlive the coroutine, which may run on after its caller has given up.
QCoro::Task<int> valueAfter(std::chrono::milliseconds wait, int value, bool *finished = nullptr)
{
    co_await delay(wait);
    if (finished)
        *finished = true;
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds wait)
{
    co_await delay(wait);
    throw StateError("inner failed");
}

QCoro::Task<int> waitOn(std::shared_ptr<SharedResult<int>> result, std::vector<int> *order, int id)
{
    const int value = co_await result->wait();
    order->push_back(id);
    co_return value;
}

} // namespace

TEST(WithTimeout, InnerWinsOrLimitWinsAndInnerRunsOn)
{
    EXPECT_EQ(runSync(withTimeout(valueAfter(5ms, 7), 500ms)), 7);

    bool finished = false;
    // The limit ends at 10 ms and the work at 80 ms, so the flag is still false on return; the 150
    // ms wait then gives the work time to set it.
    EXPECT_THROW(runSync(withTimeout(valueAfter(80ms, 1, &finished), 10ms)), TimeoutException);
    EXPECT_FALSE(finished);
    runSync(delay(150ms));
    EXPECT_TRUE(finished) << "the inner work is not cancelled by the limit";

    EXPECT_THROW(runSync(withTimeout(failAfter(1ms), 500ms)), StateError);
}

TEST(SharedResult, WaitersResumeQueuedWithOneValueOrError)
{
    auto result = SharedResult<int>::create();
    std::vector<int> order;
    // QCoro tasks start eagerly, so both coroutines are already waiting, in this order, when
    // complete() is called.
    auto a = waitOn(result, &order, 1);
    auto b = waitOn(result, &order, 2);
    EXPECT_TRUE(result->complete(5));
    EXPECT_TRUE(order.empty()) << "waiters resume through the event loop, not inside complete()";
    // The first completion wins: the second returns false and both waiters still get 5.
    EXPECT_FALSE(result->complete(6));
    EXPECT_EQ(runSync(std::move(a)), 5);
    EXPECT_EQ(runSync(std::move(b)), 5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // A late waiter gets the value at once.
    EXPECT_EQ(runSync(waitOn(result, &order, 3)), 5);

    auto failed = SharedResult<int>::create();
    auto c = waitOn(failed, &order, 4);
    failed->fail(std::make_exception_ptr(FormatException("x")));
    EXPECT_THROW(runSync(std::move(c)), FormatException);
}

TEST(SpawnLogged, FailureOfUnawaitedTaskIsLogged)
{
    tavin::test::LogCapture log;
    // Nothing awaits this task; the 30 ms delay keeps the event loop turning past the moment it
    // throws.
    spawnLogged(failAfter(1ms), "background refresh");
    runSync(delay(30ms));
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "⚠️ background refresh failed: Bad state: inner failed");
    EXPECT_TRUE(lines[1].startsWith("📍 Stack trace: "));
}

TEST(Outcome, HoldsTheValueOrTheFailureWithoutThrowing)
{
    Outcome<int> ok = runSync(outcomeOf(valueAfter(1ms, 4)));
    EXPECT_FALSE(ok.failure);
    EXPECT_EQ(ok.take(), 4);

    Outcome<int> failed = runSync(outcomeOf(failAfter(1ms)));
    EXPECT_FALSE(failed.value);
    EXPECT_THROW(failed.take(), StateError);

    EXPECT_EQ(runSync(outcomeOf(delay(1ms))).failure, nullptr);
}
