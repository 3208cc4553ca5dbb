#include "ui/painted_layer.h"

namespace tavin {

PaintedLayer::PaintedLayer(QQuickItem *parent, Painter painter)
    : QQuickPaintedItem(parent), m_painter(std::move(painter))
{
    setAntialiasing(true);
    // Scaled and turned layers are filtered, not picked pixel by pixel.
    setSmooth(true);
}

void PaintedLayer::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    update();
}

void PaintedLayer::placeAround(const QPointF &centre, const QSizeF &size)
{
    setSize(size);
    setPosition(centre - QPointF(size.width() / 2, size.height() / 2));
}

void PaintedLayer::paint(QPainter *painter)
{
    ++m_paintCount;
    if (m_painter)
        m_painter(*painter, size());
}

} // namespace tavin
