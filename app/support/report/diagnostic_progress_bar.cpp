/*
 * Paints a rounded track and fill as two layers and places the fill either by progress or by the
 * phase of a sweep clock. The setters skip unchanged values, then redo just what depends on the
 * new one: the fill's layout, one layer's paint or the wish for ticks. A tick reaches advance,
 * which moves the clock and then the fill. Position and width of the fill are worked out in
 * layoutFill alone, so a change of progress, phase, mirroring or size has to end there.
 */
#include "support/report/diagnostic_progress_bar.h"

#include "ui/painted_layer.h"

#include <QPainter>
#include <QPainterPath>

namespace tavin {

namespace {

void paintRounded(QPainter &painter, const QSizeF &size, const QColor &color)
{
    const qreal radius = size.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
}

// The sweep runs the fill's leading edge from the start to 1.35 widths, so
// the fill leaves completely before it enters again.
constexpr qreal kSweepTravel = 1 + DiagnosticProgressBar::sweepWidthShare;

} // namespace

// The paint lambdas read the colour members when they run, so a colour setter needs no more than a
// repaint of its layer.
DiagnosticProgressBar::DiagnosticProgressBar(QQuickItem *parent)
    : QQuickItem(parent),
      m_ticker(this, framesPerSecond),
      m_track(new PaintedLayer(this, [this](QPainter &p, const QSizeF &s) { paintRounded(p, s, m_trackColor); })),
      m_fill(new PaintedLayer(this, [this](QPainter &p, const QSizeF &s) { paintRounded(p, s, m_fillColor); }))
{
    m_track->setObjectName(QStringLiteral("diagnosticReportTrack"));
    m_fill->setObjectName(QStringLiteral("diagnosticReportFill"));
    // The sweeping fill enters and leaves within the track.
    setClip(true);
    setImplicitHeight(6);
    connect(&m_ticker, &FrameTicker::tick, this, &DiagnosticProgressBar::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &DiagnosticProgressBar::tickingChanged);
    // A new bar is running with progress 0, so it wants ticks before any setter is called.
    syncTicker();
}

void DiagnosticProgressBar::setProgress(qreal progress)
{
    // The comparison is relative and would tell 0 from 1e-13; adding 1 to both sides makes such
    // tiny differences count as equal.
    if (qFuzzyCompare(m_progress + 1, progress + 1))
        return;
    m_progress = progress;
    syncTicker();
    layoutFill();
    emit progressChanged();
}

// The stored progress is not clamped, so the bound is applied here: -0.2 reads 0, 0.426 reads 43
// and 1.4 reads 100.
int DiagnosticProgressBar::percent() const { return qRound(qBound<qreal>(0, m_progress, 1) * 100); }

void DiagnosticProgressBar::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    syncTicker();
    emit runningChanged();
}

void DiagnosticProgressBar::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    layoutFill();
    emit mirroredChanged();
}

void DiagnosticProgressBar::setTrackColor(const QColor &color)
{
    if (m_trackColor == color)
        return;
    m_trackColor = color;
    m_track->repaint();
    emit colorsChanged();
}

void DiagnosticProgressBar::setFillColor(const QColor &color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    m_fill->repaint();
    emit colorsChanged();
}

void DiagnosticProgressBar::setPhase(qreal phase)
{
    // Comparing the clock's readings before and after, not the argument, keeps a set that changes
    // nothing from emitting.
    const qreal before = m_clock.value();
    m_clock.setValue(phase);
    if (qFuzzyCompare(before + 1, m_clock.value() + 1))
        return;
    layoutFill();
    emit phaseChanged();
}

void DiagnosticProgressBar::advance(qreal seconds)
{
    m_clock.advance(seconds);
    layoutFill();
    emit phaseChanged();
}

// Depends on both running and progress, so both setters call it; at progress 0.3 a running bar
// asks for no frames.
void DiagnosticProgressBar::syncTicker() { m_ticker.setWanted(m_running && indeterminate()); }

void DiagnosticProgressBar::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_track->setSize(newGeometry.size());
        layoutFill();
    }
}

void DiagnosticProgressBar::layoutFill()
{
    const qreal w = width();
    // At width 200 the sweeping fill is 70 wide: phase 0 puts its start at -70, phase 1 at 200,
    // both just out of sight. At progress 0.25 it is 50 wide at x 0, or at x 150 when mirrored.
    // Progress needs no lower bound, since 0 or less takes the sweep's branch.
    const qreal fillWidth = indeterminate() ? w * sweepWidthShare : w * qMin<qreal>(1, m_progress);
    // From the reading start: the fill's start edge, then mirrored to the right.
    const qreal start = indeterminate() ? w * kSweepTravel * m_clock.value() - fillWidth : 0;
    // Only a new width draws the fill again; the sweep just moves it.
    m_fill->setSize(QSizeF(fillWidth, height()));
    m_fill->setX(m_mirrored ? w - start - fillWidth : start);
}

} // namespace tavin
