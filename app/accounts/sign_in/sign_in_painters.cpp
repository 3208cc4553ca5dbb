#include "accounts/sign_in/sign_in_painters.h"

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
    p.arcTo(QRectF(0, 0, 18, 18), 90, 63.32);
    p.lineTo(3.964, 7.29);
    p.cubicTo(4.672, 5.163, 6.656, 3.58, 9, 3.58);
    p.closeSubpath();
    return p;
}

// Glyphs are drawn on a 24 x 24 grid.
QPointF g(const QRectF &b, qreal x, qreal y) { return {b.x() + x * b.width() / 24.0, b.y() + y * b.height() / 24.0}; }

} // namespace

void paintGoogleMark(QPainter &painter, const QRectF &space, bool disabled)
{
    const qreal side = std::min(space.width(), space.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(space.center().x() - side / 2, space.center().y() - side / 2);
    painter.scale(side / 18.0, side / 18.0);
    painter.setPen(Qt::NoPen);
    QColor grey(0x98, 0xA2, 0xB3);
    grey.setAlphaF(0.55);
    const QPainterPath segments[] = {googleBlue(), googleGreen(), googleYellow(), googleRed()};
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

bool paintSignInGlyph(QPainter &painter, const QString &name, const QRectF &b, const QColor &color)
{
    const qreal unit = b.width() / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 2.0 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    bool known = true;
    if (name == QLatin1String("telegram")) {
        // A paper plane with its fold cut out.
        QPainterPath plane;
        plane.moveTo(g(b, 2.6, 11.3));
        plane.lineTo(g(b, 20.6, 4.3));
        plane.lineTo(g(b, 17.6, 19.4));
        plane.lineTo(g(b, 12.2, 15.4));
        plane.lineTo(g(b, 9.6, 17.9));
        plane.lineTo(g(b, 9.3, 13.9));
        plane.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.fillPath(plane, color);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, 1.3 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(g(b, 9.6, 13.9), g(b, 17.2, 7.4));
    } else if (name == QLatin1String("apple")) {
        QPainterPath body;
        body.moveTo(g(b, 12.0, 7.7));
        body.cubicTo(g(b, 13.3, 6.6), g(b, 15.6, 6.2), g(b, 17.2, 7.9));
        body.cubicTo(g(b, 15.3, 9.1), g(b, 15.3, 12.2), g(b, 17.8, 13.3));
        body.cubicTo(g(b, 17.3, 15.0), g(b, 16.4, 16.6), g(b, 15.3, 17.9));
        body.cubicTo(g(b, 14.5, 18.8), g(b, 13.6, 18.8), g(b, 12.7, 18.4));
        body.cubicTo(g(b, 12.1, 18.1), g(b, 11.2, 18.1), g(b, 10.5, 18.4));
        body.cubicTo(g(b, 9.6, 18.8), g(b, 8.8, 18.7), g(b, 8.0, 17.8));
        body.cubicTo(g(b, 6.1, 15.6), g(b, 5.3, 12.4), g(b, 6.3, 10.0));
        body.cubicTo(g(b, 7.0, 8.3), g(b, 8.4, 7.3), g(b, 9.9, 7.3));
        body.cubicTo(g(b, 10.7, 7.3), g(b, 11.3, 7.7), g(b, 12.0, 7.7));
        body.closeSubpath();
        QPainterPath leaf;
        leaf.moveTo(g(b, 12.1, 6.7));
        leaf.cubicTo(g(b, 12.0, 5.2), g(b, 13.1, 3.8), g(b, 14.6, 3.5));
        leaf.cubicTo(g(b, 14.7, 5.0), g(b, 13.6, 6.5), g(b, 12.1, 6.7));
        leaf.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.fillPath(body, color);
        painter.fillPath(leaf, color);
    } else if (name == QLatin1String("mail")) {
        painter.drawRoundedRect(QRectF(g(b, 3, 5.5), g(b, 21, 18.5)), 2 * unit, 2 * unit);
        painter.drawPolyline(QPolygonF{g(b, 3.8, 6.8), g(b, 12, 12.8), g(b, 20.2, 6.8)});
    } else if (name == QLatin1String("password")) {
        painter.drawRoundedRect(QRectF(g(b, 5, 10.5), g(b, 19, 20.5)), 2 * unit, 2 * unit);
        QPainterPath shackle;
        shackle.moveTo(g(b, 8, 10.5));
        shackle.lineTo(g(b, 8, 7.5));
        shackle.arcTo(QRectF(g(b, 8, 3.5), g(b, 16, 11.5)), 180, -180);
        shackle.lineTo(g(b, 16, 10.5));
        painter.drawPath(shackle);
        painter.drawLine(g(b, 12, 14.5), g(b, 12, 16.5));
    } else if (name == QLatin1String("key")) {
        painter.drawEllipse(QRectF(g(b, 3, 8), g(b, 11, 16)));
        painter.drawLine(g(b, 11, 12), g(b, 21, 12));
        painter.drawLine(g(b, 17.5, 12), g(b, 17.5, 15.5));
        painter.drawLine(g(b, 20.5, 12), g(b, 20.5, 14.5));
    } else if (name == QLatin1String("timer")) {
        painter.drawEllipse(QRectF(g(b, 4.5, 6), g(b, 19.5, 21)));
        painter.drawLine(g(b, 12, 13.5), g(b, 12, 9.5));
        painter.drawLine(g(b, 12, 13.5), g(b, 14.8, 15.2));
        painter.drawLine(g(b, 9.5, 3), g(b, 14.5, 3));
    } else {
        known = false;
    }
    painter.restore();
    return known;
}

GoogleMarkPainter::GoogleMarkPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GoogleMarkPainter::setDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    emit disabledChanged();
    update();
}

void GoogleMarkPainter::paint(QPainter *painter) { paintGoogleMark(*painter, QRectF(0, 0, width(), height()), m_disabled); }

SignInGlyph::SignInGlyph(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SignInGlyph::changed, this, [this] { update(); });
}

void SignInGlyph::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void SignInGlyph::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit changed();
}

void SignInGlyph::paint(QPainter *painter)
{
    const qreal side = std::min(width(), height());
    paintSignInGlyph(*painter, m_name, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_color);
}

} // namespace tavin
