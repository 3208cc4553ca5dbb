/*
 * Draws a four-colour letter mark from four closed vector paths and wraps it as a Quick item. The
 * path builders work in fixed 18-unit coordinates, and the paint function maps that grid onto the
 * target rectangle, then fills the paths one by one or as a single grey union. The item holds just
 * the disabled flag: changing it schedules a repaint, which passes the flag and the item's current
 * size to the paint function.
 */
#include "accounts/sign_in/sign_in_painters.h"

#include "core/changed_value.h"

#include <QPainterPath>

#include <algorithm>

namespace tavin {

namespace {

// The four segments of the "G" on its 18-unit grid; the outer arcs lie on
// the circle of radius 9 around (9, 9).
QPainterPath googleBlue()
{
    QPainterPath p;
    p.moveTo(17.64, 9.2);
    p.cubicTo(17.64, 8.563, 17.583, 7.949, 17.476, 7.36);
    p.lineTo(9, 7.36);
    p.lineTo(9, 10.841);
    p.lineTo(13.844, 10.841);
    p.cubicTo(13.635, 11.966, 13.001, 12.919, 12.048, 13.558);
    p.lineTo(12.048, 15.816);
    p.lineTo(14.956, 15.816);
    p.cubicTo(16.658, 14.249, 17.64, 11.942, 17.64, 9.2);
    p.closeSubpath();
    return p;
}

QPainterPath googleGreen()
{
    QPainterPath p;
    p.moveTo(9, 18);
    p.cubicTo(11.43, 18, 13.467, 17.194, 14.956, 15.82);
    p.lineTo(12.048, 13.561);
    p.cubicTo(11.242, 14.101, 10.211, 14.421, 9, 14.421);
    p.cubicTo(6.656, 14.421, 4.672, 12.837, 3.964, 10.71);
    p.lineTo(0.957, 10.71);
    p.lineTo(0.957, 13.042);
    // Angles are in degrees, counter-clockwise from three o'clock. 206.68 starts at about (0.957,
    // 13.042), the current point, so no joining line appears; adding 63.32 gives 270, the bottom
    // point (9, 18) where the path began.
    p.arcTo(QRectF(0, 0, 18, 18), 206.68, 63.32);
    p.closeSubpath();
    return p;
}

QPainterPath googleYellow()
{
    QPainterPath p;
    p.moveTo(3.964, 10.71);
    p.cubicTo(3.781, 10.17, 3.682, 9.595, 3.682, 9);
    p.cubicTo(3.682, 8.407, 3.784, 7.83, 3.964, 7.29);
    p.lineTo(3.964, 4.958);
    p.lineTo(0.957, 4.958);
    p.arcTo(QRectF(0, 0, 18, 18), 153.32, 26.68);
    p.cubicTo(0, 10.452, 0.348, 11.827, 0.957, 13.042);
    p.closeSubpath();
    return p;
}

QPainterPath googleRed()
{
    QPainterPath p;
    p.moveTo(9, 3.58);
    p.cubicTo(10.321, 3.58, 11.508, 4.034, 12.44, 4.925);
    p.lineTo(15.022, 2.345);
    p.cubicTo(13.463, 0.891, 11.426, 0, 9, 0);
    // Runs from the top at 90 to 153.32 degrees, where the yellow arc starts, so both meet at
    // about (0.957, 4.958).
    p.arcTo(QRectF(0, 0, 18, 18), 90, 63.32);
    p.lineTo(3.964, 7.29);
    p.cubicTo(4.672, 5.163, 6.656, 3.58, 9, 3.58);
    p.closeSubpath();
    return p;
}

} // namespace

void paintGoogleMark(QPainter &painter, const QRectF &space, bool disabled)
{
    const qreal side = std::min(space.width(), space.height());
    // Returns before save(), so an empty rectangle leaves the painter untouched and no zero scale
    // is set.
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Translate comes before scale so the offset stays in the caller's units. A 40 x 24 space at
    // the origin gives side 24, offset (8, 0) and scale 1.333.
    painter.translate(space.center().x() - side / 2, space.center().y() - side / 2);
    painter.scale(side / 18.0, side / 18.0);
    painter.setPen(Qt::NoPen);
    QColor grey(0x98, 0xA2, 0xB3);
    grey.setAlphaF(0.55);
    const QPainterPath segments[] = {googleBlue(), googleGreen(), googleYellow(), googleRed()};
    // Paired with the segments by index, so both arrays must keep the same order and length.
    const QColor colours[] = {QColor(0x42, 0x85, 0xF4), QColor(0x34, 0xA8, 0x53), QColor(0xFB, 0xBC, 0x05),
                              QColor(0xEA, 0x43, 0x35)};
    if (disabled) {
        // One fill of the united outline, so the grey does not darken where segments meet.
        QPainterPath all;
        for (const QPainterPath &segment : segments)
            all = all.united(segment);
        painter.fillPath(all, grey);
    } else {
        for (int i = 0; i < 4; ++i)
            painter.fillPath(segments[i], colours[i]);
    }
    painter.restore();
}

GoogleMarkPainter::GoogleMarkPainter(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void GoogleMarkPainter::setDisabled(bool disabled)
{
    if (setIfChanged(this, m_disabled, disabled, &GoogleMarkPainter::disabledChanged))
        update();
}

void GoogleMarkPainter::paint(QPainter *painter)
{
    paintGoogleMark(*painter, QRectF(0, 0, width(), height()), m_disabled);
}

} // namespace tavin
