/*
 * Paints named line glyphs with QPainter and wraps them in a Qt Quick item. A name goes through
 * paintSymbol to a hash table whose entry gives a drawing function and a mirroring flag;
 * paintSymbol saves the painter, sets up flip, pen and brush, calls the function and restores the
 * state. The drawing functions take their inputs from a GlyphPen and may change the painter's
 * state, since the restore undoes it. The item's setters store a value, schedule a repaint and
 * emit one shared signal; its paint method fits a square into the item and hands the stored values
 * to paintSymbol.
 */
#include "ui/symbol_icon.h"

#include "ui/country_flag.h"

#include <QHash>
#include <QPainterPath>
#include <QTransform>
#include <QtMath>

namespace tavin {

namespace {

// Every symbol is drawn on a 24 x 24 grid.
QPointF p(const QRectF &b, qreal x, qreal y) { return {b.x() + x * b.width() / 24.0, b.y() + y * b.height() / 24.0}; }
// The corner is scaled and moved through p, while width and height are only scaled, because a size
// must not pick up the box's offset. In a 48 x 48 box at (10, 10), r(b, 3, 3, 18, 18) starts at
// (16, 16) and measures 36 x 36.
QRectF r(const QRectF &b, qreal x, qreal y, qreal w, qreal h)
{
    return {p(b, x, y), QSizeF(w * b.width() / 24.0, h * b.height() / 24.0)};
}

// `path` drawn on the 24 x 24 grid, mapped onto the box.
QPainterPath onGrid(const QRectF &b, const QPainterPath &path)
{
    // QTransform applies the call made last to a point first, so points are scaled and then moved;
    // swapping the calls would scale the box's offset too. In a 48-wide box at x = 10, grid x 12
    // becomes 12 * 2 + 10 = 34. Mapping the path instead of the painter leaves the pen width
    // unscaled.
    QTransform grid;
    grid.translate(b.x(), b.y());
    grid.scale(b.width() / 24.0, b.height() / 24.0);
    return grid.map(path);
}

// What a pen needs to draw one glyph on the 24 x 24 grid of its box.
struct GlyphPen {
    // The references are borrowed from paintSymbol's arguments, so a GlyphPen must not outlive
    // that call.
    QPainter &painter;
    const QRectF &box;
    // One grid step in painter units, taken from the box's width. Lengths that do not pass through
    // p or r, such as corner radii and pen widths, must be multiplied by it, or they would stay
    // the same at every icon size.
    qreal unit;
    const QColor &color;
    // Clockwise turn in degrees, read by drawProgressArc alone.
    qreal phase;
};

void drawArrowBack(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // The shaft stops half a step short of the tip at x = 4, so its round cap stays inside the
    // corner of the head.
    painter.drawLine(p(b, 20, 12), p(b, 4.5, 12));
    painter.drawPolyline(QPolygonF{p(b, 11, 5), p(b, 4, 12), p(b, 11, 19)});
}

void drawClose(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawLine(p(b, 6, 6), p(b, 18, 18));
    painter.drawLine(p(b, 18, 6), p(b, 6, 18));
}

void drawLanguage(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(r(b, 3, 3, 18, 18));
    painter.drawEllipse(r(b, 8, 3, 8, 18));
    painter.drawLine(p(b, 3.5, 9), p(b, 20.5, 9));
    painter.drawLine(p(b, 3.5, 15), p(b, 20.5, 15));
}

void drawLogin(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawPolyline(QPolygonF{p(b, 13, 4), p(b, 19, 4), p(b, 19, 20), p(b, 13, 20)});
    painter.drawLine(p(b, 4, 12), p(b, 14, 12));
    painter.drawPolyline(QPolygonF{p(b, 10, 8), p(b, 14, 12), p(b, 10, 16)});
}

void drawLogout(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // A door on the left, the arrow leaving it to the right.
    painter.drawPolyline(QPolygonF{p(b, 11, 4), p(b, 5, 4), p(b, 5, 20), p(b, 11, 20)});
    painter.drawLine(p(b, 10, 12), p(b, 20, 12));
    painter.drawPolyline(QPolygonF{p(b, 16, 8), p(b, 20, 12), p(b, 16, 16)});
}

void drawAutorenew(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // QPainter counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // The two arcs cover 30 to 180 and 210 to 360 degrees, and the corner of each arrowhead sits
    // where an arc ends or begins, at 30 and at 210 degrees.
    painter.drawArc(r(b, 4, 4, 16, 16), 30 * 16, 150 * 16);
    painter.drawArc(r(b, 4, 4, 16, 16), 210 * 16, 150 * 16);
    painter.drawPolyline(QPolygonF{p(b, 19.5, 4.5), p(b, 19, 8.5), p(b, 15, 8)});
    painter.drawPolyline(QPolygonF{p(b, 4.5, 19.5), p(b, 5, 15.5), p(b, 9, 16)});
}

void drawShield(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    QPainterPath path;
    path.moveTo(p(b, 12, 3));
    path.lineTo(p(b, 19.5, 6));
    path.cubicTo(p(b, 19.5, 13), p(b, 17, 18), p(b, 12, 21));
    // Mirrors the previous curve about x = 12 (17 becomes 7, 19.5 becomes 4.5), so a change to one
    // side needs the same change on the other.
    path.cubicTo(p(b, 7, 18), p(b, 4.5, 13), p(b, 4.5, 6));
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawPolyline(QPolygonF{p(b, 8.5, 12), p(b, 11, 14.5), p(b, 15.5, 9.5)});
}

void drawDevices(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(r(b, 3, 5, 14, 10), 1.5 * unit, 1.5 * unit);
    painter.drawLine(p(b, 6, 19), p(b, 14, 19));
    painter.drawRoundedRect(r(b, 17.5, 9, 4, 10), 1 * unit, 1 * unit);
}

void drawSupport(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    // The upper half circle ends at (4, 12) and (20, 12), level with the tops of the two ear
    // pieces below.
    painter.drawArc(r(b, 4, 4, 16, 16), 0, 180 * 16);
    painter.drawRoundedRect(r(b, 3, 12, 4, 6), 1.5 * unit, 1.5 * unit);
    painter.drawRoundedRect(r(b, 17, 12, 4, 6), 1.5 * unit, 1.5 * unit);
    painter.drawPolyline(QPolygonF{p(b, 19, 18), p(b, 19, 20), p(b, 13, 20)});
}

void drawBug(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    // The radius of 5 is half the width of 10, which rounds the top and bottom into full half
    // circles.
    painter.drawRoundedRect(r(b, 7, 7, 10, 13), 5 * unit, 5 * unit);
    painter.drawLine(p(b, 12, 10), p(b, 12, 20));
    painter.drawLine(p(b, 7, 12), p(b, 3.5, 11));
    painter.drawLine(p(b, 17, 12), p(b, 20.5, 11));
    painter.drawLine(p(b, 7, 16), p(b, 3.5, 18));
    painter.drawLine(p(b, 17, 16), p(b, 20.5, 18));
    painter.drawLine(p(b, 9.5, 7.5), p(b, 8, 4));
    painter.drawLine(p(b, 14.5, 7.5), p(b, 16, 4));
}

void drawSend(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    QPainterPath path;
    path.moveTo(p(b, 3.5, 4));
    path.lineTo(p(b, 21, 12));
    path.lineTo(p(b, 3.5, 20));
    // This fourth corner is the notch in the tail; the inner line starts from the same point.
    path.lineTo(p(b, 6.5, 12));
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawLine(p(b, 6.5, 12), p(b, 13, 12));
}

void drawWarning(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    QPainterPath path;
    path.moveTo(p(b, 12, 3.5));
    path.lineTo(p(b, 21.5, 20));
    path.lineTo(p(b, 2.5, 20));
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawLine(p(b, 12, 9.5), p(b, 12, 14));
    // With the round cap that paintSymbol sets, a single point comes out as a dot as wide as the
    // pen.
    painter.drawPoint(p(b, 12, 17));
}

void drawInfo(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(r(b, 3, 3, 18, 18));
    painter.drawLine(p(b, 12, 11), p(b, 12, 16.5));
    painter.drawPoint(p(b, 12, 7.5));
}

void drawCheck(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawPolyline(QPolygonF{p(b, 5, 12.5), p(b, 10, 17.5), p(b, 19.5, 7)});
}

void drawExpandMore(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawPolyline(QPolygonF{p(b, 7, 10), p(b, 12, 15), p(b, 17, 10)});
}

void drawSystemUpdate(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(r(b, 6, 2.5, 12, 19), 2 * unit, 2 * unit);
    painter.drawLine(p(b, 12, 7), p(b, 12, 15));
    painter.drawPolyline(QPolygonF{p(b, 9, 12), p(b, 12, 15), p(b, 15, 12)});
}

void drawProgressArc(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    const QColor &color = g.color;
    const qreal phase = g.phase;
    // Replaces the pen from paintSymbol with a thicker one, 2.5 steps instead of 2.
    QPen ring(color, 2.5 * unit, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(ring);
    // At phase 0 the arc starts at twelve o'clock and runs 270 degrees counter-clockwise, which
    // leaves the upper right quarter open. Subtracting the phase turns it clockwise: phase 90
    // starts at three o'clock, and phase 180 gives -90 * 16 = -1440, six o'clock. The angle is cut
    // to whole sixteenths of a degree.
    painter.drawArc(r(b, 3, 3, 18, 18), int((90 - phase) * 16), 270 * 16);
}

void drawTune(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    const QColor &color = g.color;
    painter.drawLine(p(b, 4, 7), p(b, 20, 7));
    painter.drawLine(p(b, 4, 17), p(b, 20, 17));
    // The knobs are filled and still outlined by the pen, so a radius of 2 steps looks like 3 with
    // half the pen width added. They come after the lines in order to cover them.
    painter.setBrush(color);
    painter.drawEllipse(p(b, 9, 7), 2 * unit, 2 * unit);
    painter.drawEllipse(p(b, 15, 17), 2 * unit, 2 * unit);
}

void drawPerson(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawEllipse(p(b, 12, 8), 3.5 * unit, 3.5 * unit);
    // Only the upper half of this ellipse is drawn, from y = 14 to 20; the full shape would reach
    // 26, beyond the grid.
    painter.drawArc(r(b, 5, 14, 14, 12), 0, 180 * 16);
}

void drawPowerOff(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // The arc runs from 125 to 415 degrees, which is 55 past a full turn. That leaves a 70 degree
    // gap centred on the top, where the upright line passes.
    painter.drawArc(r(b, 4.5, 4.5, 15, 15), 125 * 16, 290 * 16);
    painter.drawLine(p(b, 12, 3), p(b, 12, 11));
}

void drawTelegram(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    const QColor &color = g.color;
    // A paper plane with its fold cut out.
    QPainterPath plane;
    plane.moveTo(p(b, 2.6, 11.3));
    plane.lineTo(p(b, 20.6, 4.3));
    plane.lineTo(p(b, 17.6, 19.4));
    plane.lineTo(p(b, 12.2, 15.4));
    plane.lineTo(p(b, 9.6, 17.9));
    plane.lineTo(p(b, 9.3, 13.9));
    plane.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(plane, color);
    // Clear mode erases pixels to transparent instead of painting over them, so the fold shows
    // what lies behind the icon and the black of the pen does not matter. Anything drawn earlier
    // on the same surface under this line is erased too. The plane has to be filled first, and
    // paintSymbol's restore brings the normal mode back.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // A real pen is needed again here, since NoPen was set for the fill and would make the line
    // draw nothing.
    painter.setPen(QPen(Qt::black, 1.3 * unit, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(p(b, 9.6, 13.9), p(b, 17.2, 7.4));
}

void drawApple(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const QColor &color = g.color;
    QPainterPath body;
    body.moveTo(p(b, 12.0, 7.7));
    body.cubicTo(p(b, 13.3, 6.6), p(b, 15.6, 6.2), p(b, 17.2, 7.9));
    // The bite: both control points lie at x = 15.3, left of the two ends, which pulls the middle
    // of the curve in to about x = 15.9.
    body.cubicTo(p(b, 15.3, 9.1), p(b, 15.3, 12.2), p(b, 17.8, 13.3));
    body.cubicTo(p(b, 17.3, 15.0), p(b, 16.4, 16.6), p(b, 15.3, 17.9));
    body.cubicTo(p(b, 14.5, 18.8), p(b, 13.6, 18.8), p(b, 12.7, 18.4));
    body.cubicTo(p(b, 12.1, 18.1), p(b, 11.2, 18.1), p(b, 10.5, 18.4));
    body.cubicTo(p(b, 9.6, 18.8), p(b, 8.8, 18.7), p(b, 8.0, 17.8));
    body.cubicTo(p(b, 6.1, 15.6), p(b, 5.3, 12.4), p(b, 6.3, 10.0));
    body.cubicTo(p(b, 7.0, 8.3), p(b, 8.4, 7.3), p(b, 9.9, 7.3));
    // Ends on the starting point (12.0, 7.7), so closing the outline adds no extra edge.
    body.cubicTo(p(b, 10.7, 7.3), p(b, 11.3, 7.7), p(b, 12.0, 7.7));
    body.closeSubpath();
    QPainterPath leaf;
    leaf.moveTo(p(b, 12.1, 6.7));
    leaf.cubicTo(p(b, 12.0, 5.2), p(b, 13.1, 3.8), p(b, 14.6, 3.5));
    leaf.cubicTo(p(b, 14.7, 5.0), p(b, 13.6, 6.5), p(b, 12.1, 6.7));
    leaf.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(body, color);
    painter.fillPath(leaf, color);
}

void drawMail(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    // Unlike r, this rectangle is given by two opposite corners, so 21 and 18.5 are a point and
    // the size is 18 x 13.
    painter.drawRoundedRect(QRectF(p(b, 3, 5.5), p(b, 21, 18.5)), 2 * unit, 2 * unit);
    painter.drawPolyline(QPolygonF{p(b, 3.8, 6.8), p(b, 12, 12.8), p(b, 20.2, 6.8)});
}

void drawPassword(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(QRectF(p(b, 5, 10.5), p(b, 19, 20.5)), 2 * unit, 2 * unit);
    QPainterPath shackle;
    shackle.moveTo(p(b, 8, 10.5));
    shackle.lineTo(p(b, 8, 7.5));
    // QPainterPath takes whole degrees, not the sixteenths of drawArc. The arc starts at the left,
    // where the line before it ended at (8, 7.5), and the negative sweep carries it clockwise over
    // the top to (16, 7.5).
    shackle.arcTo(QRectF(p(b, 8, 3.5), p(b, 16, 11.5)), 180, -180);
    shackle.lineTo(p(b, 16, 10.5));
    painter.drawPath(shackle);
    painter.drawLine(p(b, 12, 14.5), p(b, 12, 16.5));
}

void drawKey(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(QRectF(p(b, 3, 8), p(b, 11, 16)));
    painter.drawLine(p(b, 11, 12), p(b, 21, 12));
    painter.drawLine(p(b, 17.5, 12), p(b, 17.5, 15.5));
    painter.drawLine(p(b, 20.5, 12), p(b, 20.5, 14.5));
}

void drawTimer(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(QRectF(p(b, 4.5, 6), p(b, 19.5, 21)));
    // Both hands start at (12, 13.5), the centre of the dial, and must move with it.
    painter.drawLine(p(b, 12, 13.5), p(b, 12, 9.5));
    painter.drawLine(p(b, 12, 13.5), p(b, 14.8, 15.2));
    painter.drawLine(p(b, 9.5, 3), p(b, 14.5, 3));
}

void drawCard(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(r(b, 3, 5.5, 18, 13), 2 * unit, 2 * unit);
    painter.drawLine(p(b, 3, 9.5), p(b, 21, 9.5));
    painter.drawLine(p(b, 6.5, 15), p(b, 10, 15));
}

void drawWallet(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(r(b, 3, 6, 18, 13), 2 * unit, 2 * unit);
    painter.drawLine(p(b, 5, 6), p(b, 16, 3.5));
    painter.drawRoundedRect(r(b, 14, 10.5, 7, 4), unit, unit);
}

void drawCrypto(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // The path is built in grid coordinates and mapped afterwards, so its arguments must not be
    // passed through p first.
    painter.drawPath(onGrid(b, cornerPath(QPointF(12, 12), 6, 9, 9)));
    painter.drawLine(p(b, 10, 8), p(b, 10, 16));
    painter.drawLine(p(b, 10, 8), p(b, 13.5, 8));
    painter.drawLine(p(b, 10, 12), p(b, 14, 12));
    painter.drawLine(p(b, 10, 16), p(b, 14, 16));
    // Right half circles, from -90 to 90 degrees. The upper one joins the bars at x = 13.5 and the
    // lower one at x = 14, matching where the horizontal lines end.
    painter.drawArc(r(b, 11.5, 8, 4, 4), -90 * 16, 180 * 16);
    painter.drawArc(r(b, 12, 12, 4, 4), -90 * 16, 180 * 16);
}

void drawStar(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawPath(onGrid(b, starPath(QPointF(12, 12.5), 9.5, 4.2)));
}

void drawOpenInNew(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawLine(p(b, 10, 5), p(b, 5, 5));
    painter.drawLine(p(b, 5, 5), p(b, 5, 19));
    painter.drawLine(p(b, 5, 19), p(b, 19, 19));
    painter.drawLine(p(b, 19, 19), p(b, 19, 14));
    painter.drawLine(p(b, 11, 13), p(b, 19, 5));
    painter.drawLine(p(b, 13.5, 5), p(b, 19, 5));
    painter.drawLine(p(b, 19, 5), p(b, 19, 10.5));
}

void drawChevronRight(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawLine(p(b, 9.5, 6), p(b, 15.5, 12));
    painter.drawLine(p(b, 15.5, 12), p(b, 9.5, 18));
}

void drawError(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(r(b, 3, 3, 18, 18));
    painter.drawLine(p(b, 12, 7.5), p(b, 12, 13));
    painter.drawPoint(p(b, 12, 16.5));
}

void drawDataUsage(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // Bars rising left to right (mobile data).
    const qreal tops[] = {15, 11, 7, 3.5};
    // The bars stand at x = 4, 9, 14 and 19. The loop bound must match the number of entries in
    // tops.
    for (int i = 0; i < 4; ++i)
        painter.drawLine(p(b, 4 + 5 * i, 20), p(b, 4 + 5 * i, tops[i]));
}

void drawContentCopy(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    painter.drawRoundedRect(r(b, 8.5, 8.5, 11.5, 12.5), 1.5 * unit, 1.5 * unit);
    // Left open on purpose of the overlap: the rear sheet stops short of the front one, which
    // starts at 8.5, so the outlines never cross.
    painter.drawPolyline(QPolygonF{p(b, 15.5, 5.5), p(b, 15.5, 3.5), p(b, 4, 3.5), p(b, 4, 16.5), p(b, 6, 16.5)});
}

void drawLink(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    const qreal unit = g.unit;
    // The radius is half the height of 7, giving round ends. The two links overlap by one step,
    // from x = 11.5 to 12.5.
    painter.drawRoundedRect(r(b, 2.5, 8.5, 10, 7), 3.5 * unit, 3.5 * unit);
    painter.drawRoundedRect(r(b, 11.5, 8.5, 10, 7), 3.5 * unit, 3.5 * unit);
}

void drawRedeem(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    // A gift box with its ribbon.
    painter.drawRect(r(b, 4, 11, 16, 9.5));
    painter.drawRect(r(b, 3, 7.5, 18, 3.5));
    painter.drawLine(p(b, 12, 7.5), p(b, 12, 20.5));
    painter.drawArc(r(b, 7.5, 3.5, 4.5, 4), 0, 180 * 16);
    painter.drawArc(r(b, 12, 3.5, 4.5, 4), 0, 180 * 16);
}

void drawGroup(const GlyphPen &g)
{
    QPainter &painter = g.painter;
    const QRectF &b = g.box;
    painter.drawEllipse(r(b, 5.5, 4.5, 6, 6));
    painter.drawArc(r(b, 2.5, 13, 12, 12), 0, 180 * 16);
    // The rear head leaves 60 degrees open at the bottom, from 240 to 300.
    painter.drawArc(r(b, 13.5, 5.5, 5, 5), -60 * 16, 300 * 16);
    // Stops at 110 degrees, just past the top, so the rear shoulder does not run into the front
    // one, which ends at x = 14.5.
    painter.drawArc(r(b, 13.5, 13.5, 8, 9), 0, 110 * 16);
}

// One table entry. The pointer is to a plain function with no state of its own, and paintSymbol
// calls it unchecked, so it must not be null.
struct Glyph {
    void (*draw)(const GlyphPen &);
    // Points along the reading direction, so a right-to-left layout mirrors it.
    bool mirrors;
};

// Gives the name table, built once on the first call and only read afterwards. It is returned by
// reference, so iterators into it stay valid between calls. A new glyph can be painted only after
// it has an entry here.
const QHash<QString, Glyph> &glyphs()
{
    static const QHash<QString, Glyph> table{
        {QStringLiteral("arrow_back"), {drawArrowBack, true}},
        {QStringLiteral("close"), {drawClose, false}},
        {QStringLiteral("language"), {drawLanguage, false}},
        {QStringLiteral("login"), {drawLogin, true}},
        {QStringLiteral("logout"), {drawLogout, true}},
        {QStringLiteral("autorenew"), {drawAutorenew, false}},
        {QStringLiteral("shield"), {drawShield, false}},
        {QStringLiteral("devices"), {drawDevices, false}},
        {QStringLiteral("support"), {drawSupport, false}},
        {QStringLiteral("bug"), {drawBug, false}},
        {QStringLiteral("send"), {drawSend, true}},
        {QStringLiteral("warning"), {drawWarning, false}},
        {QStringLiteral("info"), {drawInfo, false}},
        {QStringLiteral("check"), {drawCheck, false}},
        {QStringLiteral("expand_more"), {drawExpandMore, false}},
        {QStringLiteral("system_update"), {drawSystemUpdate, false}},
        {QStringLiteral("progress_arc"), {drawProgressArc, false}},
        {QStringLiteral("tune"), {drawTune, false}},
        {QStringLiteral("person"), {drawPerson, false}},
        {QStringLiteral("power_off"), {drawPowerOff, false}},
        {QStringLiteral("telegram"), {drawTelegram, false}},
        {QStringLiteral("apple"), {drawApple, false}},
        {QStringLiteral("mail"), {drawMail, false}},
        {QStringLiteral("password"), {drawPassword, false}},
        {QStringLiteral("key"), {drawKey, false}},
        {QStringLiteral("timer"), {drawTimer, false}},
        {QStringLiteral("card"), {drawCard, false}},
        {QStringLiteral("wallet"), {drawWallet, false}},
        {QStringLiteral("crypto"), {drawCrypto, false}},
        {QStringLiteral("star"), {drawStar, false}},
        {QStringLiteral("open_in_new"), {drawOpenInNew, true}},
        {QStringLiteral("chevron_right"), {drawChevronRight, true}},
        {QStringLiteral("error"), {drawError, false}},
        {QStringLiteral("data_usage"), {drawDataUsage, false}},
        {QStringLiteral("content_copy"), {drawContentCopy, false}},
        {QStringLiteral("link"), {drawLink, false}},
        {QStringLiteral("redeem"), {drawRedeem, false}},
        {QStringLiteral("group"), {drawGroup, false}},
    };
    return table;
}

} // namespace

// Looks the name up before touching the painter, so an unknown name leaves the painter as it was.
// For a known one, everything between save and restore is local to this glyph.
bool paintSymbol(QPainter &painter, const QString &name, const QRectF &box, const QColor &color, bool mirrored,
                 qreal phase)
{
    const auto glyph = glyphs().constFind(name);
    if (glyph == glyphs().cend())
        return false;
    const qreal unit = box.width() / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (mirrored && glyph->mirrors) {
        // Together the two calls map x to twice the centre minus x, a flip about the middle of the
        // box. For a box from 10 to 34 the centre is 22, so 10 lands on 34 and the icon stays in
        // place; the scale alone would throw it across the painter's origin.
        painter.translate(box.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    // The stroke is two grid steps wide, so 2 units in a 24-wide box and 4 in a 48-wide one.
    // Glyphs count on this default pen and empty brush unless they set their own.
    painter.setPen(QPen(color, 2.0 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    glyph->draw(GlyphPen{painter, box, unit, color, phase});
    painter.restore();
    return true;
}

SymbolIcon::SymbolIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // The member's default is already in place here, so an item that is given no size still has
    // one.
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
}

// Any name is stored, known or not; the lookup happens at painting time.
void SymbolIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    // Only schedules a repaint. The item keeps its last picture until then, so a setter without
    // this call would leave the old one on screen.
    update();
    emit changed();
}

void SymbolIcon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit changed();
}

void SymbolIcon::setSize(qreal size)
{
    // The comparison is relative, so tiny rounding differences do not cause a repaint.
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    // The implicit size counts only where no explicit width or height is set; painting follows the
    // item's actual size.
    setImplicitSize(size, size);
    update();
    emit changed();
}

void SymbolIcon::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored)
        return;
    m_mirrored = mirrored;
    update();
    emit changed();
}

// The value is stored without wrapping at 360.
void SymbolIcon::setPhase(qreal phase)
{
    if (qFuzzyCompare(m_phase, phase))
        return;
    m_phase = phase;
    update();
    emit changed();
}

void SymbolIcon::paint(QPainter *painter)
{
    // The shorter side sets the icon's size and the rest is split evenly, which keeps the box
    // square. An item of 40 x 24 gets a 24 x 24 box at x = 8.
    const qreal side = qMin(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintSymbol(*painter, m_name, box, m_color, m_mirrored, m_phase);
}

} // namespace tavin
