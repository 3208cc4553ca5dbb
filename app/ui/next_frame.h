#pragma once

#include <QPointer>
#include <QQuickWindow>

#include <QCoroTask>

namespace tavin {

// Completes after the window's next frame reached the screen; at once (next
// turn) when there is no window on screen.
QCoro::Task<> nextFrameOf(QPointer<QQuickWindow> window);

} // namespace tavin
