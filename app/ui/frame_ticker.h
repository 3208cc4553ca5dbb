#pragma once

// Frame clocks for painted items. A FrameTicker gives its item one
// FrameAnimation (made in the item's QML engine) that runs only while the
// owner wants it, the item is visible and its window is shown and not
// minimised: an animation left running in a hidden window keeps Qt's
// animation timer, and the process, busy. Ticks are thinned to a frame rate
// so slow, small motions do not repaint on every display frame.

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace tavin {

// A repeating 0..1 value with a period. Changing the period keeps the value,
// so a running motion carries on from where it was at its new speed.
class PhaseClock {
public:
    explicit PhaseClock(qreal periodMs) : m_periodMs(periodMs) {}

    qreal value() const { return m_value; }
    qreal periodMs() const { return m_periodMs; }
    void setPeriodMs(qreal periodMs) { m_periodMs = periodMs > 0 ? periodMs : m_periodMs; }
    void setValue(qreal value);
    void advance(qreal seconds);

private:
    qreal m_periodMs;
    qreal m_value = 0;
};

class FrameTicker : public QObject {
    Q_OBJECT

public:
    FrameTicker(QQuickItem *item, qreal framesPerSecond);

    // The owner's `running`; ticks need it and a shown item.
    void setWanted(bool wanted);
    bool wanted() const { return m_wanted; }
    // True while the frame animation runs.
    bool ticking() const;
    qreal framesPerSecond() const { return m_framesPerSecond; }
    void setFramesPerSecond(qreal framesPerSecond);

signals:
    // Seconds since the previous tick (at least one frame-rate interval).
    void tick(qreal seconds);
    void tickingChanged();

private:
    void watchWindow(QQuickWindow *window);
    void sync();
    bool ensureAnimation();
    Q_SLOT void onFrame();

    QQuickItem *m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    QPointer<QObject> m_animation;
    bool m_wanted = true;
    bool m_ticking = false;
    qreal m_framesPerSecond;
    qint64 m_lastSlot = -1;
    qint64 m_lastTickNs = -1;
};

} // namespace tavin
