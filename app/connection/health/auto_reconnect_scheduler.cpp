/*
 * Schedules delayed reconnect attempts, one timer at a time, with a growing delay and a limit on
 * their number. schedule checks the caller's state and arms the timer, onTimer takes the stored
 * callbacks, and runAttempt checks the state again before it connects. A generation counter ties
 * an attempt to its timer, so cancel or a newer schedule makes an attempt that is still reading
 * the setting give up.
 */
#include "connection/health/auto_reconnect_scheduler.h"

#include "core/async.h"

#include <QPointer>

namespace tavin {

AutoReconnectScheduler::AutoReconnectScheduler(ReconnectTimerFactory timerFactory, QObject *parent)
    : QObject(parent), m_timerFactory(std::move(timerFactory))
{
}

AutoReconnectScheduler::~AutoReconnectScheduler()
{
    if (m_pendingTimer)
        m_pendingTimer->cancel();
}

// Attempts 1, 2 and 3 wait 2, 4 and 6 seconds, and later ones 10. Zero or a negative attempt is
// treated as the first.
std::chrono::milliseconds AutoReconnectScheduler::delayForAttempt(int attempt)
{
    using namespace std::chrono_literals;
    if (attempt <= 3)
        return std::chrono::seconds(2 * std::max(1, attempt));
    return 10s;
}

QCoro::Task<std::optional<ReconnectScheduleResult>>
AutoReconnectScheduler::schedule(bool enabled, QString reason, QString failureText, AutoReconnectCallbacks callbacks)
{
    // A refused request returns nullopt and leaves the attempt count and any waiting timer as they
    // were.
    if (!enabled || callbacks.wasStoppedByUser() || callbacks.isConnecting() || callbacks.isConnected()
        || !callbacks.hasSelectedLocation() || hasPendingTimer())
        co_return std::nullopt;

    ++m_attempts;
    if (m_attempts > m_maxAttempts) {
        callbacks.setStatusText(failureText);
        co_return ReconnectScheduleResult{};
    }
    const auto wait = delayForAttempt(m_attempts);
    callbacks.setStatusText(callbacks.statusTextForDelay(wait));
    callbacks.log(QStringLiteral("Auto reconnect scheduled: reason=%1, attempt=%2, delay=%3s")
                      .arg(reason)
                      .arg(m_attempts)
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
    // Moved only here, after the last use of the parameter above; calling it later in this
    // function would find it emptied.
    m_callbacks = std::move(callbacks);
    if (m_pendingTimer)
        m_pendingTimer->cancel();
    ++m_timerGeneration;
    // The timer may outlive this object, so its handler holds a guarded pointer and does nothing
    // once the scheduler is gone.
    QPointer<AutoReconnectScheduler> self(this);
    m_pendingTimer = m_timerFactory(wait, [self] {
        if (self)
            self->onTimer();
    });
    co_return ReconnectScheduleResult{};
}

void AutoReconnectScheduler::onTimer()
{
    // The callbacks are kept only until the timer has fired; the attempt may
    // schedule the next one before it returns.
    AutoReconnectCallbacks callbacks = std::move(m_callbacks);
    m_callbacks = {};
    spawnLogged(runAttempt(m_timerGeneration, std::move(callbacks)), QStringLiteral("Auto reconnect"));
}

QCoro::Task<> AutoReconnectScheduler::runAttempt(quint64 timerGeneration, AutoReconnectCallbacks callbacks)
{
    if (!callbacks.isMounted())
        co_return;
    if (callbacks.wasStoppedByUser() || callbacks.isConnected() || callbacks.isConnecting())
        co_return;
    // The scheduler can be destroyed during the await, so this guard has to be tested before any
    // member is read afterwards.
    QPointer<AutoReconnectScheduler> self(this);
    const bool enabled = co_await callbacks.readAutoReconnect();
    // A cancel, a user stop or a connect during the read wins over this attempt.
    if (!self || timerGeneration != m_timerGeneration)
        co_return;
    if (!callbacks.isMounted() || !enabled)
        co_return;
    if (callbacks.wasStoppedByUser() || callbacks.isConnected() || callbacks.isConnecting())
        co_return;
    callbacks.log(QStringLiteral("Auto reconnect attempt %1 started").arg(m_attempts));
    co_await callbacks.connectSilently();
}

void AutoReconnectScheduler::cancel()
{
    if (m_pendingTimer)
        m_pendingTimer->cancel();
    m_pendingTimer.reset();
    m_callbacks = {};
    // Ends an attempt suspended in its setting read, which cancelling the timer cannot reach
    // because that timer has already fired. An attempt already inside connectSilently is not
    // stopped here.
    ++m_timerGeneration;
    // The next schedule starts again at attempt 1 with the 2-second delay.
    m_attempts = 0;
}

} // namespace tavin
