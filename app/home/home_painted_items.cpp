#include "home/home_painted_items.h"

#include "core/changed_value.h"

namespace tavin {

// --- ConnectButtonHalo ---

namespace {
// The rings take 1.4 s or more per cycle, so ten frames a second look smooth
// enough. A divisor of the mascot's rates keeps their frames together.
constexpr qreal kHaloFramesPerSecond = 10;
// Room for the antialiased edge around a layer's picture.
constexpr qreal kLayerMargin = 2;
} // namespace

ConnectButtonHalo::ConnectButtonHalo(QQuickItem *parent)
    : QQuickItem(parent),
      m_clock(connectButtonLook(ConnectionLookFlags{}).pulsePeriodMs),
      m_ticker(this, kHaloFramesPerSecond)
{
    // Back to front: rings, glow, disc. Each draws the current look at rest;
    // the clock, the glow strength and the disc scale only transform them.
    for (PaintedLayer *&ring : m_ringLayers) {
        ring = new PaintedLayer(this, [this](QPainter &painter, const QSizeF &size) {
            const QList<PulseRing> rings = connectPulseRings(m_flags, 0);
            const qreal width = rings.isEmpty() ? 2 : rings.first().strokeWidth;
            ConnectButtonPainter::paintPulseRing(painter, QPointF(size.width() / 2, size.height() / 2), ringDrawScale(),
                                                 width);
        });
    }
    // The glow keeps the halo's box: what reaches past it was never shown.
    m_glowLayer = new PaintedLayer(this, [this](QPainter &painter, const QSizeF &size) {
        ConnectButtonPainter::paintGlow(painter, QPointF(size.width() / 2, size.height() / 2), look().fill);
    });
    m_discLayer = new PaintedLayer(this, [this](QPainter &painter, const QSizeF &size) {
        ConnectButtonPainter::paintDisc(painter, QPointF(size.width() / 2, size.height() / 2), m_flags);
    });
    connect(&m_ticker, &FrameTicker::tick, this, &ConnectButtonHalo::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &ConnectButtonHalo::tickingChanged);
    layoutLayers();
    syncTicker();
}

void ConnectButtonHalo::syncTicker() { m_ticker.setWanted(m_running && pulsing()); }

qreal ConnectButtonHalo::ringDrawScale() const { return connectPulseRingMaxScale(m_flags); }

void ConnectButtonHalo::setFlag(bool &flag, bool v)
{
    if (!replaceIfChanged(flag, v))
        return;
    // A running pulse carries on from its value at the new period.
    m_clock.setPeriodMs(pulsePeriod());
    syncTicker();
    layoutLayers();
    for (PaintedLayer *ring : m_ringLayers)
        ring->repaint();
    m_glowLayer->repaint();
    m_discLayer->repaint();
    emit lookChanged();
}

void ConnectButtonHalo::setConnected(bool v) { setFlag(m_flags.connected, v); }
void ConnectButtonHalo::setConnecting(bool v) { setFlag(m_flags.connecting, v); }
void ConnectButtonHalo::setDisconnecting(bool v) { setFlag(m_flags.disconnecting, v); }

void ConnectButtonHalo::setGlow(qreal v)
{
    // Animated every frame: a difference below the float noise is no change.
    if (qFuzzyCompare(m_glow, v))
        return;
    m_glow = v;
    emit glowChanged();
    applyClock();
}

void ConnectButtonHalo::setDiscScale(qreal v)
{
    // Animated every frame: a difference below the float noise is no change.
    if (qFuzzyCompare(m_discScale, v))
        return;
    m_discScale = v;
    emit discScaleChanged();
    applyClock();
}

void ConnectButtonHalo::setRunning(bool v)
{
    if (!replaceIfChanged(m_running, v))
        return;
    syncTicker();
    emit runningChanged();
}

void ConnectButtonHalo::advance(qreal seconds)
{
    if (seconds <= 0)
        return;
    m_clock.advance(seconds);
    emit phaseChanged();
    applyClock();
}

void ConnectButtonHalo::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        layoutLayers();
}

void ConnectButtonHalo::layoutLayers()
{
    const QPointF centre(width() / 2, height() / 2);
    const qreal ring = ConnectButtonPainter::pulseDiameter * ringDrawScale() + 2 * kLayerMargin;
    for (PaintedLayer *layer : m_ringLayers)
        layer->placeAround(centre, QSizeF(ring, ring));
    m_glowLayer->placeAround(centre, size());
    const qreal disc = ConnectButtonPainter::discDiameter + 2 * kLayerMargin;
    m_discLayer->placeAround(centre, QSizeF(disc, disc));
    applyClock();
}

void ConnectButtonHalo::applyClock()
{
    const QList<PulseRing> rings = connectPulseRings(m_flags, m_clock.value());
    const qreal drawn = ringDrawScale();
    for (qsizetype j = 0; j < qsizetype(m_ringLayers.size()); ++j) {
        PaintedLayer *layer = m_ringLayers[size_t(j)];
        layer->setVisible(j < rings.size());
        if (j < rings.size()) {
            layer->setScale(rings[j].scale / drawn);
            layer->setOpacity(rings[j].opacity);
        }
    }
    m_glowLayer->setVisible(m_glow > 0);
    m_glowLayer->setOpacity(qBound<qreal>(0, m_glow, 1));
    m_glowLayer->setScale(m_discScale);
    m_discLayer->setScale(m_discScale);
}

} // namespace tavin
