#pragma once

// The home screen's hero card background: a three-colour diagonal gradient
// per connection state under a soft white highlight, painted (a rotated
// gradient and a radial one are not Rectangle fills, and shader effects do
// not run on the software scene graph).
//
// QML: HeroBackground { connected; connecting; disconnecting; radius }
// (`connecting` is the screen's shown-connecting flag).

#include "ui/connect_button_painter.h"

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace tavin {

struct HeroBackgroundPainter {
    // Top-left, middle and bottom-right colours; first match: disconnecting,
    // connecting, connected, otherwise.
    static std::array<QColor, 3> colors(const ConnectionLookFlags &flags);
    static void paint(QPainter &painter, const QSizeF &size, const ConnectionLookFlags &flags, qreal radius = 0);
};

class HeroBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY lookChanged)
    Q_PROPERTY(bool connecting READ connecting WRITE setConnecting NOTIFY lookChanged)
    Q_PROPERTY(bool disconnecting READ disconnecting WRITE setDisconnecting NOTIFY lookChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)

public:
    explicit HeroBackground(QQuickItem *parent = nullptr);

    bool connected() const { return m_flags.connected; }
    void setConnected(bool value) { setFlag(m_flags.connected, value); }
    bool connecting() const { return m_flags.connecting; }
    void setConnecting(bool value) { setFlag(m_flags.connecting, value); }
    bool disconnecting() const { return m_flags.disconnecting; }
    void setDisconnecting(bool value) { setFlag(m_flags.disconnecting, value); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void lookChanged();

private:
    void setFlag(bool &flag, bool value);

    ConnectionLookFlags m_flags;
    qreal m_radius = 0;
};

} // namespace tavin
