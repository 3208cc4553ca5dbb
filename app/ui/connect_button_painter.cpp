/*
 * Turns the connection flags into colours, a mascot state and pulse settings, then paints the
 * disc, its glow and the rings from them. connectButtonLook() is the base: connectPulseRings()
 * asks it whether anything pulses, and paintDisc() takes its colours from it. Ring geometry is
 * computed apart from painting, so paintPulseRings() merely walks the list and sets the opacity.
 * No state is kept between calls; the caller supplies the clock value and the glow strength.
 */
#include "ui/connect_button_painter.h"

#include <QRadialGradient>

#include <cmath>

namespace tavin {

ConnectButtonLook connectButtonLook(const ConnectionLookFlags &flags)
{
    ConnectButtonLook look;
    // More than one flag may be set, so the order of these tests decides the colours: a connection
    // being closed shows red even while `connected` still holds.
    if (flags.disconnecting) {
        look.fill = QColor(0xEF, 0x44, 0x44);
        look.ring = QColor(0xFE, 0xCA, 0xCA);
    } else if (flags.connecting) {
        look.fill = QColor(0xF5, 0x9E, 0x0B);
        look.ring = QColor(0xFF, 0xF3, 0xC4);
    } else if (flags.connected) {
        look.fill = QColor(0x22, 0xC5, 0x5E);
        look.ring = QColor(0xBB, 0xF7, 0xD0);
    } else {
        look.fill = QColor(255, 255, 255, qRound(0.3 * 255));
        look.ring = QColor(255, 255, 255, qRound(0.5 * 255));
    }
    // Closing a connection reuses the connecting mascot.
    look.mascot = flags.connecting || flags.disconnecting ? BirdVisualState::connecting
        : flags.connected                                 ? BirdVisualState::connected
                                                          : BirdVisualState::idle;
    look.pulsePeriodMs = flags.connecting ? 1400 : flags.disconnecting ? 1050 : 2800;
    look.pulsing = flags.connecting || flags.connected || flags.disconnecting;
    return look;
}

QList<PulseRing> connectPulseRings(const ConnectionLookFlags &flags, qreal t)
{
    QList<PulseRing> rings;
    if (!connectButtonLook(flags).pulsing)
        return rings;
    // Must match the condition in connectPulseRingMaxScale(), or the reported limit and the rings
    // drawn would disagree.
    const bool steady = flags.connected && !flags.disconnecting;
    const int n = steady ? 4 : 3;
    const qreal k = flags.disconnecting ? 0.38 : flags.connecting ? 0.5 : 0.28;
    for (int j = 0; j < n; ++j) {
        // Spreads the rings evenly over the cycle. Connected at t = 0.5, the four p values are
        // 0.5, 0.75, 0 and 0.25; the first ring then has scale 1.275 and opacity 0.14. Opacity
        // reaches zero as p nears 1, which hides the jump back to the start. t must not be
        // negative, since fmod keeps the sign.
        const qreal p = std::fmod(t + qreal(j) / n, 1.0);
        rings.append({steady ? 1 + 0.55 * p : 0.92 + 0.28 * p, (1 - p) * k, flags.disconnecting ? 2.4 : 2.0});
    }
    return rings;
}

// These are the scales at p = 1 in connectPulseRings(): 1 + 0.55 and 0.92 + 0.28. Change both
// places together.
qreal connectPulseRingMaxScale(const ConnectionLookFlags &flags)
{
    return flags.connected && !flags.disconnecting ? 1.55 : 1.2;
}

void ConnectButtonPainter::paintDisc(QPainter &painter, const QPointF &centre, const ConnectionLookFlags &flags,
                                     qreal scale)
{
    const ConnectButtonLook look = connectButtonLook(flags);
    const qreal r = discDiameter / 2 * scale;
    const qreal border = ringWidth * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // The fill stops where the ring starts, so translucent colours do not add up.
    painter.setBrush(look.fill);
    // At scale 1 the fill ends at radius 76, and the 4 px pen centred on radius 78 covers 76 to
    // 80.
    painter.drawEllipse(centre, r - border, r - border);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.ring, border));
    painter.drawEllipse(centre, r - border / 2, r - border / 2);
    painter.restore();
}

namespace {

// A blurred circle's edge: the share of full strength at `distance` past the
// blurred shape's rim, for a Gaussian of `sigma`.
qreal blurredEdge(qreal distance, qreal sigma) { return 0.5 * std::erfc(distance / (sigma * std::sqrt(2.0))); }

// About 27.06 px. paintGlow() and effectsRadius() share it, so the reported reach follows the glow
// drawn.
qreal glowSigma() { return ConnectButtonPainter::glowBlur * 0.57735 + 0.5; }

} // namespace

void ConnectButtonPainter::paintGlow(QPainter &painter, const QPointF &centre, const QColor &fill, qreal strength,
                                     qreal discScale)
{
    if (strength <= 0)
        return;
    const qreal sigma = glowSigma();
    const qreal rim = (discDiameter / 2 + glowSpread) * discScale;
    // At three sigma past the rim about 0.1 % of the strength is left, so the gradient can end
    // there without a visible edge. At disc scale 1 the rim is 84 and the outer radius about 165.
    const qreal outer = rim + 3 * sigma;
    QColor color = fill;
    // Replaces the fill's own alpha, so a translucent fill does not weaken the glow.
    color.setAlphaF(0.45 * qBound<qreal>(0, strength, 1));
    QRadialGradient gradient(centre, outer);
    constexpr int steps = 16;
    // Samples the blur curve at 17 stops, and the gradient interpolates between them. Inside the
    // rim the distance is negative and the share rises towards 1; on the rim it is one half.
    for (int i = 0; i <= steps; ++i) {
        const qreal radius = outer * i / steps;
        QColor stop = color;
        stop.setAlphaF(color.alphaF() * blurredEdge(radius - rim, sigma));
        gradient.setColorAt(qreal(i) / steps, stop);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
    painter.restore();
}

void ConnectButtonPainter::paintPulseRings(QPainter &painter, const QPointF &centre, const ConnectionLookFlags &flags,
                                           qreal t)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const PulseRing &ring : connectPulseRings(flags, t)) {
        // setOpacity replaces the previous value and does not multiply, so rings do not fade one
        // another; the final restore brings back the caller's opacity.
        painter.setOpacity(ring.opacity);
        paintPulseRing(painter, centre, ring.scale, ring.strokeWidth);
    }
    painter.restore();
}

void ConnectButtonPainter::paintPulseRing(QPainter &painter, const QPointF &centre, qreal scale, qreal strokeWidth)
{
    // The outline lies inside the scaled circle, as a border does.
    const qreal radius = pulseDiameter / 2 * scale;
    // The stroke grows with the ring: scale 1.2 and width 2 give a 2.4 px line between radius 87.6
    // and 90.
    const qreal width = strokeWidth * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, width));
    painter.drawEllipse(centre, radius - width / 2, radius - width / 2);
    painter.restore();
}

qreal ConnectButtonPainter::effectsRadius()
{
    // The glow's reach, about 165, exceeds the largest ring's 116.25. Both are taken at disc scale
    // 1, and 1.55 repeats the steady limit from connectPulseRingMaxScale().
    return qMax(discDiameter / 2 + glowSpread + 3 * glowSigma(), pulseDiameter / 2 * 1.55);
}

} // namespace tavin
