/*
 * Implements the reconnect timer on a single-shot QTimer that starts counting on construction and
 * needs a running event loop. The timer is a member, so destroying the returned object also drops
 * a callback that has not run.
 */
#include "connection/health/reconnect_timer.h"

#include <QTimer>

namespace tavin {

namespace {

class LoopReconnectTimer : public ReconnectTimer {
public:
    LoopReconnectTimer(std::chrono::milliseconds delay, std::function<void()> callback)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, callback = std::move(callback)] {
            // Set before the callback, so code it runs already sees isActive return false.
            m_fired = true;
            callback();
        });
        m_timer.start(delay);
    }
    bool isActive() const override { return !m_fired && m_timer.isActive(); }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
    bool m_fired = false;
};

} // namespace

std::unique_ptr<ReconnectTimer> ReconnectTimer::schedule(std::chrono::milliseconds delay,
                                                         std::function<void()> callback)
{
    return std::make_unique<LoopReconnectTimer>(delay, std::move(callback));
}

} // namespace tavin
