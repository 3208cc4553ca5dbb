/*
 * Bridges the session and the traffic sampler to QML. It stores no figures of its own: their
 * change signals are passed on, and QML then calls the getters, which read the current values.
 * Both sources are optional, borrowed pointers that must stay valid as long as the getters are
 * called.
 */
#include "home/main_page_state.h"

#include "accounts/session/session_controller.h"
#include "connection/health/traffic_statistics_service.h"
#include "core/async.h"
#include "core/screen_services.h"
#include "home/home_services.h"

#include <QPointer>
#include <QTimer>

namespace tavin {

namespace {

// The callable is taken by value so that it lives in the coroutine frame until the refresh ends,
// even if the page goes first. A failure becomes an outcome, which is dropped.
QCoro::Task<> refreshIgnoringFailures(std::function<QCoro::Task<>()> refresh)
{
    Outcome<void> refreshed = co_await outcomeOf(refresh());
    Q_UNUSED(refreshed)
}

} // namespace

MainPageState::MainPageState(QObject *parent)
    : MainPageState(ScreenServices<HomeServices>::make().seams.billing, parent, &SessionController::instance(),
                    &TrafficStatisticsService::instance())
{
}

MainPageState::MainPageState(HomeBillingHooks hooks, QObject *parent, const SessionController *session,
                             const TrafficStatisticsService *traffic)
    : QObject(parent), m_hooks(std::move(hooks)), m_session(session), m_traffic(traffic)
{
    if (m_session)
        connect(m_session, &SessionController::trafficQuotaChanged, this, &MainPageState::trafficQuotaChanged);
    if (m_traffic)
        connect(m_traffic, &TrafficStatisticsService::statisticsChanged, this, &MainPageState::trafficStatsChanged);
    // The timer fires after the constructor has returned to the event loop. With this object as
    // its context, nothing runs if the page is destroyed before that.
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.refreshOnStart)
            spawnLogged(refreshIgnoringFailures(m_hooks.refreshOnStart), QStringLiteral("Main page refresh"));
    });
}

QVariantMap MainPageState::trafficQuota() const
{
    // Without a session the other two keys are absent, so readers must check hasData first.
    if (!m_session)
        return {{QStringLiteral("hasData"), false}};
    const TrafficQuotaSummary &quota = m_session->trafficQuota();
    return {{QStringLiteral("hasData"), quota.hasData()},
            {QStringLiteral("balanceBytes"), qint64(quota.balanceBytes)},
            {QStringLiteral("quotaLimitExceeded"), quota.quotaLimitExceeded}};
}

QVariantMap MainPageState::trafficStats() const
{
    // Without a sampler the idle statistics stand in, so both keys are present either way.
    const TrafficStatistics stats = m_traffic ? m_traffic->statistics() : TrafficStatistics::idle();
    return {{QStringLiteral("downloadMbps"), stats.downloadMbpsValue()},
            {QStringLiteral("uploadMbps"), stats.uploadMbpsValue()}};
}

} // namespace tavin
