#pragma once

// The bird mascot, drawn by code on a 100 x 100 design grid. BirdPainter is
// pure: the same state and phase always give the same picture, on any
// QPainter (tests paint it on a QImage). BirdMascot (bird_mascot.h) animates it.

#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

namespace bird_visual_state {
Q_NAMESPACE
QML_NAMED_ELEMENT(BirdVisualState)
// Declaration order matters: the bob is picked by the index.
// QML reads enum values by capitalised names only, so QML code assigns the
// names as strings: `visualState: "connecting"`.
enum class BirdVisualState { mini, idle, connecting, connected };
Q_ENUM_NS(BirdVisualState)
} // namespace bird_visual_state

using bird_visual_state::BirdVisualState;

// "BirdVisualState.connected" and so on.
QString birdVisualStateText(BirdVisualState state);

// Where the mascot's frame puts the picture: moved up by -offsetY logical
// pixels (a negative offset lifts the bird) and scaled about its centre.
struct BirdPose {
    qreal offsetY = 0;
    qreal scale = 1;
};

struct BirdPainter {
    // Draws the bird for `phase` (0..1) into the box (0, 0, size).
    static void paint(QPainter &painter, BirdVisualState state, qreal phase, const QSizeF &size);

    // A design-grid point (0..100 each way) on a canvas of `size`.
    static QPointF gridPoint(qreal x, qreal y, const QSizeF &size)
    {
        return {x / 100.0 * size.width(), y / 100.0 * size.height()};
    }

    // One cycle of the mascot's clock: 800 ms connecting, 2000 ms connected, else 4000 ms.
    static int periodMs(BirdVisualState state);

    // The bob for the clock value `phase`.
    static BirdPose pose(BirdVisualState state, qreal phase);
};

} // namespace tavin
