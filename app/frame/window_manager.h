#pragma once

// The facade over the application's one window. The window itself is the
// root view's ApplicationWindow; it is attached here once the QML engine has
// created it, which is when the window counts as ready to be shown. Every
// step is a plain call on the QWindow; a step without an attached window
// throws StateError.

#include "core/async.h"
#include "settings/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWindow>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tavin {

// The one window size, also its minimum and maximum.
inline constexpr QSize fixedWindowSize{530, 810};

struct WindowOptions {
    QSize size = fixedWindowSize;
    QSize minimumSize = fixedWindowSize;
    QSize maximumSize = fixedWindowSize;
    bool center = true;
    // Opaque: a transparent window shows black on X11 without a compositing manager.
    QColor backgroundColor = ThemePalette::background();
    bool skipTaskbar = false;
    QString title = QStringLiteral("Tavin VPN");
};

class WindowManager : public QObject {
    Q_OBJECT

public:
    static WindowManager &instance();
    ~WindowManager() override;

    QCoro::Task<> ensureInitialized();

    // Makes `window` the managed window and completes the ready wait.
    void attach(QWindow *window);
    QWindow *window() const { return m_window; }

    // Waits until a window is attached, applies the options in order, then runs onReady.
    QCoro::Task<> waitUntilReadyToShow(WindowOptions options, std::function<QCoro::Task<>()> onReady);

    // Title bar with the system's buttons, except maximise: explicit flags,
    // because clearing one flag of Qt's default set changes nothing.
    virtual void setTitleBarStyleNormal();
    virtual bool isFullScreen() const;
    virtual void setFullScreen(bool on);
    virtual bool isMaximized() const;
    virtual void unmaximize();
    virtual bool isMinimized() const;
    virtual void restore();
    virtual void setSize(QSize size);
    virtual void center();
    virtual void setMinimumSize(QSize size);
    virtual void setMaximumSize(QSize size);
    virtual void setBackgroundColor(QColor color);
    virtual void setSkipTaskbar(bool skip);
    virtual void setTitle(const QString &title);
    virtual void setResizable(bool resizable);
    virtual void setMaximizable(bool maximizable);
    virtual void show();
    virtual void focus();
    virtual void hide();
    // Iconifies the window (no tray to hide it into).
    virtual void minimize();
    // The window goes away for good (the application then ends).
    virtual void destroyWindow();
    virtual void setAlwaysOnTop(bool on);
    bool isAlwaysOnTop() const;
    bool isVisible() const;

    // With prevent-close on, closing the window emits closeRequested instead.
    void setPreventClose(bool on);
    bool preventClose() const { return m_preventClose; }

signals:
    void closeRequested();

protected:
    WindowManager() = default;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWindow &requireWindow() const;
    // Flags the window keeps whatever is toggled.
    Qt::WindowFlags baseFlags() const;

private:
    QPointer<QWindow> m_window;
    std::shared_ptr<SharedResult<>> m_ready = SharedResult<>::create();
    bool m_preventClose = false;
    bool m_maximizable = false;
    bool m_skipTaskbar = false;
    bool m_alwaysOnTop = false;
};

// Keeps the window at its fixed size: full screen off, unmaximised, size,
// minimum and maximum 530 by 810, not resizable, not maximisable. A failing
// step skips the rest and logs "⚠️ Could not apply widget window policy: ".
QCoro::Task<> applyFixedWindowPolicy(WindowManager &windows);

} // namespace tavin
