#pragma once

// The slow, faint white particles over the home screen's hero card, the
// sign-in screen and the hand-off. The layout is a fixed function of the
// particle index and the field's size; each particle breathes forward and
// back over its own duration after its own delay. Each particle is a small
// painted dot drawn once; a tick only sets the dots' opacity and scale, so
// the field never repaints (nor, on the software scene graph, redraws the
// card under it).

#include "ui/frame_ticker.h"

#include <QList>
#include <QPainter>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct FloatingParticle {
    qreal left = 0; // top-left corner of the particle's box, logical pixels
    qreal top = 0;
    qreal size = 0; // the circle's diameter
    int durationMs = 0;
    int delayMs = 0;
};

struct FloatingParticleLook {
    qreal scale = 1;
    qreal opacity = 0;
};

// The `count` particles of a field of `field` size.
QList<FloatingParticle> homeParticles(int count, const QSizeF &field);
// The particle's controller value `elapsedMs` after the field appeared: 0
// until its delay has passed, then 0 -> 1 -> 0 over two durations, repeating.
qreal floatingParticleValue(const FloatingParticle &particle, qreal elapsedMs);
FloatingParticleLook floatingParticleLook(qreal value);

// One particle: a white circle filling its box.
class FloatingParticleDot : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit FloatingParticleDot(QQuickItem *parent);
    void paint(QPainter *painter) override;
};

class HomeParticleField : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Milliseconds since the field appeared; writable to show a fixed frame.
    Q_PROPERTY(qreal elapsedMs READ elapsedMs WRITE setElapsedMs NOTIFY elapsedMsChanged)
    Q_PROPERTY(qreal frameRate READ frameRate WRITE setFrameRate NOTIFY frameRateChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    explicit HomeParticleField(QQuickItem *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool running() const { return m_ticker.wanted(); }
    void setRunning(bool running);
    qreal elapsedMs() const { return m_elapsedMs; }
    void setElapsedMs(qreal elapsedMs);
    qreal frameRate() const { return m_ticker.framesPerSecond(); }
    void setFrameRate(qreal frameRate);
    bool ticking() const { return m_ticker.ticking(); }

    Q_INVOKABLE void advance(qreal seconds);
    // The dots as placed, for tests.
    QList<FloatingParticleDot *> dots() const { return m_dots; }

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

signals:
    void countChanged();
    void runningChanged();
    void elapsedMsChanged();
    void frameRateChanged();
    void tickingChanged();

private:
    void rebuild();
    void applyClock();

    int m_count = 12;
    qreal m_elapsedMs = 0;
    FrameTicker m_ticker;
    QList<FloatingParticle> m_particles;
    QList<FloatingParticleDot *> m_dots;
};

} // namespace tavin
