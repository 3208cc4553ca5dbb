#include "ui/bird_mascot.h"

#include <cmath>

namespace tavin {

qreal BirdMascot::defaultFrameRate(BirdVisualState state)
{
    // Enough for each state's fastest motion (8 px up and down every 800 ms
    // while connecting, 6 px every 2 s when connected, 1 to 2 px every 4 s
    // else); 30, 20 and 10 keep the frames of several items together.
    switch (state) {
    case BirdVisualState::connecting:
        return 30;
    case BirdVisualState::connected:
        return 20;
    case BirdVisualState::mini:
    case BirdVisualState::idle:
        break;
    }
    return 10;
}

void paintBirdFrame(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size)
{
    const BirdPose pose = BirdPainter::pose(state, phase);
    painter.save();
    painter.translate(size.width() / 2, size.height() / 2 + pose.offsetY);
    painter.scale(pose.scale, pose.scale);
    painter.translate(-size.width() / 2, -size.height() / 2);
    BirdPainter::paint(painter, state, phase, size);
    painter.restore();
}

BirdMascot::BirdMascot(QQuickItem *parent)
    : QQuickItem(parent), m_clock(BirdPainter::periodMs(m_state)), m_ticker(this, defaultFrameRate(m_state)),
      m_canvas(new BirdMascotCanvas(this))
{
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
    if (m_frameRate <= 0)
        m_ticker.setFramesPerSecond(defaultFrameRate(state));
    m_canvas->update();
    emit visualStateChanged();
}

void BirdMascot::setSize(qreal size)
{
    if (size < 0 || qFuzzyCompare(m_size, size))
        return;
    m_size = size;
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
    if (m_clock.value() == before)
        return;
    m_canvas->update();
    emit phaseChanged();
}

void BirdMascot::setFrameRate(qreal frameRate)
{
    frameRate = qMax<qreal>(0, frameRate);
    if (qFuzzyCompare(m_frameRate + 1, frameRate + 1))
        return;
    m_frameRate = frameRate;
    m_ticker.setFramesPerSecond(frameRate > 0 ? frameRate : defaultFrameRate(m_state));
    emit frameRateChanged();
}

void BirdMascot::advance(qreal seconds)
{
    if (seconds <= 0)
        return;
    m_clock.advance(seconds);
    m_canvas->update();
    emit phaseChanged();
}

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
    m_canvas->setPosition(QPointF((width() - m_size) / 2 - b, (height() - m_size) / 2 - b));
    m_canvas->setSize(QSizeF(m_size + 2 * b, m_size + 2 * b));
    m_canvas->update();
}

BirdMascotCanvas::BirdMascotCanvas(BirdMascot *mascot) : QQuickPaintedItem(mascot), m_mascot(mascot)
{
    setAntialiasing(true);
}

void BirdMascotCanvas::paint(QPainter *painter)
{
    const qreal b = BirdMascot::bleed(m_mascot->size());
    painter->translate(b, b);
    paintBirdFrame(*painter, m_mascot->visualState(), m_mascot->phase(), QSizeF(m_mascot->size(), m_mascot->size()));
}

} // namespace tavin
