#pragma once

#include "connection/health/tcp_connect_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace tavin {

struct ConnectionHealthTimings {
    std::chrono::milliseconds probePeriod{15000};
    std::chrono::milliseconds connectLimit{5000};
};

// Watches a running connection: probes the proxy endpoint with a TCP connect
// at start and on every period, and turns `unstable` on (calling onUnstable
// once) when two probes in a row have failed.
class ConnectionHealthMonitor : public QObject {
    Q_OBJECT
    // A TcpConnectResult, or null before the first applied probe.
    Q_PROPERTY(QVariant lastResult READ lastResultValue NOTIFY lastResultChanged)
    Q_PROPERTY(bool unstable READ unstable NOTIFY unstableChanged)

public:
    static ConnectionHealthMonitor &instance();

    // The target before the first start is the backend host on port 443.
    explicit ConnectionHealthMonitor(ConnectionHealthTimings timings = {}, QObject *parent = nullptr);
    ~ConnectionHealthMonitor() override;

    // Sets the target; starts probing when not yet running (a running monitor
    // only takes the new target for its next probe).
    void start(const QString &host, int port);
    // One probe of the current target. Does nothing while stopped or while a
    // probe of the same run is still in flight.
    QCoro::Task<> probe();
    // Stops probing and clears the failure state; lastResult stays.
    void stop();

    const std::optional<TcpConnectResult> &lastResult() const { return m_lastResult; }
    QVariant lastResultValue() const;
    bool unstable() const { return m_unstable; }
    bool isRunning() const { return m_running; }
    QString probeHost() const { return m_probeHost; }
    int probePort() const { return m_probePort; }
    int consecutiveFailures() const { return m_consecutiveFailures; }

    // Called when `unstable` turns true; set and cleared by the owner.
    std::function<void()> onUnstable;

signals:
    void lastResultChanged();
    void unstableChanged(bool unstable);

private slots:
    void onProbeTick();

private:
    void setUnstable(bool value);

    ConnectionHealthTimings m_timings;
    QString m_probeHost;
    int m_probePort = 443;
    std::optional<TcpConnectResult> m_lastResult;
    bool m_unstable = false;
    QTimer *m_probeTimer = nullptr;
    bool m_running = false;
    int m_consecutiveFailures = 0;
    // Each start opens a run; a probe of an older run counts nothing.
    quint64 m_run = 0;
    std::optional<quint64> m_probingRun;
};

} // namespace tavin
