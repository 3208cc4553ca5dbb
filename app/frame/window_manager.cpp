/*
 * Drives one attached QWindow through small setter calls and lets callers wait until that window
 * exists. Attaching a window installs the close filter and a watch on its state, then releases
 * whoever awaits readiness. Most steps reach the window through a lookup that throws StateError
 * when none is attached. The flag setters store their choice in members first, so a later rebuild
 * of the whole flag set keeps it. The fixed window policy at the end runs these steps in order and
 * turns any exception into a log line.
 */
#include "window_manager.h"

#include "core/app_exception.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace tavin {

WindowManager &WindowManager::instance()
{
    // Allocated once and never deleted, so references to it stay valid while static objects are
    // destroyed at exit.
    static WindowManager *manager = new WindowManager;
    return *manager;
}

WindowManager::~WindowManager() = default;

QCoro::Task<> WindowManager::ensureInitialized()
{
    if (!QGuiApplication::instance())
        throw StateError(QStringLiteral("the window manager needs the Qt application"));
    // Makes the function a coroutine, so the StateError above reaches the caller when the task is
    // awaited.
    co_return;
}

void WindowManager::attach(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // Window managers offer full screen (and some, maximise) even for a
    // window of fixed size; a fixed window goes back to its normal state.
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        if (m_maximizable || !m_window)
            return;
        const Qt::WindowStates states = m_window->windowStates();
        if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            // Queued so that the correction runs after the current state change has been handled.
            // The window may be gone or have become maximisable by then, hence the second check
            // inside.
            QMetaObject::invokeMethod(
                this,
                [this]() {
                    if (m_window && !m_maximizable)
                        m_window->setWindowStates(m_window->windowStates()
                                                  & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
                },
                Qt::QueuedConnection);
        }
    });
    // Comes last: a resumed waiter calls the setters at once, and they need m_window to be set.
    m_ready->complete();
}

QWindow &WindowManager::requireWindow() const
{
    if (!m_window)
        throw StateError(QStringLiteral("no application window"));
    return *m_window;
}

QCoro::Task<> WindowManager::waitUntilReadyToShow(WindowOptions options, std::function<QCoro::Task<>()> onReady)
{
    // The options and the callback are taken by value because they must survive this suspension.
    co_await m_ready->wait();
    setTitleBarStyleNormal();
    if (isFullScreen())
        setFullScreen(false);
    if (isMaximized())
        unmaximize();
    if (isMinimized())
        restore();
    // Sized before centring, since center() computes the position from the window's current width
    // and height.
    setSize(options.size);
    if (options.center)
        center();
    setMinimumSize(options.minimumSize);
    setMaximumSize(options.maximumSize);
    setFullScreen(false);
    setBackgroundColor(options.backgroundColor);
    setSkipTaskbar(options.skipTaskbar);
    setTitle(options.title);
    if (onReady)
        co_await onReady();
}

Qt::WindowFlags WindowManager::baseFlags() const
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (m_maximizable)
        flags |= Qt::WindowMaximizeButtonHint;
    // A tool window has no taskbar entry.
    if (m_skipTaskbar)
        flags = (flags & ~Qt::Window) | Qt::Tool;
    if (m_alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void WindowManager::setTitleBarStyleNormal() { requireWindow().setFlags(baseFlags()); }

bool WindowManager::isFullScreen() const { return requireWindow().windowStates() & Qt::WindowFullScreen; }

void WindowManager::setFullScreen(bool on)
{
    QWindow &w = requireWindow();
    // Only the full screen bit changes: a window both maximised and full screen stays maximised
    // when this is turned off.
    w.setWindowStates(on ? (w.windowStates() | Qt::WindowFullScreen) : (w.windowStates() & ~Qt::WindowFullScreen));
}

bool WindowManager::isMaximized() const { return requireWindow().windowStates() & Qt::WindowMaximized; }

void WindowManager::unmaximize()
{
    QWindow &w = requireWindow();
    w.setWindowStates(w.windowStates() & ~Qt::WindowMaximized);
}

bool WindowManager::isMinimized() const { return requireWindow().windowStates() & Qt::WindowMinimized; }

void WindowManager::restore()
{
    QWindow &w = requireWindow();
    w.setWindowStates(w.windowStates() & ~Qt::WindowMinimized);
}

void WindowManager::setSize(QSize size) { requireWindow().resize(size); }

void WindowManager::center()
{
    QWindow &w = requireWindow();
    QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The area's origin is added so the window lands on its own screen. With an available area of
    // 1920 by 1040 at 0,0, a 530 by 810 window goes to x 695, y 115.
    w.setPosition(area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2);
}

void WindowManager::setMinimumSize(QSize size) { requireWindow().setMinimumSize(size); }

void WindowManager::setMaximumSize(QSize size) { requireWindow().setMaximumSize(size); }

void WindowManager::setBackgroundColor(QColor color)
{
    // A window that is not a QQuickWindow keeps its background.
    if (auto *quick = qobject_cast<QQuickWindow *>(&requireWindow()))
        quick->setColor(color);
}

void WindowManager::setSkipTaskbar(bool skip)
{
    m_skipTaskbar = skip;
    requireWindow().setFlags(baseFlags());
}

void WindowManager::setTitle(const QString &title) { requireWindow().setTitle(title); }

void WindowManager::setResizable(bool resizable)
{
    // A window whose minimum and maximum sizes agree cannot be resized.
    QWindow &w = requireWindow();
    if (!resizable) {
        // Freezes whatever size the window has now, so the wanted size must be set beforehand.
        w.setMinimumSize(w.size());
        w.setMaximumSize(w.size());
    } else {
        // Lifts the maximum only; a minimum set earlier still applies.
        w.setMaximumSize(QSize(16777215, 16777215));
    }
}

void WindowManager::setMaximizable(bool maximizable)
{
    // Also switches the state watch set up in attach(): while false, maximised and full screen
    // states are undone.
    m_maximizable = maximizable;
    requireWindow().setFlags(baseFlags());
}

void WindowManager::show()
{
    QWindow &w = requireWindow();
    if (isMinimized())
        restore();
    w.show();
    // For a window already visible behind others show() changes nothing; these two calls bring it
    // forward.
    w.raise();
    w.requestActivate();
}

void WindowManager::focus() { requireWindow().requestActivate(); }

void WindowManager::hide() { requireWindow().hide(); }

void WindowManager::minimize() { requireWindow().showMinimized(); }

void WindowManager::destroyWindow()
{
    QWindow &w = requireWindow();
    w.hide();
    // Releases the native window; the QWindow object itself remains attached.
    w.destroy();
}

void WindowManager::setAlwaysOnTop(bool on)
{
    // Remembered because baseFlags() would otherwise drop the flag at the next full rebuild.
    m_alwaysOnTop = on;
    requireWindow().setFlag(Qt::WindowStaysOnTopHint, on);
}

bool WindowManager::isAlwaysOnTop() const { return m_window && (m_window->flags() & Qt::WindowStaysOnTopHint); }

bool WindowManager::isVisible() const { return m_window && m_window->isVisible(); }

void WindowManager::setPreventClose(bool on) { m_preventClose = on; }

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // Ignoring the event tells Qt the close was refused, and returning true keeps the window
        // from handling it.
        event->ignore();
        emit closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> applyFixedWindowPolicy(WindowManager &windows)
{
    try {
        windows.setFullScreen(false);
        windows.unmaximize();
        // Must precede setResizable(false), which pins the limits to the current size.
        windows.setSize(fixedWindowSize);
        windows.setMinimumSize(fixedWindowSize);
        windows.setMaximumSize(fixedWindowSize);
        windows.setResizable(false);
        windows.setMaximizable(false);
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not apply widget window policy: ") + textFormOf(std::current_exception()));
    }
    co_return;
}

} // namespace tavin
