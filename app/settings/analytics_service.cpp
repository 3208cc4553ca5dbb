#include "settings/analytics_service.h"

#include "settings/screen_hooks.h"

namespace tavin {

AnalyticsService &AnalyticsService::instance()
{
    static AnalyticsService service;
    return service;
}

QCoro::Task<> AnalyticsService::initialize()
{
    // The initialisation itself does nothing; it still completes on a later
    // turn of the event loop, like any real start-up would.
    const SingleFlight<>::Factory initialization = []() { return delay(std::chrono::milliseconds(0)); };
    co_await m_initialization.run(initialization);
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
