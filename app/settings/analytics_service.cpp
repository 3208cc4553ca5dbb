#include "settings/analytics_service.h"

#include "settings/frame_utilities.h"

namespace tavin {

AnalyticsService &AnalyticsService::instance()
{
    static AnalyticsService service;
    return service;
}

QCoro::Task<> AnalyticsService::runInitialization(std::shared_ptr<SharedResult<>> slot)
{
    // The initialisation itself does nothing; it still completes on a later
    // turn of the event loop, like any real start-up would.
    std::exception_ptr error;
    try {
        co_await delay(std::chrono::milliseconds(0));
    } catch (...) {
        error = std::current_exception();
    }
    if (m_pendingInitialization == slot)
        m_pendingInitialization.reset();
    if (error)
        slot->fail(error);
    else
        slot->complete();
}

QCoro::Task<> AnalyticsService::initialize()
{
    auto pending = m_pendingInitialization;
    if (!pending) {
        pending = SharedResult<>::create();
        m_pendingInitialization = pending;
        spawnLogged(runInitialization(pending), QStringLiteral("Analytics initialization"));
    }
    co_await pending->wait();
}

QCoro::Task<> AnalyticsService::logEvent(QString, std::optional<QVariantMap>) { co_await noOpAsync(); }

QCoro::Task<> AnalyticsService::logLogout() { co_await logEvent(QStringLiteral("logout")); }

QCoro::Task<> AnalyticsService::clearUser() { co_await noOpAsync(); }

QCoro::Task<> AnalyticsService::logSignIn(QString) { co_await noOpAsync(); }

QCoro::Task<> AnalyticsService::setUserId(std::optional<QString> userId)
{
    const QString trimmed = userId.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        co_return;
    co_await noOpAsync();
}

} // namespace tavin
