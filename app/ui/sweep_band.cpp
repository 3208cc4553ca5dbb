/*
 * Paints a soft white band that crosses an element as a phase advances. Each tick moves the phase
 * clock through advance(), which requests a repaint, and paint() then hands the clock's value and
 * the item's settings to the stateless painter. Setters skip both repaint and signal when the
 * stored value stays the same.
 */
#include "ui/sweep_band.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QQuickWindow>

namespace tavin {

// Travel is measured in window widths, but the band's width in element widths: with a window of
// 400 and an element of 200, the band is 70 wide and runs from x = -400 to 400, touching the
// element only for phases between 0.4125 and 0.75.
QRectF SweepBandPainter::band(const QSizeF &size, qreal windowWidth, qreal phase)
{
    return QRectF(windowWidth * (2 * phase - 1), 0, size.width() * widthShare, size.height());
}

void SweepBandPainter::paint(QPainter &painter, const QSizeF &size, qreal radius, qreal windowWidth, qreal phase,
                             qreal peakOpacity)
{
    const QRectF box = band(size, windowWidth, phase);
    const QRectF element(QPointF(), size);
    // An empty element or a band wholly outside it ends here, before any path or gradient is
    // built.
    if (box.width() <= 0 || box.height() <= 0 || !box.intersects(element))
        return;
    QPainterPath shape;
    shape.addRoundedRect(element, radius, radius);

    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, QColor(255, 255, 255, 0));
    // The peak is clamped before scaling to alpha, so 0.2 gives 51.
    fill.setColorAt(0.5, QColor(255, 255, 255, qRound(qBound<qreal>(0, peakOpacity, 1) * 255)));
    fill.setColorAt(1, QColor(255, 255, 255, 0));

    // Saving and restoring keeps the clip and render hint from leaking into the caller's later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(shape);
    painter.fillRect(box, fill);
    painter.restore();
}

SweepBand::SweepBand(QQuickItem *parent) : QQuickPaintedItem(parent), m_ticker(this, framesPerSecond)
{
    setAntialiasing(true);
    connect(&m_ticker, &FrameTicker::tick, this, &SweepBand::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &SweepBand::tickingChanged);
}

void SweepBand::setPeriod(int ms)
{
    if (ms <= 0 || ms == period())
        return;
    m_clock.setPeriodMs(ms);
    emit periodChanged();
}

void SweepBand::setPeakOpacity(qreal value)
{
    value = qBound<qreal>(0, value, 1);
    // qFuzzyCompare is relative and unreliable near zero, hence the 1 added to both sides.
    if (qFuzzyCompare(m_peakOpacity + 1, value + 1))
        return;
    m_peakOpacity = value;
    update();
    emit peakOpacityChanged();
}

void SweepBand::setRadius(qreal value)
{
    value = qMax<qreal>(0, value);
    if (qFuzzyCompare(m_radius + 1, value + 1))
        return;
    m_radius = value;
    update();
    emit radiusChanged();
}

void SweepBand::setRunning(bool value)
{
    if (m_ticker.wanted() == value)
        return;
    m_ticker.setWanted(value);
    emit runningChanged();
}

void SweepBand::setPhase(qreal value)
{
    const qreal before = m_clock.value();
    m_clock.setValue(value);
    // Compares what the clock now holds, not the argument.
    if (m_clock.value() != before) {
        update();
        emit phaseChanged();
    }
}

void SweepBand::advance(qreal seconds)
{
    const qreal before = m_clock.value();
    m_clock.advance(seconds);
    if (m_clock.value() == before)
        return;
    update();
    emit phaseChanged();
}

// Without a window, the item's own width sets the travel.
qreal SweepBand::windowWidth() const { return window() ? window()->width() : width(); }

void SweepBand::paint(QPainter *painter)
{
    SweepBandPainter::paint(*painter, size(), m_radius, windowWidth(), m_clock.value(), m_peakOpacity);
}

} // namespace tavin
