/*
 * Paints the mascot back to front through small helpers that share one Grid, which maps design
 * coordinates to canvas pixels and sets pen and brush together. Motion comes from sines of 2 pi
 * times the phase, so phase 0 and phase 1 give the same picture and the loop closes without a
 * jump. The flag c passed to the helpers means connecting and picks the raised coordinates.
 * paint() does not apply the bob: pose() returns it separately, and periodMs() gives the time one
 * phase cycle takes.
 */
#include "ui/bird_painter.h"

#include <QMetaEnum>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace tavin {

QString birdVisualStateText(BirdVisualState state)
{
    const QMetaEnum meta = QMetaEnum::fromType<BirdVisualState>();
    // valueToKey gives null for a value outside the enum, which QLatin1String treats as empty, so
    // the result is then the bare prefix.
    return QStringLiteral("BirdVisualState.") + QLatin1String(meta.valueToKey(int(state)));
}

int BirdPainter::periodMs(BirdVisualState state)
{
    switch (state) {
    case BirdVisualState::connecting: return 800;
    case BirdVisualState::connected: return 2000;
    case BirdVisualState::mini:
    case BirdVisualState::idle: break;
    }
    return 4000;
}

// Uses the same sine as paint(), so bob and flapping stay in step. At phase 0.25 the sine is 1:
// idle gives offset -1 and scale 1.02, connecting gives offset -8 and scale 1. At 0.75 the offsets
// become +1 and +8. mini keeps the default pose and stands still.
BirdPose BirdPainter::pose(BirdVisualState state, qreal phase)
{
    const qreal s = std::sin(2 * M_PI * phase);
    switch (state) {
    case BirdVisualState::mini: return {};
    case BirdVisualState::idle: return {-1 * s, 1 + 0.02 * s};
    case BirdVisualState::connecting: return {-8 * s, 1};
    case BirdVisualState::connected: return {-6 * s, 1};
    }
    return {};
}

namespace {

// Drawing on the design grid of one canvas.
class Grid {
public:
    Grid(QPainter &painter, const QSizeF &size) : m_painter(painter), m_size(size) {}

    QPointF at(qreal x, qreal y) const { return BirdPainter::gridPoint(x, y, m_size); }
    // w() and h() take fractions of the canvas (0.35), while at() takes grid units (35); mixing
    // them up is wrong by a factor of 100.
    qreal w(qreal fraction) const { return fraction * m_size.width(); }
    qreal h(qreal fraction) const { return fraction * m_size.height(); }

    // fill() and stroke() both set pen and brush, so a shape never inherits an outline or a
    // filling from the one before it.
    void fill(const QColor &color)
    {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(color);
    }
    void stroke(const QColor &color, qreal width)
    {
        m_painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter.setBrush(Qt::NoBrush);
    }
    // An oval centred on a grid point, its size in fractions of the canvas.
    void oval(const QColor &color, qreal x, qreal y, qreal widthFraction, qreal heightFraction)
    {
        fill(color);
        m_painter.drawEllipse(at(x, y), w(widthFraction) / 2, h(heightFraction) / 2);
    }
    void dot(const QColor &color, const QPointF &centre, qreal radius)
    {
        fill(color);
        m_painter.drawEllipse(centre, radius, radius);
    }
    void triangle(const QColor &color, QPointF a, QPointF b, QPointF c)
    {
        fill(color);
        m_painter.drawPolygon(QPolygonF{a, b, c});
    }

    QPainter &painter() { return m_painter; }

private:
    // Held by reference: the painter must outlive the Grid, and state set through either is seen
    // by both.
    QPainter &m_painter;
    QSizeF m_size;
};

const QColor kBlack(0x1A, 0x1A, 0x1A);
const QColor kBlack2(0x2A, 0x2A, 0x2A);
const QColor kDeepRed(0x99, 0x1B, 0x1B);
const QColor kBodyRed(0xB9, 0x1C, 0x1C);
const QColor kRed(0xDC, 0x26, 0x26);
const QColor kBrightRed(0xEF, 0x44, 0x44);

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(qBound(0, alpha, 255));
    return color;
}

void paintGlow(Grid &g)
{
    const QPointF centre = g.at(50, 52);
    // The radius comes from the width on both axes, so the glow stays a circle on a canvas that is
    // not square.
    const qreal radius = g.w(0.35);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, withAlpha(kBrightRed, qRound(0.15 * 255)));
    gradient.setColorAt(1, withAlpha(kBrightRed, 0));
    g.painter().setPen(Qt::NoPen);
    g.painter().setBrush(gradient);
    g.painter().drawEllipse(centre, radius, radius);
}

void paintTail(Grid &g, bool c, qreal s)
{
    // The flap is in pixels, not grid units.
    const qreal f = s * (c ? 8 : 2);
    // Each feather is anchored at `from`; the control point and the tip shift together by f, so
    // the feather bends instead of sliding. Subtracting f moves them up for a positive sine, since
    // y grows downwards: 8 px at the peak while connecting, otherwise 2 px.
    const auto feather = [&](const QColor &color, qreal width, QPointF from, QPointF control, QPointF to) {
        QPainterPath path(from);
        path.quadTo(control - QPointF(0, f), to - QPointF(0, f));
        g.stroke(color, width);
        g.painter().drawPath(path);
    };
    feather(kBlack, g.w(0.035), g.at(25, c ? 58 : 62), g.at(c ? 16 : 14, c ? 52 : 68), g.at(c ? 10 : 8, c ? 42 : 82));
    feather(kBlack2, g.w(0.03), g.at(28, c ? 56 : 64), g.at(c ? 20 : 18, c ? 50 : 72), g.at(c ? 15 : 13, c ? 44 : 84));
    g.dot(kRed, g.at(c ? 10 : 8, c ? 42 : 82), g.w(0.02));
}

void paintBody(Grid &g, bool c)
{
    g.oval(kBodyRed, 48, c ? 50 : 52, 0.44, 0.36);
    g.oval(kRed, 52, c ? 56 : 58, 0.28, 0.2);
    g.oval(kDeepRed, 42, c ? 44 : 46, 0.32, 0.2);
}

void paintRaisedWing(Grid &g, bool c, qreal s)
{
    QPainter &p = g.painter();
    p.save();
    // Moving the origin to the wing's joint before rotating makes the wing turn about that joint
    // and not about the canvas corner. The points from r() are therefore offsets from the joint,
    // as fractions of the canvas.
    p.translate(g.at(42, 44));
    // The wing swings around a lean of -22 degrees: from -32 to -12 while connecting, from -28 to
    // -16 while connected.
    p.rotate(s * (c ? 10 : 6) - 22);
    const auto r = [&](qreal x, qreal y) { return QPointF(g.w(x), g.h(y)); };
    QPainterPath wing(r(0.08, -0.02));
    wing.quadTo(r(0.14, -0.2), r(0.04, -0.34));
    wing.quadTo(r(0, -0.38), r(-0.06, -0.3));
    wing.quadTo(r(-0.1, -0.2), r(-0.12, -0.08));
    wing.quadTo(r(-0.06, 0.02), r(0.08, -0.02));
    wing.closeSubpath();
    g.fill(kBlack);
    p.drawPath(wing);
    QPainterPath patch(r(-0.02, -0.1));
    patch.quadTo(r(-0.06, -0.18), r(-0.1, -0.22));
    patch.quadTo(r(-0.09, -0.12), r(-0.02, -0.04));
    patch.closeSubpath();
    g.fill(kBrightRed);
    p.drawPath(patch);
    // Undoes the joint's transform; the head and legs drawn next use plain canvas coordinates.
    p.restore();
}

// Takes no phase: this wing lies still against the body and is drawn in canvas coordinates,
// without a transform.
void paintFoldedWing(Grid &g)
{
    QPainterPath wing(g.at(30, 44));
    wing.quadTo(g.at(26, 50), g.at(25, 58));
    wing.quadTo(g.at(28, 62), g.at(34, 64));
    wing.quadTo(g.at(44, 62), g.at(50, 56));
    wing.quadTo(g.at(44, 48), g.at(30, 44));
    wing.closeSubpath();
    g.fill(kBlack);
    g.painter().drawPath(wing);
    QPainterPath patch(g.at(28, 52));
    patch.quadTo(g.at(27, 55), g.at(28, 58));
    patch.quadTo(g.at(32, 60), g.at(36, 59));
    patch.quadTo(g.at(37, 55), g.at(33, 52));
    patch.closeSubpath();
    g.fill(kBrightRed);
    g.painter().drawPath(patch);
}

void paintHead(Grid &g, bool c, qreal s)
{
    // The nod is in grid units and added to y, so a positive sine lowers the two head ovals, by up
    // to 1.5 units while connecting. The crest, cheek, eye and beak keep their places.
    const qreal b = s * (c ? 1.5 : 0.5);
    g.oval(kRed, 64, (c ? 28 : 32) + b, 0.24, 0.22);
    g.oval(kBrightRed, 66, (c ? 24 : 28) + b, 0.16, 0.12);
    g.triangle(kBlack, g.at(58, c ? 20 : 24), g.at(54, c ? 6 : 10), g.at(60, c ? 16 : 20));
    g.triangle(kDeepRed, g.at(62, c ? 18 : 22), g.at(59, c ? 4 : 8), g.at(64, c ? 14 : 18));

    QPainterPath cheek(g.at(54, c ? 32 : 36));
    cheek.quadTo(g.at(58, c ? 36 : 40), g.at(62, c ? 35 : 39));
    cheek.quadTo(g.at(58, c ? 38 : 42), g.at(54, c ? 35 : 39));
    cheek.closeSubpath();
    g.fill(kBlack);
    g.painter().drawPath(cheek);

    const QPointF eye = g.at(68, c ? 26 : 30);
    // White, pupil and highlight are stacked in this order; a later dot covers part of the one
    // before.
    g.dot(Qt::white, eye, g.w(c ? 0.05 : 0.045));
    g.dot(kBlack, eye, g.w(0.03));
    g.dot(Qt::white, g.at(c ? 69.5 : 69.2, c ? 24.5 : 28.8), g.w(0.012));

    g.triangle(kBlack, g.at(75, c ? 26 : 30), g.at(88, c ? 28 : 33), g.at(75, 36));
}

void paintLegsAndPerch(Grid &g, bool c)
{
    const QColor leg(0x5C, 0x40, 0x33);
    g.stroke(leg, g.w(0.025));
    g.painter().drawLine(g.at(42, 68), g.at(c ? 42 : 40, c ? 76 : 82));
    g.painter().drawLine(g.at(54, 68), g.at(c ? 54 : 56, c ? 76 : 82));
    // The perch comes after the legs and one unit below their ends (77 against 76, or 83 against
    // 82), so on a square canvas its thick stroke hides where they stop.
    g.stroke(QColor(0x6B, 0x42, 0x26), g.w(0.035));
    g.painter().drawLine(g.at(20, c ? 77 : 83), g.at(80, c ? 77 : 83));
}

void paintSparkles(Grid &g, qreal phase, const QSizeF &size)
{
    for (int i = 0; i < 6; ++i) {
        const qreal angle = qDegreesToRadians(i * 60.0);
        // Both axes use the width for the distance, which keeps the ring of sparkles circular on
        // any canvas shape.
        const QPointF centre(0.5 * size.width() + std::cos(angle) * 0.42 * size.width(),
                             0.5 * size.height() + std::sin(angle) * 0.42 * size.width());
        // q runs from 0 to 1 and drives opacity and size together, with each sparkle 0.4 radians
        // ahead of the previous one. For i = 0 at phase 0.25, q is 1: full alpha and a radius of
        // 0.02 x width, or 4 px on a 200 px canvas.
        const qreal q = std::sin(i * 0.4 + 2 * M_PI * phase) * 0.5 + 0.5;
        g.dot(withAlpha(kBrightRed, qRound(q * 255)), centre, (0.008 + 0.012 * q) * size.width());
    }
}

void paintSpeedLines(Grid &g, qreal phase)
{
    for (int i = 0; i < 3; ++i) {
        // Maps the sine to 0.2..0.5, so the lines pulse but never vanish.
        const qreal strength = (std::sin(i * 0.5 + 2 * M_PI * phase) * 0.5 + 0.5) * 0.3 + 0.2;
        g.stroke(withAlpha(kBrightRed, qRound(strength * 255)), g.w(0.015));
        const qreal y = 50 + 6 * i;
        g.painter().drawLine(g.at(10 - 3 * i, y), g.at(4 - 3 * i, y));
    }
}

} // namespace

void BirdPainter::paint(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size)
{
    // The mini picture leaves out the ground shadow, the legs and the perch.
    const bool mini = state == BirdVisualState::mini;
    // Raised geometry (and the raised, flapping wing) belong to the awake states.
    const bool c = state == BirdVisualState::connecting;
    // connected gets the flapping wing but not the raised coordinates, which depend on c alone.
    const bool awake = state == BirdVisualState::connecting || state == BirdVisualState::connected;
    const qreal s = std::sin(2 * M_PI * phase);

    // The helpers change pen, brush and render hint freely; this save and the final restore keep
    // that from reaching the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    Grid g(painter, size);

    if (state == BirdVisualState::connected)
        paintGlow(g);
    if (!mini)
        g.oval(withAlpha(Qt::black, qRound(0.1 * 255)), 48, 86, 0.36, 0.06);
    paintTail(g, c, s);
    paintBody(g, c);
    if (awake)
        paintRaisedWing(g, c, s);
    else
        paintFoldedWing(g);
    paintHead(g, c, s);
    if (!mini)
        paintLegsAndPerch(g, c);
    if (c)
        paintSparkles(g, phase, size);
    if (state == BirdVisualState::connected)
        paintSpeedLines(g, phase);
    painter.restore();
}

} // namespace tavin
