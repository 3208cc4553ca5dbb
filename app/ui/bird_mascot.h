#pragma once

// The animated bird: BirdPainter on a phase clock. The clock runs one cycle
// per BirdPainter::periodMs of the current state; a state change keeps the
// clock's value, so the motion carries on at its new speed. The bob may lift
// the bird past its box (8 px while connecting), so the picture is painted on
// a child canvas a little larger than the box; the box itself is `size` square.
//
// QML: BirdMascot { visualState: "connecting"; size: 80; running: <window shown> }
// It also stops by itself while it or its window is hidden or minimised.

#include "ui/bird_painter.h"
#include "ui/frame_ticker.h"

#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class BirdMascotCanvas;

class BirdMascot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::bird_visual_state::BirdVisualState visualState READ visualState WRITE setVisualState NOTIFY visualStateChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The clock value, 0..1; writable to show a fixed frame (with running false).
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(int periodMs READ periodMs NOTIFY visualStateChanged)
    // Repaints per second at most; 0 (the default) picks defaultFrameRate(visualState).
    Q_PROPERTY(qreal frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    // True while frames actually tick (running, shown, window not hidden or minimised).
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    explicit BirdMascot(QQuickItem *parent = nullptr);

    BirdVisualState visualState() const { return m_state; }
    void setVisualState(BirdVisualState state);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool running() const { return m_ticker.wanted(); }
    void setRunning(bool running);
    qreal phase() const { return m_clock.value(); }
    void setPhase(qreal phase);
    int periodMs() const { return BirdPainter::periodMs(m_state); }
    qreal frameRate() const { return m_frameRate; }
    void setFrameRate(qreal frameRate);
    bool ticking() const { return m_ticker.ticking(); }

    // Moves the clock on by `seconds` (what each frame does).
    Q_INVOKABLE void advance(qreal seconds);

    // Space the canvas keeps around the box on every side for the bob.
    static qreal bleed(qreal size);
    // Frames a second for a state: 30 connecting, 20 connected, else 10.
    static qreal defaultFrameRate(BirdVisualState state);

signals:
    void visualStateChanged();
    void sizeChanged();
    void runningChanged();
    void phaseChanged();
    void frameRateChanged();
    void tickingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void layoutCanvas();

    BirdVisualState m_state = BirdVisualState::idle;
    qreal m_size = 80;
    qreal m_frameRate = 0;
    PhaseClock m_clock;
    FrameTicker m_ticker;
    BirdMascotCanvas *m_canvas;
};

// The mascot's picture: the posed bird centred in a box of `size`, drawn at
// (bleed, bleed) of the canvas.
class BirdMascotCanvas : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit BirdMascotCanvas(BirdMascot *mascot);
    void paint(QPainter *painter) override;

private:
    BirdMascot *m_mascot;
};

// Paints one mascot frame (pose and bird) into (0, 0, size).
void paintBirdFrame(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size);

} // namespace tavin
