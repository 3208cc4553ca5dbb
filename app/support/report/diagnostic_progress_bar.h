#pragma once

// The progress bar of the diagnostics overlay: a rounded track and a fill,
// each a layer drawn once per look. While the progress is 0 or less a fill of
// 35 % of the width sweeps from the reading start across and out again every
// 1.2 s; the sweep only moves the fill layer, on the shared frame clock at
// the rate of the overlay's mascot, so the two share their frames and a frame
// rasterises nothing. Otherwise the fill covers the progress from the
// reading start (the right in a mirrored layout).
//
// For assistive tools it is a progress bar (named in QML) whose value is the
// percent done, 0 to 100 (`accessibleValue`, ui/accessible_states.h); a tool
// hears each new percent.
//
// QML: DiagnosticProgressBar { progress; running; mirrored; trackColor; fillColor }

#include "ui/frame_ticker.h"

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class PaintedLayer;

class DiagnosticProgressBar : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY colorsChanged)
    // The sweep's clock, 0..1 over one period.
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(int accessibleValue READ percent NOTIFY progressChanged)

public:
    static constexpr qreal sweepPeriodMs = 1200;
    static constexpr qreal sweepWidthShare = 0.35;
    // The mascot's rate while connecting: the overlay renders once per shared frame.
    static constexpr qreal framesPerSecond = 30;

    explicit DiagnosticProgressBar(QQuickItem *parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    bool indeterminate() const { return m_progress <= 0; }
    // The progress in whole percent, 0 to 100.
    int percent() const;
    bool running() const { return m_running; }
    void setRunning(bool running);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor &color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    qreal phase() const { return m_clock.value(); }
    void setPhase(qreal phase);
    bool ticking() const { return m_ticker.ticking(); }

    // Moves the sweep on by `seconds` (what each frame does).
    Q_INVOKABLE void advance(qreal seconds);

    PaintedLayer *fillLayer() const { return m_fill; }
    PaintedLayer *trackLayer() const { return m_track; }

signals:
    void progressChanged();
    void runningChanged();
    void mirroredChanged();
    void colorsChanged();
    void phaseChanged();
    void tickingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutFill();
    void syncTicker();

    qreal m_progress = 0;
    bool m_running = true;
    bool m_mirrored = false;
    QColor m_trackColor{Qt::darkGray};
    QColor m_fillColor{Qt::white};
    PhaseClock m_clock{sweepPeriodMs};
    FrameTicker m_ticker;
    PaintedLayer *m_track;
    PaintedLayer *m_fill;
};

} // namespace tavin
