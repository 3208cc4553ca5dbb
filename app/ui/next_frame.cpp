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
    QObject::connect(window.data(), &QQuickWindow::frameSwapped, window.data(), [swapped] { swapped->complete(); },
                     Qt::SingleShotConnection);
    QObject::connect(window.data(), &QObject::destroyed, window.data(), [swapped] { swapped->complete(); });
    window->update();
    co_await swapped->wait();
}

} // namespace tavin
