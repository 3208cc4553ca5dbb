#pragma once

// Jobs that run one at a time, in the order they were queued.

#include "core/async.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

namespace tavin {

class SerialJobQueue {
public:
    using Job = std::function<QCoro::Task<>()>;

    // `context` runs the queue on its thread and must outlive it; `name`
    // labels the log line of a failure of the queue itself.
    SerialJobQueue(QObject *context, QString name);

    // Completes with the job's own outcome once it has run. No job starts
    // inside the call that queues it: requests made one after another are all
    // queued before the first job runs.
    QCoro::Task<> enqueue(Job job);

    bool busy() const { return m_draining; }

private:
    struct Entry {
        Job job;
        std::shared_ptr<SharedResult<>> done;
    };

    QCoro::Task<> drain();

    QObject *m_context;
    QString m_name;
    std::deque<Entry> m_entries;
    bool m_draining = false;
};

} // namespace tavin
