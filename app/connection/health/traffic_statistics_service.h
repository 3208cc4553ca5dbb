#pragma once

#include "connection/health/interface_counter_reader.h"
#include "connection/health/traffic_statistics.h"

#include "core/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

class QTimer;

namespace tavin {

// Samples the TUN interface's byte counters once per period and publishes
// the download and upload rates in Mbit/s with the raw counters.
class TrafficStatisticsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavin::TrafficStatistics statistics READ statistics NOTIFY statisticsChanged)

public:
    static TrafficStatisticsService &instance();

    explicit TrafficStatisticsService(InterfaceCounterReader counterReader = InterfaceCounterReader(),
                                      const Clock &clock = Clock::system(),
                                      std::chrono::milliseconds samplePeriod = std::chrono::seconds(1),
                                      QObject *parent = nullptr);
    ~TrafficStatisticsService() override;

    // (Re)starts sampling of one interface; none or blank publishes idle.
    void start(const std::optional<QString> &interfaceName);
    // Stops sampling and publishes the idle value.
    void stop();
    // One sample; skipped while the previous one runs.
    QCoro::Task<> sample();

    const TrafficStatistics &statistics() const { return m_statistics; }
    bool isSampling() const { return m_sampleTimer != nullptr; }

signals:
    void statisticsChanged();

private slots:
    void onSampleTick();

private:
    void publish(const TrafficStatistics &value);

    InterfaceCounterReader m_counterReader;
    const Clock &m_clock;
    std::chrono::milliseconds m_samplePeriod;
    TrafficStatistics m_statistics;
    QTimer *m_sampleTimer = nullptr;
    std::optional<QString> m_interfaceName;
    std::optional<InterfaceCounters> m_previousCounters;
    std::optional<QDateTime> m_previousSampleTime;
    bool m_sampling = false;
    // Each start and stop opens a new run; a sample of an older run
    // publishes nothing and keeps no counters.
    quint64 m_run = 0;
};

} // namespace tavin
