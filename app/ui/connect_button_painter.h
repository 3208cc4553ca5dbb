#pragma once

// The connect control's look: disc and ring colours per state, the mascot's
// state in it, the pulse period and the pulse rings, and QPainter functions
// for the disc, its glow and the rings (no shader effects: the software scene
// graph shows the same). The control itself lives with the home screen.

#include "ui/bird_painter.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>

namespace tavin {

struct ConnectionLookFlags {
    bool connected = false;
    bool connecting = false;
    bool disconnecting = false;
};

struct ConnectButtonLook {
    QColor fill; // the disc
    QColor ring; // its 4 px ring
    BirdVisualState mascot = BirdVisualState::idle;
    int pulsePeriodMs = 2800;
    bool pulsing = false; // glow and pulse rings shown
};

// One pulse ring: a circle outline of 150 px diameter, scaled about the disc's centre.
struct PulseRing {
    qreal scale = 1;
    qreal opacity = 0; // of white
    qreal strokeWidth = 2;
};

// First match: disconnecting, connecting, connected, otherwise.
ConnectButtonLook connectButtonLook(const ConnectionLookFlags &flags);
// The rings for the pulse clock value `t` (0..1): four while connected (and
// not disconnecting), else three; none unless the look is pulsing.
QList<PulseRing> connectPulseRings(const ConnectionLookFlags &flags, qreal t);
// The largest scale a pulse ring reaches in this look (1.55 steady, else 1.2).
qreal connectPulseRingMaxScale(const ConnectionLookFlags &flags);

struct ConnectButtonPainter {
    static constexpr qreal discDiameter = 160;
    static constexpr qreal ringWidth = 4;
    static constexpr qreal pulseDiameter = 150;
    static constexpr qreal glowBlur = 46;
    static constexpr qreal glowSpread = 4;

    // The disc (fill, ring inside its edge) at `scale` (0.97 while disabled).
    static void paintDisc(QPainter &painter, const QPointF &centre, const ConnectionLookFlags &flags, qreal scale = 1);
    // The soft glow of the fill colour around the disc; `strength` 0..1 fades it in and out.
    static void paintGlow(QPainter &painter, const QPointF &centre, const QColor &fill, qreal strength = 1,
                          qreal discScale = 1);
    static void paintPulseRings(QPainter &painter, const QPointF &centre, const ConnectionLookFlags &flags, qreal t);
    // One ring at full white and `scale`, as paintPulseRings draws each (a layer fades it).
    static void paintPulseRing(QPainter &painter, const QPointF &centre, qreal scale, qreal strokeWidth);
    // How far from the centre the glow and the rings reach (size a canvas by it).
    static qreal effectsRadius();
};

} // namespace tavin
