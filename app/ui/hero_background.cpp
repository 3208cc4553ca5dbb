/*
 * Paints a three-stop diagonal gradient picked by the connection flags, then a white radial
 * highlight over the same rounded shape. The painting is static and takes all its input as
 * arguments; the item only stores the flags and radius and passes them on. Each setter that
 * changes a value requests a repaint and emits the shared lookChanged signal.
 */
#include "ui/hero_background.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace tavin {

std::array<QColor, 3> HeroBackgroundPainter::colors(const ConnectionLookFlags &flags)
{
    if (flags.disconnecting)
        return {QColor(0xEA, 0x58, 0x0C), QColor(0xDC, 0x26, 0x26), QColor(0x7F, 0x1D, 0x1D)};
    if (flags.connecting)
        return {QColor(0xD9, 0x77, 0x06), QColor(0xEA, 0x58, 0x0C), QColor(0xB9, 0x1C, 0x1C)};
    if (flags.connected)
        return {QColor(0x05, 0x96, 0x69), QColor(0x16, 0xA3, 0x4A), QColor(0x0F, 0x76, 0x6E)};
    return {QColor(0xDC, 0x26, 0x26), QColor(0xB9, 0x1C, 0x1C), QColor(0x99, 0x1B, 0x1B)};
}

void HeroBackgroundPainter::paint(QPainter &painter, const QSizeF &size, const ConnectionLookFlags &flags, qreal radius)
{
    const QRectF box(QPointF(), size);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);

    const std::array<QColor, 3> stops = colors(flags);
    QLinearGradient diagonal(box.topLeft(), box.bottomRight());
    diagonal.setColorAt(0, stops[0]);
    diagonal.setColorAt(0.5, stops[1]);
    diagonal.setColorAt(1, stops[2]);

    // Sizing by the shorter side ties the glow to the card: at 400 by 200 it is centred at (120,
    // 60) with radius 230, and fades to fully transparent there.
    const qreal shorter = qMin(size.width(), size.height());
    QRadialGradient highlight(QPointF(0.3 * size.width(), 0.3 * size.height()), 1.15 * shorter);
    highlight.setColorAt(0, QColor(255, 255, 255, qRound(0.15 * 255)));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(diagonal);
    painter.drawPath(shape);
    painter.setBrush(highlight);
    painter.drawPath(shape);
    painter.restore();
}

HeroBackground::HeroBackground(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void HeroBackground::setRadius(qreal radius)
{
    radius = qMax<qreal>(0, radius);
    // qFuzzyCompare is relative and of no use against 0, the default radius, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(m_radius + 1, radius + 1))
        return;
    m_radius = radius;
    update();
    emit lookChanged();
}

void HeroBackground::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    update();
    emit lookChanged();
}

void HeroBackground::paint(QPainter *painter) { HeroBackgroundPainter::paint(*painter, size(), m_flags, m_radius); }

} // namespace tavin
