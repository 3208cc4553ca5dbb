#pragma once

#include "connection/health/reconnect_schedule_result.h"
#include "connection/health/reconnect_timer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavin {

// What the owner of the scheduler (the home screen) answers and does for it.
struct AutoReconnectCallbacks {
    std::function<bool()> isMounted;
    std::function<bool()> isConnected;
    std::function<bool()> isConnecting;
    std::function<bool()> hasSelectedLocation;
    std::function<bool()> wasStoppedByUser;
    std::function<QCoro::Task<bool>()> readAutoReconnect;
    std::function<void(const QString &)> log;
    std::function<QString(std::chrono::milliseconds)> statusTextForDelay;
    std::function<void(const QString &)> setStatusText;
    std::function<QCoro::Task<>()> connectSilently;
};

// Restores a dropped connection: counts attempts, waits 2, 4, 6, 10, 10 and
// 10 s before them and shows the failure text after the sixth. The owner
// decides when a reconnect is wanted; the scheduler only times and checks.
class AutoReconnectScheduler : public QObject {
    Q_OBJECT

public:
    explicit AutoReconnectScheduler(ReconnectTimerFactory timerFactory = &ReconnectTimer::schedule,
                                    QObject *parent = nullptr);
    // A pending attempt dies with the scheduler.
    ~AutoReconnectScheduler() override;

    static std::chrono::milliseconds delayForAttempt(int attempt);

    // None when refused (disabled, stopped by the user, busy, connected, no
    // location, or an attempt already waiting).
    QCoro::Task<std::optional<ReconnectScheduleResult>> schedule(bool enabled, QString reason, QString failureText,
                                                                 AutoReconnectCallbacks callbacks);
    // Cancels a pending attempt and resets the count.
    void cancel();
    // Resets the count only; a pending attempt keeps waiting.
    void resetAttempts() { m_attempts = 0; }
    bool hasPendingTimer() const { return m_pendingTimer && m_pendingTimer->isActive(); }

    int attempts() const { return m_attempts; }
    int maxAttempts() const { return m_maxAttempts; }

private slots:
    void onTimer();

private:
    QCoro::Task<> runAttempt(quint64 timerGeneration, AutoReconnectCallbacks callbacks);

    ReconnectTimerFactory m_timerFactory;
    int m_maxAttempts = 6;
    std::unique_ptr<ReconnectTimer> m_pendingTimer;
    int m_attempts = 0;
    // Bumped for every new timer and every cancel: an attempt that resumes
    // under another generation was overtaken.
    quint64 m_timerGeneration = 0;
    AutoReconnectCallbacks m_callbacks;
};

} // namespace tavin
