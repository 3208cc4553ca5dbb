/*
 * Turns the page's animation progress into the mascot's opacity, offset and scale, and announces
 * the end of the hand-off at most once. The page writes the progress, and each change recomputes
 * the motion before one signal goes out. start() arms the fallback timer; the timer, or
 * animationFinished() at full progress, then leads to finish(). After dispose() neither can set
 * done.
 */
#include "accounts/sign_in/post_auth_handoff_state.h"

#include "core/changed_value.h"
#include "settings/test_binding.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace tavin {

HandoffMotion handoffMotion(double t)
{
    HandoffMotion m;
    // In during the first tenth, out during the last 8 %.
    double opacity = 1;
    // Halfway through each fade the opacity is 0.5: 0.05 / 0.1 going in, (1 - 0.96) / 0.08 going
    // out.
    if (t < 0.1)
        opacity = t / 0.1;
    else if (t > 0.92)
        opacity = (1 - t) / 0.08;
    m.opacity = std::clamp(opacity, 0.0, 1.0);
    m.dx = 60 * t;
    m.dy = -250 * t;
    // Grows from 1.08 at t = 0 to 1.2 at t = 0.3, then shrinks to 0.92 at t = 1.
    m.scale = std::clamp((1 - std::abs(t - 0.3)) * 0.4 + 0.8, 0.7, 1.25);
    return m;
}

double handoffCurve(double v)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(v, 0.0, 1.0));
}

HandoffTimings HandoffTimings::forRun(bool testBinding)
{
    // Animation first, then fallback: the timer must be the longer one, or it would cut the flight
    // short.
    if (testBinding)
        return {std::chrono::milliseconds(420), std::chrono::milliseconds(700)};
    return {};
}

PostAuthHandoffState::PostAuthHandoffState(QObject *parent)
    : PostAuthHandoffState(HandoffTimings::forRun(isTestBinding()), isTestBinding(), parent)
{
}

PostAuthHandoffState::PostAuthHandoffState(HandoffTimings timings, bool testBinding, QObject *parent)
    : QObject(parent), m_timings(timings), m_testBinding(testBinding)
{
    m_fallback.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, before the animation is due to end.
    m_fallback.setTimerType(Qt::PreciseTimer);
    m_fallback.setInterval(m_timings.fallback);
    connect(&m_fallback, &QTimer::timeout, this, &PostAuthHandoffState::finish);
}

void PostAuthHandoffState::setProgress(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    if (!replaceIfChanged(m_progress, t))
        return;
    // Must precede the signal, since the mascot properties notify through it too.
    m_motion = handoffMotion(t);
    emit progressChanged();
}

void PostAuthHandoffState::start()
{
    // A repeated call while the timer runs does not push the deadline back.
    if (m_done || m_disposed || m_fallback.isActive())
        return;
    m_fallback.start();
}

void PostAuthHandoffState::animationFinished()
{
    // A stopped animation (the page going away) also reports its end.
    if (m_progress >= 1.0)
        finish();
}

void PostAuthHandoffState::finish()
{
    if (m_done || m_disposed)
        return;
    // Set before the signal, so a handler that calls finish() again returns at once.
    m_done = true;
    m_fallback.stop();
    emit doneChanged();
}

void PostAuthHandoffState::dispose()
{
    m_disposed = true;
    m_fallback.stop();
}

} // namespace tavin
