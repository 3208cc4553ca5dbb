/*
 * Probes one host and port by TCP connect, first on start and then on each timer tick, and turns
 * the outcomes into a stable or unstable state. Ticks and start both go through probe, which
 * suspends while connecting, so a run number taken beforehand tells it on resumption whether stop
 * or a new start came between. One success clears the failure count, and stop also drops the timer
 * and the unstable state.
 */
#include "connection/health/connection_health_monitor.h"

#include "connection/health/measure_tcp_connect.h"

#include "backend/backend_endpoint.h"
#include "core/async.h"
#include "core/changed_value.h"

#include <QPointer>
#include <QTimer>

namespace tavin {

ConnectionHealthMonitor &ConnectionHealthMonitor::instance()
{
    static auto *monitor = new ConnectionHealthMonitor();
    return *monitor;
}

ConnectionHealthMonitor::ConnectionHealthMonitor(ConnectionHealthTimings timings, QObject *parent)
    : QObject(parent), m_timings(timings), m_probeHost(defaultBackendEndpoint().host)
{
}

ConnectionHealthMonitor::~ConnectionHealthMonitor() = default;

void ConnectionHealthMonitor::start(const QString &host, int port)
{
    m_probeHost = host;
    m_probePort = port;
    if (m_running)
        return;
    m_running = true;
    m_consecutiveFailures = 0;
    // Must precede the probe below: a probe left over from an earlier run then no longer matches
    // m_run and cannot block the new one.
    ++m_run;
    spawnLogged(probe(), QStringLiteral("Connection health probe"));
    m_probeTimer = new QTimer(this);
    connect(m_probeTimer, &QTimer::timeout, this, &ConnectionHealthMonitor::onProbeTick);
    m_probeTimer->start(m_timings.probePeriod);
}

void ConnectionHealthMonitor::onProbeTick() { spawnLogged(probe(), QStringLiteral("Connection health probe")); }

QCoro::Task<> ConnectionHealthMonitor::probe()
{
    if (!m_running || m_probingRun == m_run)
        co_return;
    const quint64 run = m_run;
    m_probingRun = run;
    // The monitor may be destroyed during the wait, so no member is touched after it until this is
    // checked.
    QPointer<ConnectionHealthMonitor> self(this);
    const TcpConnectResult result = co_await measureTcpConnect(m_probeHost, m_probePort, m_timings.connectLimit);
    if (!self)
        co_return;
    // A newer run's probe may have put its own number here, and clearing that would let a second
    // probe start beside it.
    if (m_probingRun == run)
        m_probingRun.reset();
    // Stopped meanwhile, or stopped and started again: not this run's answer.
    if (!m_running || run != m_run)
        co_return;

    setIfChanged(this, m_lastResult, result, &ConnectionHealthMonitor::lastResultChanged);
    if (result.reachable) {
        m_consecutiveFailures = 0;
        setUnstable(false);
        co_return;
    }
    ++m_consecutiveFailures;
    // The first failure changes nothing, the second calls onUnstable, and a third finds m_unstable
    // already set.
    if (m_consecutiveFailures >= 2 && !m_unstable) {
        setUnstable(true);
        if (onUnstable)
            onUnstable();
    }
}

void ConnectionHealthMonitor::stop()
{
    delete m_probeTimer;
    m_probeTimer = nullptr;
    m_running = false;
    m_consecutiveFailures = 0;
    setUnstable(false);
}

QVariant ConnectionHealthMonitor::lastResultValue() const
{
    return m_lastResult ? QVariant::fromValue(*m_lastResult) : QVariant::fromValue(nullptr);
}

void ConnectionHealthMonitor::setUnstable(bool value)
{
    setIfChanged(this, m_unstable, value, &ConnectionHealthMonitor::unstableChanged);
}

} // namespace tavin
