#pragma once

// A light band that sweeps across an element again and again: the plans
// sheet's shimmer and the "Buy" badge's glow. Painted with QPainter beneath
// the element's content, clipped to its rounded shape and antialiased (no
// shader effect: the software scene graph drops them). The band is 35 % of
// the element's width and spans its full height; with the phase a (0..1) and
// W the window's width it sits at x = W * (2a - 1), so it enters from the left
// and leaves to the right once per period.
//
// QML: SweepBand { period; peakOpacity; radius; running } on the shared
// FrameTicker: nothing ticks while hidden, minimised or not running.

#include "ui/frame_ticker.h"

#include <QPainter>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct SweepBandPainter {
    static constexpr qreal widthShare = 0.35;
    // The band's box in the element's coordinates (it may lie outside).
    static QRectF band(const QSizeF &size, qreal windowWidth, qreal phase);
    static void paint(QPainter &painter, const QSizeF &size, qreal radius, qreal windowWidth, qreal phase,
                      qreal peakOpacity);
};

class SweepBand : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // One sweep, in milliseconds.
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    // The opacity of the band's centre, 0..1.
    Q_PROPERTY(qreal peakOpacity READ peakOpacity WRITE setPeakOpacity NOTIFY peakOpacityChanged)
    // The corner radius of the element it is clipped to.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    static constexpr qreal framesPerSecond = 20;

    explicit SweepBand(QQuickItem *parent = nullptr);

    int period() const { return int(m_clock.periodMs()); }
    void setPeriod(int ms);
    qreal peakOpacity() const { return m_peakOpacity; }
    void setPeakOpacity(qreal value);
    qreal radius() const { return m_radius; }
    void setRadius(qreal value);
    bool running() const { return m_ticker.wanted(); }
    void setRunning(bool value);
    qreal phase() const { return m_clock.value(); }
    void setPhase(qreal value);
    bool ticking() const { return m_ticker.ticking(); }

    // Moves the sweep on by `seconds` (what each frame does).
    Q_INVOKABLE void advance(qreal seconds);

    void paint(QPainter *painter) override;

signals:
    void periodChanged();
    void peakOpacityChanged();
    void radiusChanged();
    void runningChanged();
    void phaseChanged();
    void tickingChanged();

private:
    qreal windowWidth() const;

    PhaseClock m_clock{2000};
    qreal m_peakOpacity = 0.2;
    qreal m_radius = 0;
    FrameTicker m_ticker;
};

} // namespace tavin
