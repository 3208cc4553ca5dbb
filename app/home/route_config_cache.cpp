/*
 * Answers a request from the stored configurations, else joins the fetch under way for that id,
 * else starts one. The fetch runs detached from its callers and reports through a shared result on
 * which they all wait. Clearing drops both maps, and a fetch may store its answer only while its
 * own shared result is still registered.
 */
#include "home/route_config_cache.h"

#include "home/home_services.h"

#include <QPointer>

namespace tavin {

namespace {

// Callers may change their copy freely.
Json deepCopy(const Json &value) { return Json::parse(value.dump()); }

} // namespace

RouteConfigCache::RouteConfigCache(HomeSession *session, QObject *parent) : QObject(parent)
{
    if (!session)
        return;
    QObject::connect(session, &HomeSession::statusChanged, this, [this, session] {
        if (session->status() == AuthGateStatus::unauthenticated)
            clear();
    });
    QObject::connect(session, &HomeSession::subscriptionChanged, this, &RouteConfigCache::clear);
}

QCoro::Task<Json> RouteConfigCache::configFor(qint64 id, std::function<QCoro::Task<Json>()> fetch)
{
    if (const auto cached = m_configs.constFind(id); cached != m_configs.constEnd())
        co_return deepCopy(*cached);
    std::shared_ptr<SharedResult<Json>> pending = m_pending.value(id);
    if (!pending) {
        pending = SharedResult<Json>::create();
        // Registered before the fetch starts: run() may finish without suspending and must find
        // its entry to remove and store.
        m_pending.insert(id, pending);
        spawnLogged(run(id, fetch(), pending), QStringLiteral("Fetching a route configuration"));
    }
    const Json config = co_await pending->wait();
    co_return deepCopy(config);
}

void RouteConfigCache::clear()
{
    m_configs.clear();
    m_pending.clear();
}

QCoro::Task<> RouteConfigCache::run(qint64 id, QCoro::Task<Json> fetch, std::shared_ptr<SharedResult<Json>> pending)
{
    // The fetch can outlast the cache, so members are reached through this guard after the wait.
    QPointer<RouteConfigCache> self(this);
    Outcome<Json> fetched = co_await outcomeOf(std::move(fetch));
    // Comparing the pointer, not just the id, keeps requests apart. If id 7 is requested, the
    // cache cleared and 7 requested again, the first answer neither gets stored nor removes the
    // second request.
    if (self && self->m_pending.value(id) == pending) {
        self->m_pending.remove(id);
        if (!fetched.failure)
            self->m_configs.insert(id, deepCopy(*fetched.value));
    }
    // Comes last because it moves the outcome away, and so that a resumed caller finds the cache
    // already filled. It runs even when the cache is gone, or the waiters would never resume.
    pending->completeWith(std::move(fetched));
}

} // namespace tavin
