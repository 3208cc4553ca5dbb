/*
 * Turns byte totals read from one network interface into published transfer rates. Start publishes
 * an empty running value, samples at once and then on each tick; a rate needs two successful
 * readings, so the first one gives only raw counters. Start and stop both raise the run number and
 * forget the earlier reading, which keeps a suspended sample from mixing its numbers into a later
 * run.
 */
#include "connection/health/traffic_statistics_service.h"

#include "core/async.h"
#include "core/changed_value.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tavin {

namespace {

double megabitsPerSecond(quint64 now, quint64 before, double seconds)
{
    // A counter that went backwards, as after an interface was recreated, counts as no traffic
    // instead of wrapping to a huge unsigned difference.
    const quint64 bytes = now > before ? now - before : 0;
    // 250000 bytes over 1 second are 2000000 bits, giving 2.0.
    return static_cast<double>(bytes * 8) / seconds / 1000000.0;
}

} // namespace

TrafficStatisticsService &TrafficStatisticsService::instance()
{
    static auto *service = new TrafficStatisticsService();
    return *service;
}

// The clock is held by reference and must outlive the service.
TrafficStatisticsService::TrafficStatisticsService(InterfaceCounterReader counterReader, const Clock &clock,
                                                   std::chrono::milliseconds samplePeriod, QObject *parent)
    : QObject(parent), m_counterReader(std::move(counterReader)), m_clock(clock), m_samplePeriod(samplePeriod)
{
}

TrafficStatisticsService::~TrafficStatisticsService() = default;

void TrafficStatisticsService::start(const std::optional<QString> &interfaceName)
{
    delete m_sampleTimer;
    m_sampleTimer = nullptr;
    ++m_run;
    m_interfaceName = interfaceName ? std::optional<QString>(interfaceName->trimmed()) : std::nullopt;
    m_previousCounters.reset();
    m_previousSampleTime.reset();
    // A sample of the previous run may still be reading; it publishes nothing.
    m_sampling = false;
    if (!m_interfaceName || m_interfaceName->isEmpty()) {
        publish(TrafficStatistics::idle());
        return;
    }
    publish(TrafficStatistics::runningOn(*m_interfaceName));
    spawnLogged(sample(), QStringLiteral("Traffic sample"));
    m_sampleTimer = new QTimer(this);
    connect(m_sampleTimer, &QTimer::timeout, this, &TrafficStatisticsService::onSampleTick);
    m_sampleTimer->start(m_samplePeriod);
}

void TrafficStatisticsService::stop()
{
    delete m_sampleTimer;
    m_sampleTimer = nullptr;
    ++m_run;
    m_sampling = false;
    m_interfaceName.reset();
    m_previousCounters.reset();
    m_previousSampleTime.reset();
    publish(TrafficStatistics::idle());
}

void TrafficStatisticsService::onSampleTick() { spawnLogged(sample(), QStringLiteral("Traffic sample")); }

QCoro::Task<> TrafficStatisticsService::sample()
{
    if (m_sampling || !m_interfaceName || m_interfaceName->isEmpty())
        co_return;
    m_sampling = true;
    const quint64 run = m_run;
    const QString name = *m_interfaceName;
    const QDateTime now = m_clock.now();
    QPointer<TrafficStatisticsService> self(this);
    std::optional<InterfaceCounters> counters;
    try {
        counters = co_await m_counterReader.read(name);
    } catch (...) {
        // A throwing read is handled like an unreadable counter, so sampling goes on with the next
        // tick.
        counters.reset();
    }
    // Leaves before m_sampling is cleared, because by now that flag may belong to a sample of the
    // newer run.
    if (!self || run != m_run)
        co_return;
    m_sampling = false;

    TrafficStatistics value = TrafficStatistics::runningOn(name);
    if (!counters) {
        // The earlier reading stays as the baseline: after a success at 0 s and a failure at 1 s,
        // a success at 2 s averages over 2 seconds.
        publish(value);
        co_return;
    }
    if (m_previousCounters && m_previousSampleTime) {
        const double seconds = static_cast<double>(m_previousSampleTime->msecsTo(now)) * 1000.0 / 1000000.0;
        // A clock that stood still or was set back leaves the rates absent, while the counters are
        // still published and become the new baseline.
        if (std::isfinite(seconds) && seconds > 0) {
            value.downloadMbps = megabitsPerSecond(counters->rxBytes, m_previousCounters->rxBytes, seconds);
            value.uploadMbps = megabitsPerSecond(counters->txBytes, m_previousCounters->txBytes, seconds);
        }
    }
    m_previousCounters = counters;
    m_previousSampleTime = now;
    value.rxBytes = counters->rxBytes;
    value.txBytes = counters->txBytes;
    publish(value);
}

void TrafficStatisticsService::publish(const TrafficStatistics &value)
{
    setIfChanged(this, m_statistics, value, &TrafficStatisticsService::statisticsChanged);
}

} // namespace tavin
