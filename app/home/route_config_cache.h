#pragma once

// The route configurations fetched from the backend, one per location id,
// kept until the session is signed out or its subscription changes (a
// configuration is issued for the subscription it was fetched under). The
// gate rebuilds the main page on every full session check; the process's
// cache outlives those rebuilds, so a new home screen does not ask again for
// what the old one already had.

#include "core/async.h"
#include "core/json_readers.h"

#include <QHash>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tavin {

class HomeSession;

class RouteConfigCache : public QObject {
    Q_OBJECT
public:
    // Empties itself whenever `session` turns unauthenticated or reports a
    // subscription change (none: only clear() does).
    explicit RouteConfigCache(HomeSession *session = nullptr, QObject *parent = nullptr);

    // A private copy of the location's configuration. On a miss `fetch` runs;
    // callers asking for the same id meanwhile share that one request. A
    // failure passes through and nothing is kept; a late answer is kept
    // unless the cache was emptied after the request began.
    QCoro::Task<Json> configFor(qint64 id, std::function<QCoro::Task<Json>()> fetch);
    bool contains(qint64 id) const { return m_configs.contains(id); }
    // Forgets the configurations and the requests under way: a late answer
    // reaches its own callers only, and a later call fetches anew.
    void clear();

private:
    QCoro::Task<> run(qint64 id, QCoro::Task<Json> fetch, std::shared_ptr<SharedResult<Json>> pending);

    QHash<qint64, Json> m_configs;
    QHash<qint64, std::shared_ptr<SharedResult<Json>>> m_pending;
};

} // namespace tavin
