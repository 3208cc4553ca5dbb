/*
 * Lays out a fixed pattern of dots and animates them from one elapsed time. Each tick goes through
 * advance and setElapsedMs to applyClock, which turns the time into every dot's opacity and scale.
 * A new count or size goes through rebuild, which recomputes the particles, matches the dots to
 * them one for one and reapplies the current time.
 */
#include "ui/home_particle_field.h"

#include <cmath>

namespace tavin {

namespace {

// The particles change slowly (3 to 6 s each way, a few pixels across): five
// steps a second are not seen as steps, and 5 shares its frames with the 10
// and 30 of the other items.
constexpr qreal kParticleFramesPerSecond = 5;

// Remainder of real numbers, never negative.
qreal wrap(qreal value, qreal modulus)
{
    // fmod keeps the sign of the value, so -1 over 3 gives -1 and is lifted to 2.
    const qreal r = std::fmod(value, modulus);
    return r < 0 ? r + modulus : r;
}

} // namespace

QList<FloatingParticle> homeParticles(int count, const QSizeF &field)
{
    QList<FloatingParticle> particles;
    for (int j = 0; j < count; ++j) {
        // Scatters without random numbers, so a rebuild gives the same pattern. For j = 0, a is
        // 0.137: left is about 0.14 of the width, top 0.81 of the height, size 4.6, duration 4370
        // ms and delay 1096 ms.
        const qreal a = (j + 1) * 0.137;
        FloatingParticle particle;
        particle.left = (wrap(7.23 * a, 0.9) + 0.05) * field.width();
        particle.top = (wrap(5.17 * a, 0.8) + 0.1) * field.height();
        particle.size = wrap(19 * a, 3) + 2;
        particle.durationMs = 3000 + int(std::llround(10000 * a) % 3000);
        particle.delayMs = int(std::llround(8000 * a) % 4000);
        particles.append(particle);
    }
    return particles;
}

qreal floatingParticleValue(const FloatingParticle &particle, qreal elapsedMs)
{
    const qreal running = elapsedMs - particle.delayMs;
    if (running <= 0 || particle.durationMs <= 0)
        return 0;
    // The cycle runs from 0 to 2 and its second half is folded back. With duration 4370 and delay
    // 1096, 7651 ms elapsed gives 6555 running, cycle 1.5 and value 0.5.
    const qreal cycle = wrap(running, 2.0 * particle.durationMs) / particle.durationMs;
    return cycle <= 1 ? cycle : 2 - cycle;
}

FloatingParticleLook floatingParticleLook(qreal value)
{
    // A full sine wave over the value: 0 and 1 give the middle look (scale 1, opacity 0.125), 0.25
    // the largest and brightest, 0.75 the smallest and faintest. A particle still in its delay
    // therefore shows at the middle look.
    const qreal p = std::sin(2 * M_PI * value) * 0.5 + 0.5;
    return {0.8 + 0.4 * p, 0.05 + 0.15 * p};
}

FloatingParticleDot::FloatingParticleDot(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void FloatingParticleDot::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(QRectF(QPointF(), size()));
}

HomeParticleField::HomeParticleField(QQuickItem *parent) : QQuickItem(parent), m_ticker(this, kParticleFramesPerSecond)
{
    connect(&m_ticker, &FrameTicker::tick, this, &HomeParticleField::advance);
    connect(&m_ticker, &FrameTicker::tickingChanged, this, &HomeParticleField::tickingChanged);
    rebuild();
}

void HomeParticleField::setCount(int count)
{
    count = qMax(0, count);
    if (m_count == count)
        return;
    m_count = count;
    rebuild();
    emit countChanged();
}

void HomeParticleField::setRunning(bool running)
{
    if (m_ticker.wanted() == running)
        return;
    m_ticker.setWanted(running);
    emit runningChanged();
}

void HomeParticleField::setElapsedMs(qreal elapsedMs)
{
    elapsedMs = qMax<qreal>(0, elapsedMs);
    if (qFuzzyCompare(m_elapsedMs, elapsedMs))
        return;
    m_elapsedMs = elapsedMs;
    applyClock();
    emit elapsedMsChanged();
}

void HomeParticleField::setFrameRate(qreal frameRate)
{
    if (frameRate <= 0 || qFuzzyCompare(m_ticker.framesPerSecond(), frameRate))
        return;
    m_ticker.setFramesPerSecond(frameRate);
    emit frameRateChanged();
}

void HomeParticleField::advance(qreal seconds)
{
    if (seconds > 0)
        setElapsedMs(m_elapsedMs + seconds * 1000);
}

void HomeParticleField::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The dots are children placed relative to the field, so a mere move needs no new layout.
    if (newGeometry.size() != oldGeometry.size())
        rebuild();
}

void HomeParticleField::rebuild()
{
    m_particles = homeParticles(m_count, size());
    // Dots that remain are reused; only the difference in number is deleted or created. applyClock
    // indexes both lists together, so their lengths must match before it runs.
    while (m_dots.size() > m_particles.size())
        delete m_dots.takeLast();
    while (m_dots.size() < m_particles.size())
        m_dots.append(new FloatingParticleDot(this));
    for (qsizetype j = 0; j < m_particles.size(); ++j) {
        const FloatingParticle &particle = m_particles[j];
        m_dots[j]->setPosition(QPointF(particle.left, particle.top));
        m_dots[j]->setSize(QSizeF(particle.size, particle.size));
    }
    applyClock();
}

void HomeParticleField::applyClock()
{
    for (qsizetype j = 0; j < m_particles.size(); ++j) {
        const FloatingParticleLook look = floatingParticleLook(floatingParticleValue(m_particles[j], m_elapsedMs));
        m_dots[j]->setOpacity(look.opacity);
        m_dots[j]->setScale(look.scale);
    }
}

} // namespace tavin
