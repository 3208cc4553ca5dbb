/*
 * Runs queued coroutines one at a time: enqueue appends an entry and waits on its shared result,
 * while a single drain loop on the context's thread takes entries from the front and completes
 * them.
 */
#include "core/serial_job_queue.h"

namespace tavin {

SerialJobQueue::SerialJobQueue(QObject *context, QString name) : m_context(context), m_name(std::move(name)) {}

QCoro::Task<> SerialJobQueue::enqueue(Job job)
{
    auto done = SharedResult<>::create();
    m_entries.push_back(Entry{std::move(job), done});
    if (!m_draining) {
        // Set before drain is posted, so further calls made until it runs add entries without
        // starting a second loop.
        m_draining = true;
        QMetaObject::invokeMethod(
            m_context, [this]() { spawnLogged(drain(), m_name); }, Qt::QueuedConnection);
    }
    co_await awaitResult(done);
}

QCoro::Task<> SerialJobQueue::drain()
{
    while (!m_entries.empty()) {
        // Taken off the queue before the await, since a job may queue more entries while it runs.
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        Outcome<void> outcome = co_await outcomeOf(entry.job());
        entry.done->completeWith(std::move(outcome));
    }
    m_draining = false;
}

} // namespace tavin
