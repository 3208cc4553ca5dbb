#pragma once

// The home screen's painted parts: the connect control's disc with its glow
// and pulse rings (Tavin.Ui's connect-control painters on a pulse clock).
// Drawn with QPainter (no shader effects), so they look the same on the
// software scene graph. Each part is a layer drawn once per look: the pulse
// only scales and fades the ring layers, and the disc's press scale and the
// glow's fade are transforms too.

#include "home/home_screen_labels.h"

#include "ui/connect_button_painter.h"
#include "ui/frame_ticker.h"
#include "ui/painted_layer.h"

#include <QPainter>
#include <QQuickItem>

#include <array>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class ConnectButtonHalo : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY lookChanged)
    Q_PROPERTY(bool connecting READ connecting WRITE setConnecting NOTIFY lookChanged)
    Q_PROPERTY(bool disconnecting READ disconnecting WRITE setDisconnecting NOTIFY lookChanged)
    // 0..1 of the glow's strength (animated in and out by QML).
    Q_PROPERTY(qreal glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(qreal discScale READ discScale WRITE setDiscScale NOTIFY discScaleChanged)
    // The owner's wish; the pulse also stops while hidden or minimised.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool pulsing READ pulsing NOTIFY lookChanged)
    Q_PROPERTY(int pulsePeriod READ pulsePeriod NOTIFY lookChanged)
    Q_PROPERTY(qreal phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY lookChanged)
    Q_PROPERTY(tavin::bird_visual_state::BirdVisualState mascotState READ mascotState NOTIFY lookChanged)

public:
    explicit ConnectButtonHalo(QQuickItem *parent = nullptr);

    bool connected() const { return m_flags.connected; }
    void setConnected(bool v);
    bool connecting() const { return m_flags.connecting; }
    void setConnecting(bool v);
    bool disconnecting() const { return m_flags.disconnecting; }
    void setDisconnecting(bool v);
    qreal glow() const { return m_glow; }
    void setGlow(qreal v);
    qreal discScale() const { return m_discScale; }
    void setDiscScale(qreal v);
    bool running() const { return m_running; }
    void setRunning(bool v);
    bool pulsing() const { return look().pulsing; }
    int pulsePeriod() const { return look().pulsePeriodMs; }
    qreal phase() const { return m_clock.value(); }
    bool ticking() const { return m_ticker.ticking(); }
    QColor fillColor() const { return look().fill; }
    BirdVisualState mascotState() const { return look().mascot; }
    ConnectButtonLook look() const { return connectButtonLook(m_flags); }

    // Moves the pulse on by `seconds` at the current period (what each frame does).
    Q_INVOKABLE void advance(qreal seconds);

    // The layers (tests): glow, disc and the ring layers, back to front as drawn.
    PaintedLayer *glowLayer() const { return m_glowLayer; }
    PaintedLayer *discLayer() const { return m_discLayer; }
    const std::array<PaintedLayer *, 4> &ringLayers() const { return m_ringLayers; }

signals:
    void lookChanged();
    void glowChanged();
    void discScaleChanged();
    void runningChanged();
    void phaseChanged();
    void tickingChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setFlag(bool &flag, bool v);
    void syncTicker();
    void layoutLayers();
    // Scale and opacity of every layer for the clock, glow and disc scale.
    void applyClock();
    // The largest scale a ring reaches in the current look: its layer is drawn at it.
    qreal ringDrawScale() const;

    ConnectionLookFlags m_flags;
    qreal m_glow = 0;
    qreal m_discScale = 1;
    bool m_running = true;
    PhaseClock m_clock;
    FrameTicker m_ticker;
    std::array<PaintedLayer *, 4> m_ringLayers{};
    PaintedLayer *m_glowLayer = nullptr;
    PaintedLayer *m_discLayer = nullptr;
};

} // namespace tavin
