#pragma once

// Small asynchronous hooks shared by several screens.

#include <QCoroTask>

namespace tavin {

// The error tap feedback. Haptics are off on this platform, so it does nothing.
QCoro::Task<> tapFeedback();

// Run before the sign-in form's actions and at the start of a connect; has no effect.
QCoro::Task<> beforeConnectHook();

// The shared operation that completes at once and does nothing.
QCoro::Task<> noOpAsync();

} // namespace tavin
