#pragma once

// Frame clocks for painted items. A FrameTicker steps its item at a frame
// rate while the owner wants it, the item is visible and its window is shown
// and not minimised. All running tickers share one timer at the highest of
// their rates (and a clock, so their slots line up): the window renders only
// when something moves, never at the display's rate for a slow motion, and
// nothing runs while nothing shows.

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
    ~FrameTicker() override;

    // The owner's `running`; ticks need it and a shown item.
    void setWanted(bool wanted);
    bool wanted() const { return m_wanted; }
    // True while the ticker steps its item.
    bool ticking() const;
    qreal framesPerSecond() const { return m_framesPerSecond; }
    void setFramesPerSecond(qreal framesPerSecond);

signals:
    // Seconds since the previous tick (at least one frame-rate interval).
    void tick(qreal seconds);
    void tickingChanged();

private:
    friend class FrameDriver;
    void watchWindow(QQuickWindow *window);
    void sync();
    void onFrame();

    QQuickItem *m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowConnection;
    bool m_wanted = true;
    bool m_ticking = false;
    qreal m_framesPerSecond;
    qint64 m_lastSlot = -1;
    qint64 m_lastTickNs = -1;
};

} // namespace tavin
