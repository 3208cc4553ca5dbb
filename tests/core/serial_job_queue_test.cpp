/*
 * Checks that queued jobs run one after another in the order they were added, and that a failing
 * job reports to its own caller while the next one still runs.
 */
#include "core/serial_job_queue.h"

#include "common/run_sync.h"

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::runSync;
using namespace std::chrono_literals;

TEST(SerialJobQueue, RunsJobsOneAtATimeInOrderAndHandsEachItsOwnFailure)
{
    QObject context;
    SerialJobQueue queue(&context, QStringLiteral("test queue"));
    std::vector<QString> events;
    auto job = [&](QString name, bool fail) -> SerialJobQueue::Job {
        // The coroutine reads its captures out of this lambda object, so the object has to live
        // until the coroutine ends, past the 5 ms wait.
        return [&events, name, fail]() -> QCoro::Task<> {
            events.push_back(name + QStringLiteral(" start"));
            co_await delay(5ms);
            events.push_back(name + QStringLiteral(" end"));
            if (fail)
                throw StateError(name);
        };
    };
    auto first = queue.enqueue(job(QStringLiteral("a"), true));
    auto second = queue.enqueue(job(QStringLiteral("b"), false));
    EXPECT_TRUE(events.empty()) << "no job starts inside the call that queues it";
    EXPECT_TRUE(queue.busy());
    EXPECT_THROW(runSync(std::move(first)), StateError);
    EXPECT_NO_THROW(runSync(std::move(second)));
    // Each job gives up control in its middle, so an overlap would put "b start" before "a end".
    EXPECT_EQ(events, (std::vector<QString>{"a start", "a end", "b start", "b end"}));
    EXPECT_FALSE(queue.busy());
}
