#include "ui/frame_ticker.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace tavin {

void PhaseClock::setValue(qreal value)
{
    const qreal wrapped = std::fmod(value, 1.0);
    m_value = wrapped < 0 ? wrapped + 1 : wrapped;
}

void PhaseClock::advance(qreal seconds)
{
    if (seconds > 0)
        setValue(m_value + seconds * 1000.0 / m_periodMs);
}

namespace {

// A late frame (a stalled loop, a machine waking up) moves the clock by one
// short step instead of a jump.
constexpr qreal kLongestStep = 0.25;

// One compiled FrameAnimation component per engine, kept as the engine's child.
QQmlComponent *frameAnimationComponent(QQmlEngine *engine)
{
    static const QString name = QStringLiteral("tavinFrameAnimationComponent");
    if (auto *found = engine->findChild<QQmlComponent *>(name, Qt::FindDirectChildrenOnly))
        return found;
    auto *component = new QQmlComponent(engine, engine);
    component->setObjectName(name);
    component->setData("import QtQuick\nFrameAnimation {}\n", QUrl());
    return component;
}

} // namespace

FrameTicker::FrameTicker(QQuickItem *item, qreal framesPerSecond)
    : m_item(item), m_framesPerSecond(framesPerSecond > 0 ? framesPerSecond : 30)
{
    connect(item, &QQuickItem::visibleChanged, this, &FrameTicker::sync);
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { watchWindow(window); });
    watchWindow(item->window());
}

void FrameTicker::setWanted(bool wanted)
{
    if (m_wanted == wanted)
        return;
    m_wanted = wanted;
    sync();
}

bool FrameTicker::ticking() const { return m_ticking; }

void FrameTicker::setFramesPerSecond(qreal framesPerSecond)
{
    if (framesPerSecond > 0)
        m_framesPerSecond = framesPerSecond;
}

void FrameTicker::watchWindow(QQuickWindow *window)
{
    disconnect(m_windowConnection);
    m_window = window;
    if (window)
        m_windowConnection = connect(window, &QWindow::visibilityChanged, this, &FrameTicker::sync);
    sync();
}

void FrameTicker::sync()
{
    const bool shown = m_window && m_item->isVisible() && m_window->visibility() != QWindow::Hidden &&
                       m_window->visibility() != QWindow::Minimized;
    const bool run = m_wanted && shown && ensureAnimation();
    if (m_animation)
        m_animation->setProperty("running", run);
    if (run != m_ticking) {
        m_ticking = run;
        m_lastSlot = -1;
        m_lastTickNs = -1;
        emit tickingChanged();
    }
}

bool FrameTicker::ensureAnimation()
{
    if (m_animation)
        return true;
    QQmlEngine *engine = qmlEngine(m_item);
    if (!engine)
        return false; // made in C++ outside QML: the owner is advanced by hand
    QQmlComponent *component = frameAnimationComponent(engine);
    QObject *animation = component->create(engine->rootContext());
    if (!animation) {
        qWarning("FrameTicker: %s", qPrintable(component->errorString()));
        return false;
    }
    QQmlEngine::setObjectOwnership(animation, QQmlEngine::CppOwnership);
    animation->setParent(this);
    connect(animation, SIGNAL(triggered()), this, SLOT(onFrame()));
    m_animation = animation;
    return true;
}

void FrameTicker::onFrame()
{
    // Every ticker counts its frames on one process-wide clock, so items at
    // 30, 10 or 5 frames a second all tick on the same display frames and
    // the window renders at the highest of their rates, not at their sum.
    static const QElapsedTimer shared = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const qint64 now = shared.nsecsElapsed();
    const qint64 slot = now / qint64(1e9 / m_framesPerSecond);
    if (slot == m_lastSlot)
        return;
    const qreal step = m_lastTickNs < 0 ? 0 : (now - m_lastTickNs) / 1e9;
    m_lastSlot = slot;
    m_lastTickNs = now;
    emit tick(qBound<qreal>(0, step, kLongestStep));
}

} // namespace tavin
