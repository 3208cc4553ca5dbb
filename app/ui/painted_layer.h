#pragma once

// A picture drawn once and then only moved: a painted child item whose paint
// function runs when its look changes (repaint()) or its size does. Scaling,
// fading, turning or moving it is a transform of the cached texture, so an
// animation built from layers costs no rasterising per frame, also on the
// software scene graph.

#include <QPainter>
#include <QQuickPaintedItem>
#include <QSizeF>

#include <functional>

namespace tavin {

class PaintedLayer : public QQuickPaintedItem {
    Q_OBJECT

public:
    // Draws the picture into (0, 0, size).
    using Painter = std::function<void(QPainter &painter, const QSizeF &size)>;

    PaintedLayer(QQuickItem *parent, Painter painter);

    // A new look: the picture is drawn again before the next frame.
    void repaint() { update(); }
    void setPainter(Painter painter);
    // How often the picture was drawn (tests: a frame that only moves the layer draws nothing).
    int paintCount() const { return m_paintCount; }
    // Centres the layer on `centre` of its parent at `size`; scaling keeps that centre.
    void placeAround(const QPointF &centre, const QSizeF &size);

    void paint(QPainter *painter) override;

private:
    Painter m_painter;
    int m_paintCount = 0;
};

} // namespace tavin
