#include "home/home_painted_items.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tavin {

void paintHeroBackground(QPainter &painter, const QRectF &box, const QList<QColor> &colors, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.setClipPath(outline);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    for (int i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0 : qreal(i) / (colors.size() - 1), colors[i]);
    painter.fillRect(box, gradient);
    const QPointF spot(box.left() + box.width() * 0.3, box.top() + box.height() * 0.3);
    QRadialGradient highlight(spot, 1.15 * std::min(box.width(), box.height()));
    highlight.setColorAt(0, QColor(255, 255, 255, 38));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(box, highlight);
    painter.restore();
}

// --- ConnectButtonHalo ---

ConnectButtonHalo::ConnectButtonHalo(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_clock(connectButtonLook(ConnectButtonFlags{}).pulsePeriodMs), m_ticker(this, 60)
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

// --- HeroBackground ---

HeroBackground::HeroBackground(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void HeroBackground::setValue(bool &field, bool v)
{
    if (field == v)
        return;
    field = v;
    emit changed();
    update();
}

void HeroBackground::setConnected(bool v) { setValue(m_connected, v); }
void HeroBackground::setConnecting(bool v) { setValue(m_connecting, v); }
void HeroBackground::setDisconnecting(bool v) { setValue(m_disconnecting, v); }

void HeroBackground::setRadius(qreal v)
{
    if (qFuzzyCompare(m_radius, v))
        return;
    m_radius = v;
    emit changed();
    update();
}

void HeroBackground::paint(QPainter *painter)
{
    paintHeroBackground(*painter, boundingRect(), heroGradient(homeLookOf(m_connected, m_connecting, m_disconnecting)),
                        m_radius);
}

} // namespace tavin
