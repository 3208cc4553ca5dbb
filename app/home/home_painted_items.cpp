#include "home/home_painted_items.h"

namespace tavin {

// --- ConnectButtonHalo ---

namespace {
// The rings take 1.4 s or more per cycle, so ten frames a second look smooth
// enough; each frame repaints the whole halo. A divisor of the mascot's rates
// keeps their frames together.
constexpr qreal kHaloFramesPerSecond = 10;
} // namespace

ConnectButtonHalo::ConnectButtonHalo(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_clock(connectButtonLook(ConnectionLookFlags{}).pulsePeriodMs), m_ticker(this, kHaloFramesPerSecond)
{
    setAntialiasing(true);
    connect(&m_ticker, &FrameTicker::tick, this, &ConnectButtonHalo::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &ConnectButtonHalo::tickingChanged);
    syncTicker();
}

void ConnectButtonHalo::syncTicker() { m_ticker.setWanted(m_running && pulsing()); }

void ConnectButtonHalo::setFlag(bool &flag, bool v)
{
    if (flag == v)
        return;
    flag = v;
    // A running pulse carries on from its value at the new period.
    m_clock.setPeriodMs(pulsePeriod());
    syncTicker();
    emit lookChanged();
    update();
}

void ConnectButtonHalo::setConnected(bool v) { setFlag(m_flags.connected, v); }
void ConnectButtonHalo::setConnecting(bool v) { setFlag(m_flags.connecting, v); }
void ConnectButtonHalo::setDisconnecting(bool v) { setFlag(m_flags.disconnecting, v); }

void ConnectButtonHalo::setGlow(qreal v)
{
    if (qFuzzyCompare(m_glow, v))
        return;
    m_glow = v;
    emit glowChanged();
    update();
}

void ConnectButtonHalo::setDiscScale(qreal v)
{
    if (qFuzzyCompare(m_discScale, v))
        return;
    m_discScale = v;
    emit discScaleChanged();
    update();
}

void ConnectButtonHalo::setRunning(bool v)
{
    if (m_running == v)
        return;
    m_running = v;
    syncTicker();
    emit runningChanged();
}

void ConnectButtonHalo::advance(qreal seconds)
{
    if (seconds <= 0)
        return;
    m_clock.advance(seconds);
    emit phaseChanged();
    update();
}

void ConnectButtonHalo::paint(QPainter *painter)
{
    const QPointF centre = boundingRect().center();
    const ConnectButtonLook current = look();
    // Rings behind the glow, the glow behind the disc.
    if (current.pulsing)
        ConnectButtonPainter::paintPulseRings(*painter, centre, m_flags, m_clock.value());
    if (m_glow > 0)
        ConnectButtonPainter::paintGlow(*painter, centre, current.fill, m_glow, m_discScale);
    ConnectButtonPainter::paintDisc(*painter, centre, m_flags, m_discScale);
}

} // namespace tavin
