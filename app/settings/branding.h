#pragma once

// Where the branding assets are.

#include <QString>

namespace tavin {

// The branding image as a URL for QML ("qrc:/assets/branding/icon.png").
inline QString brandingImageUrl() { return QStringLiteral("qrc:/assets/branding/icon.png"); }

} // namespace tavin
