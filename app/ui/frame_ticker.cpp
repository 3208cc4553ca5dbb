#include "ui/frame_ticker.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace tavin {

void PhaseClock::setValue(qreal value)
{
    const qreal wrapped = std::fmod(value, 1.0);
    m_value = wrapped < 0 ? wrapped + 1 : wrapped;
}

void PhaseClock::advance(qreal seconds)
{
    if (seconds > 0)
        setValue(m_value + seconds * 1000.0 / m_periodMs);
}

namespace {

// A late frame (a stalled loop, a machine waking up) moves the clock by one
// short step instead of a jump.
constexpr qreal kLongestStep = 0.25;

// Every ticker counts its frames on one process-wide clock, so items at 30,
// 10 or 5 frames a second all tick on the same slots.
const QElapsedTimer &sharedClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock;
}

} // namespace

// One timer for every running ticker, at the highest of their rates: all of
// them step in the same turn of the event loop, so the window renders once
// for them all, and only when they move. (A frame animation would wake the
// window on every display frame, moving or not.)
class FrameDriver : public QObject {
public:
    static FrameDriver &instance()
    {
        static auto *driver = new FrameDriver;
        return *driver;
    }

    void add(FrameTicker *ticker)
    {
        if (!m_tickers.contains(ticker))
            m_tickers.append(ticker);
        retime();
    }
    void remove(FrameTicker *ticker)
    {
        m_tickers.removeAll(ticker);
        retime();
    }
    void retime()
    {
        qreal fastest = 0;
        for (FrameTicker *ticker : std::as_const(m_tickers))
            fastest = qMax(fastest, ticker->framesPerSecond());
        if (fastest <= 0) {
            m_timer.stop();
            return;
        }
        const int interval = qMax(1, qRound(1000.0 / fastest));
        if (!m_timer.isActive() || m_timer.interval() != interval)
            m_timer.start(interval);
    }

private:
    FrameDriver()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const QList<FrameTicker *> tickers = m_tickers;
            for (FrameTicker *ticker : tickers) {
                if (m_tickers.contains(ticker))
                    ticker->onFrame();
            }
        });
    }

    QTimer m_timer;
    QList<FrameTicker *> m_tickers;
};

FrameTicker::FrameTicker(QQuickItem *item, qreal framesPerSecond)
    : m_item(item), m_framesPerSecond(framesPerSecond > 0 ? framesPerSecond : 30)
{
    connect(item, &QQuickItem::visibleChanged, this, &FrameTicker::sync);
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { watchWindow(window); });
    watchWindow(item->window());
}

void FrameTicker::setWanted(bool wanted)
{
    if (m_wanted == wanted)
        return;
    m_wanted = wanted;
    sync();
}

bool FrameTicker::ticking() const { return m_ticking; }

FrameTicker::~FrameTicker() { FrameDriver::instance().remove(this); }

void FrameTicker::setFramesPerSecond(qreal framesPerSecond)
{
    if (framesPerSecond <= 0)
        return;
    m_framesPerSecond = framesPerSecond;
    if (m_ticking)
        FrameDriver::instance().retime();
}

void FrameTicker::watchWindow(QQuickWindow *window)
{
    disconnect(m_windowConnection);
    m_window = window;
    if (window)
        m_windowConnection = connect(window, &QWindow::visibilityChanged, this, &FrameTicker::sync);
    sync();
}

void FrameTicker::sync()
{
    // Made outside a window (tests paint such items by hand) nothing ticks.
    const bool shown = m_window && m_item->isVisible() && m_window->visibility() != QWindow::Hidden
        && m_window->visibility() != QWindow::Minimized;
    const bool run = m_wanted && shown;
    if (run == m_ticking)
        return;
    m_ticking = run;
    m_lastSlot = -1;
    m_lastTickNs = -1;
    if (run)
        FrameDriver::instance().add(this);
    else
        FrameDriver::instance().remove(this);
    emit tickingChanged();
}

void FrameTicker::onFrame()
{
    const qint64 now = sharedClock().nsecsElapsed();
    const qint64 slot = now / qint64(1e9 / m_framesPerSecond);
    if (slot == m_lastSlot)
        return;
    const qreal step = m_lastTickNs < 0 ? 0 : (now - m_lastTickNs) / 1e9;
    m_lastSlot = slot;
    m_lastTickNs = now;
    emit tick(qBound<qreal>(0, step, kLongestStep));
}

} // namespace tavin
