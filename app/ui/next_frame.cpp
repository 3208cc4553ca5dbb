#include "ui/next_frame.h"

#include "core/async.h"

namespace tavin {

QCoro::Task<> nextFrameOf(QPointer<QQuickWindow> window)
{
    if (!window || !window->isExposed()) {
        co_await delay(std::chrono::milliseconds(0));
        co_return;
    }
    auto swapped = SharedResult<>::create();
    // The render thread emits frameSwapped; the window's context queues it here.
    const QMetaObject::Connection frame = QObject::connect(
        window.data(), &QQuickWindow::frameSwapped, window.data(), [swapped] { swapped->complete(); },
        Qt::SingleShotConnection);
    const QMetaObject::Connection gone = QObject::connect(
        window.data(), &QObject::destroyed, window.data(), [swapped] { swapped->complete(); },
        Qt::SingleShotConnection);
    window->update();
    co_await swapped->wait();
    // Whichever did not fire stays connected to a window that may live on: drop both.
    QObject::disconnect(frame);
    QObject::disconnect(gone);
}

} // namespace tavin
