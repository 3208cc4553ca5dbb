#pragma once

// The animated bird: BirdPainter on a phase clock. The clock runs one cycle
// per BirdPainter::periodMs of the current state; a state change keeps the
// clock's value, so the motion carries on at its new speed. The bob may lift
// the bird past its box (8 px while connecting), so the picture is painted on
// a child canvas a little larger than the box; the box itself is `size` square.
// The bob and the breathing scale move and scale the canvas; the flapping
// wing, tail and sparkles come from one cycle of frames drawn once per state
// and size, so a tick after the first cycle rasterises nothing.
//
// QML: BirdMascot { visualState: "connecting"; size: 80; running: <window shown> }
// It also stops by itself while it or its window is hidden or minimised.

#include "ui/bird_painter.h"
#include "ui/frame_ticker.h"

#include <QHash>
#include <QImage>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class BirdMascotCanvas;

class BirdMascot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::bird_visual_state::BirdVisualState visualState READ visualState WRITE setVisualState NOTIFY
                   visualStateChanged)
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
    // Frames a second for a state: 30 connecting, 10 connected, else 5.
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

public:
    // The cached picture for the clock's value (the frame of the cycle nearest to it).
    QImage frameImage(const QSizeF &canvasSize, qreal devicePixelRatio);
    // Frames in one cycle of the current state at the current frame rate.
    int framesPerCycle() const;
    // Frames drawn so far (tests: a second cycle draws none).
    int framesDrawn() const { return m_framesDrawn; }

private:
    void layoutCanvas();
    void applyPose();
    void dropFrames();

    BirdVisualState m_state = BirdVisualState::idle;
    qreal m_size = 80;
    qreal m_frameRate = 0;
    PhaseClock m_clock;
    FrameTicker m_ticker;
    BirdMascotCanvas *m_canvas;
    QPointF m_canvasRest;
    // One cycle of pictures: index -> image, for m_framesKey (state, size, pixel ratio).
    QHash<int, QImage> m_frames;
    QString m_framesKey;
    int m_framesDrawn = 0;
};

// The mascot's picture: the bird centred in a box of `size`, drawn at
// (bleed, bleed) of the canvas; the mascot moves and scales the canvas for the pose.
class BirdMascotCanvas : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit BirdMascotCanvas(BirdMascot *mascot);
    // Repaints when the cycle's frame changes (-1: the look changed, always repaint).
    void showFrame(int index);
    void paint(QPainter *painter) override;

private:
    BirdMascot *m_mascot;
    int m_frame = -1;
};

// Paints one mascot frame (pose and bird) into (0, 0, size).
void paintBirdFrame(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size);

} // namespace tavin
