#pragma once

// Whether a window has come to rest: what a test reads after a resize, a
// route opening or a snack appearing is the layout once every polish,
// Behavior and transition is done, not the layout some fixed time later.

#include "common/announcements.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tavin::test {

// The geometry and opacity of every visible item under `item` (rotation left
// out: a busy ring turns for as long as it shows).
inline std::vector<double> layoutOf(const QQuickItem *item)
{
    std::vector<double> layout;
    const std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *at) {
        if (!at->isVisible())
            return;
        layout.insert(layout.end(), {at->x(), at->y(), at->width(), at->height(), at->opacity()});
        for (const QQuickItem *child : at->childItems())
            walk(child);
    };
    walk(item);
    return layout;
}

// Waits until what `read` answers holds still over two frames the window
// draws, and no announcement waits to settle.
template <typename Read>
bool holdsStill(QQuickWindow *window, Read read, int limitMs = 15000)
{
    // A threaded render loop swaps frames on its own thread, and may still be
    // in the counter after the disconnect: the counter outlives this call.
    const auto frames = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::DirectConnection);
    auto last = read();
    int framesThen = *frames;
    const bool still = QTest::qWaitFor(
        [&] {
            window->update();
            auto now = read();
            if (now != last) {
                last = std::move(now);
                framesThen = *frames;
                return false;
            }
            return *frames - framesThen >= 2 && !announcementPending(window->contentItem());
        },
        limitMs);
    QObject::disconnect(counting);
    return still;
}

// Waits until the window's items hold still (every polish, Behavior and
// transition done).
inline bool layoutSettles(QQuickWindow *window, int limitMs = 15000)
{
    return holdsStill(
        window, [window] { return layoutOf(window->contentItem()); }, limitMs);
}

} // namespace tavin::test
