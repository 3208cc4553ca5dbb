#pragma once

// The dark colour scheme of every screen, built by hand around the seed
// colour #DC2626 (Qt Quick Controls 6.4 ships Material 2, which has no
// seed-generated schemes). `import Tavin.Settings` gives ThemePalette in QML.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class ThemePalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor warningContainer READ warningContainer CONSTANT)

public:
    using QObject::QObject;
    static QColor seed() { return QColor(0xDC, 0x26, 0x26); }
    static QColor primary() { return QColor(0xFF, 0xB4, 0xA8); }
    static QColor onPrimary() { return QColor(0x69, 0x00, 0x03); }
    static QColor primaryContainer() { return QColor(0x93, 0x00, 0x08); }
    static QColor onPrimaryContainer() { return QColor(0xFF, 0xDA, 0xD4); }
    static QColor background() { return QColor(0x20, 0x1A, 0x19); }
    static QColor surface() { return QColor(0x20, 0x1A, 0x19); }
    static QColor surfaceVariant() { return QColor(0x53, 0x43, 0x41); }
    static QColor onSurface() { return QColor(0xED, 0xE0, 0xDE); }
    static QColor onSurfaceVariant() { return QColor(0xD8, 0xC2, 0xBE); }
    static QColor outline() { return QColor(0xA0, 0x8C, 0x89); }
    static QColor error() { return QColor(0xFF, 0xB4, 0xAB); }
    // Raised surfaces: cards, sheets, dialogs.
    static QColor surfaceContainer() { return QColor(0x2B, 0x23, 0x22); }
    static QColor surfaceContainerHigh() { return QColor(0x36, 0x2D, 0x2C); }
    static QColor errorContainer() { return QColor(0x93, 0x00, 0x0A); }
    static QColor onErrorContainer() { return QColor(0xFF, 0xDA, 0xD6); }
    // Snack bars.
    static QColor inverseSurface() { return QColor(0xED, 0xE0, 0xDE); }
    static QColor inverseOnSurface() { return QColor(0x39, 0x2E, 0x2D); }
    // Warning banners (dark orange).
    static QColor warningContainer() { return QColor(0x6B, 0x3A, 0x00); }
};

} // namespace tavin
