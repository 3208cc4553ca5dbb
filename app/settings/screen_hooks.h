#pragma once

// Small hooks shared by several screens.

#include <QString>

#include <QCoroTask>

namespace tavin {

// True only in test programs that called markTestBinding(); false in the application.
bool isTestBinding();
void markTestBinding(bool on = true);

// The error tap feedback. Haptics are off on this platform, so it does nothing.
QCoro::Task<> tapFeedback();

// Run before the sign-in form's actions and at the start of a connect; has no effect.
QCoro::Task<> beforeConnectHook();

// The shared operation that completes at once and does nothing.
QCoro::Task<> noOpAsync();

// The branding image as a URL for QML ("qrc:/assets/branding/icon.png").
QString brandingImageUrl();

} // namespace tavin
