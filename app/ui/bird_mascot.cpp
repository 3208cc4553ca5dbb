/*
 * Drives the bird by splitting each frame into a pose, applied by moving and scaling a child
 * canvas, and a picture taken from a cache. A tick advances the clock, and applyPose turns its
 * value into the canvas's position, scale and frame index. A changed index schedules a repaint, in
 * which the canvas fetches the picture from frameImage, drawn there on first use. Changes of
 * state, size or rate call dropFrames before applyPose, so a picture of the old look is not kept.
 */
#include "ui/bird_mascot.h"

#include <QQuickWindow>

#include <cmath>

namespace tavin {

qreal BirdMascot::defaultFrameRate(BirdVisualState state)
{
    // Enough for each state's fastest motion: 8 px up and down every 800 ms
    // while connecting needs 30; connected (6 px every 2 s) moves at most
    // 2 px a frame at 10; at rest (1 to 2 px every 4 s) 5 moves it less than
    // half a pixel a frame. 30, 10 and 5 keep the frames of several items together.
    switch (state) {
    case BirdVisualState::connecting: return 30;
    case BirdVisualState::connected: return 10;
    case BirdVisualState::mini:
    case BirdVisualState::idle: break;
    }
    return 5;
}

void paintBirdFrame(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size)
{
    const BirdPose pose = BirdPainter::pose(state, phase);
    painter.save();
    // Scales about the centre and leaves the bob unscaled: with size 80 and scale 1.02, the left
    // edge goes to 40 - 40.8 = -0.8.
    painter.translate(size.width() / 2, size.height() / 2 + pose.offsetY);
    painter.scale(pose.scale, pose.scale);
    painter.translate(-size.width() / 2, -size.height() / 2);
    BirdPainter::paint(painter, state, phase, size);
    painter.restore();
}

// The initialisers read m_state, so it has to stay declared before m_clock and m_ticker.
BirdMascot::BirdMascot(QQuickItem *parent)
    : QQuickItem(parent),
      m_clock(BirdPainter::periodMs(m_state)),
      m_ticker(this, defaultFrameRate(m_state)),
      m_canvas(new BirdMascotCanvas(this))
{
    // This can already run geometryChange, and so layoutCanvas, which needs m_canvas to exist.
    setImplicitSize(m_size, m_size);
    connect(&m_ticker, &FrameTicker::tick, this, &BirdMascot::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &BirdMascot::tickingChanged);
    layoutCanvas();
}

void BirdMascot::setVisualState(BirdVisualState state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_clock.setPeriodMs(BirdPainter::periodMs(state));
    // A frame rate set explicitly outlasts state changes.
    if (m_frameRate <= 0)
        m_ticker.setFramesPerSecond(defaultFrameRate(state));
    dropFrames();
    applyPose();
    emit visualStateChanged();
}

void BirdMascot::setSize(qreal size)
{
    if (size < 0 || qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    // An explicit width or height ignores the implicit size, so geometryChange may not run;
    // layoutCanvas is therefore called here too.
    setImplicitSize(size, size);
    layoutCanvas();
    emit sizeChanged();
}

void BirdMascot::setRunning(bool running)
{
    if (m_ticker.wanted() == running)
        return;
    m_ticker.setWanted(running);
    emit runningChanged();
}

void BirdMascot::setPhase(qreal phase)
{
    const qreal before = m_clock.value();
    m_clock.setValue(phase);
    // Compares what the clock stored, not the argument, so setting an equivalent phase emits
    // nothing.
    if (m_clock.value() == before)
        return;
    applyPose();
    emit phaseChanged();
}

void BirdMascot::setFrameRate(qreal frameRate)
{
    frameRate = qMax<qreal>(0, frameRate);
    // qFuzzyCompare is relative and unsuitable near 0, which is an ordinary value here, hence the
    // + 1 on both sides.
    if (qFuzzyCompare(m_frameRate + 1, frameRate + 1))
        return;
    m_frameRate = frameRate;
    m_ticker.setFramesPerSecond(frameRate > 0 ? frameRate : defaultFrameRate(m_state));
    dropFrames();
    applyPose();
    emit frameRateChanged();
}

void BirdMascot::advance(qreal seconds)
{
    if (seconds <= 0)
        return;
    m_clock.advance(seconds);
    applyPose();
    emit phaseChanged();
}

// For size 80 this is 8 + 3.2 = 11.2, rounded up to 12, giving a canvas 104 square.
qreal BirdMascot::bleed(qreal size)
{
    // The largest bob (8 px) and scale (2 %), and the speed line that runs
    // past the left edge.
    return std::ceil(8 + 0.04 * size);
}

void BirdMascot::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        layoutCanvas();
}

void BirdMascot::layoutCanvas()
{
    // The bird keeps its `size` and sits in the middle of whatever box the
    // layout gives the item.
    const qreal b = bleed(m_size);
    // In a box 100 wide with size 80 and bleed 12, the canvas rests at x = -2, which puts the bird
    // at 10.
    m_canvasRest = QPointF((width() - m_size) / 2 - b, (height() - m_size) / 2 - b);
    m_canvas->setSize(QSizeF(m_size + 2 * b, m_size + 2 * b));
    dropFrames();
    applyPose();
}

void BirdMascot::applyPose()
{
    // The canvas is square around the box's centre, so its own scale origin
    // (the centre) is the pose's.
    const BirdPose pose = BirdPainter::pose(m_state, m_clock.value());
    // Starts from the rest position every time, so bobs do not add up.
    m_canvas->setPosition(m_canvasRest + QPointF(0, pose.offsetY));
    m_canvas->setScale(pose.scale);
    // Must match the index computed in frameImage, or the canvas would miss a change of picture.
    // The modulo closes the cycle: with 20 frames, 0.99 gives 19.8, rounds to 20 and becomes frame
    // 0.
    m_canvas->showFrame(qRound(m_clock.value() * framesPerCycle()) % framesPerCycle());
}

void BirdMascot::dropFrames()
{
    m_frames.clear();
    m_framesKey.clear();
    // Forgets the shown index; otherwise a new look landing on the same index would not be
    // repainted.
    m_canvas->showFrame(-1);
}

// A 2000 ms period at 10 frames a second gives 20. At least 1, since the result is used as a
// divisor.
int BirdMascot::framesPerCycle() const { return qMax(1, qRound(periodMs() * m_ticker.framesPerSecond() / 1000.0)); }

QImage BirdMascot::frameImage(const QSizeF &canvasSize, qreal devicePixelRatio)
{
    const int frames = framesPerCycle();
    // The pixel ratio can change without a call to dropFrames, so the key is checked at each
    // fetch.
    const QString key = QStringLiteral("%1/%2/%3x%4@%5")
                            .arg(int(m_state))
                            .arg(frames)
                            .arg(canvasSize.width())
                            .arg(canvasSize.height())
                            .arg(devicePixelRatio);
    if (key != m_framesKey) {
        m_frames.clear();
        m_framesKey = key;
    }
    const int index = qRound(m_clock.value() * frames) % frames;
    if (const auto found = m_frames.constFind(index); found != m_frames.constEnd())
        return *found;
    // Sized in device pixels, 156 for a canvas of 104 at ratio 1.5; with the ratio set, painting
    // stays in item units.
    QImage image((canvasSize * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal b = bleed(m_size);
    painter.translate(b, b);
    // Draws at the frame's own phase, not the clock's, so the cached picture does not depend on
    // when it was first asked for: of 20 frames, 0.26 picks frame 5, drawn at 0.25.
    BirdPainter::paint(painter, m_state, qreal(index) / frames, QSizeF(m_size, m_size));
    painter.end();
    ++m_framesDrawn;
    m_frames.insert(index, image);
    return image;
}

BirdMascotCanvas::BirdMascotCanvas(BirdMascot *mascot) : QQuickPaintedItem(mascot), m_mascot(mascot)
{
    setAntialiasing(true);
    setSmooth(true);
}

void BirdMascotCanvas::showFrame(int index)
{
    if (index == m_frame && index >= 0)
        return;
    m_frame = index;
    update();
}

void BirdMascotCanvas::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    // The picture follows the clock at paint time; m_frame only decides whether a repaint is due.
    painter->drawImage(QPointF(0, 0), m_mascot->frameImage(size(), ratio));
}

} // namespace tavin
