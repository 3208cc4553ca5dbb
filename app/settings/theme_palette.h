#pragma once

// The dark colour scheme of every screen, built by hand around the seed
// colour #DC2626 (Qt Quick Controls 6.4 ships Material 2, which has no
// seed-generated schemes). `import Tavin.Settings` gives ThemePalette in QML.
// Colours are named by role; QML writes no colour literal of its own.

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
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(QColor seedDark READ seedDark CONSTANT)
    Q_PROPERTY(QColor seedDarker READ seedDarker CONSTANT)
    Q_PROPERTY(QColor onSeedSoft READ onSeedSoft CONSTANT)
    Q_PROPERTY(QColor homeBackground READ homeBackground CONSTANT)
    Q_PROPERTY(QColor homeCaption READ homeCaption CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor highlight READ highlight CONSTANT)
    Q_PROPERTY(QColor downloadRate READ downloadRate CONSTANT)
    Q_PROPERTY(QColor uploadRate READ uploadRate CONSTANT)
    Q_PROPERTY(QColor lightSurface READ lightSurface CONSTANT)
    Q_PROPERTY(QColor lightIconTile READ lightIconTile CONSTANT)
    Q_PROPERTY(QColor onLightSurface READ onLightSurface CONSTANT)
    Q_PROPERTY(QColor onLightSurfaceVariant READ onLightSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor telegramBrand READ telegramBrand CONSTANT)
    Q_PROPERTY(QColor appleBrand READ appleBrand CONSTANT)
    Q_PROPERTY(QColor signInGradientTop READ signInGradientTop CONSTANT)
    Q_PROPERTY(QColor signInGradientMiddle READ signInGradientMiddle CONSTANT)
    Q_PROPERTY(QColor signInGradientBottom READ signInGradientBottom CONSTANT)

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
    // The keyboard-focus ring of every control.
    static QColor focusRing() { return primary(); }
    // Behind dialogs and sheets.
    static QColor scrim() { return QColor(0x00, 0x00, 0x00); }
    // The seed's darker steps (the hand-off's gradient).
    static QColor seedDark() { return QColor(0xB9, 0x1C, 0x1C); }
    static QColor seedDarker() { return QColor(0x99, 0x1B, 0x1B); }
    // Text on a chosen chip of the seed colour.
    static QColor onSeedSoft() { return QColor(0xFE, 0xCA, 0xCA); }
    // The home page's near-black ground and its muted captions.
    static QColor homeBackground() { return QColor(0x09, 0x09, 0x0B); }
    static QColor homeCaption() { return QColor(0xA1, 0xA1, 0xAA); }
    // Good state (a reachable location's check).
    static QColor success() { return QColor(0x22, 0xC5, 0x5E); }
    // An unstable connection's tint.
    static QColor danger() { return QColor(0xEF, 0x44, 0x44); }
    // The chosen region tile's mark.
    static QColor highlight() { return QColor(0xF5, 0x9E, 0x0B); }
    // The speed meter's download and upload figures.
    static QColor downloadRate() { return QColor(0x3B, 0x82, 0xF6); }
    static QColor uploadRate() { return QColor(0x8B, 0x5C, 0xF6); }
    // Light cards (the routing card in a light theme, the Google button).
    static QColor lightSurface() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor lightIconTile() { return QColor(0xF4, 0xF7, 0xFB); }
    static QColor onLightSurface() { return QColor(0x1B, 0x1F, 0x2A); }
    static QColor onLightSurfaceVariant() { return QColor(0x66, 0x70, 0x85); }
    // The providers' own colours.
    static QColor telegramBrand() { return QColor(0x22, 0x9E, 0xD9); }
    static QColor appleBrand() { return QColor(0x05, 0x05, 0x05); }
    // The sign-in background's gradient, top to bottom.
    static QColor signInGradientTop() { return QColor(0x3A, 0x0D, 0x0D); }
    static QColor signInGradientMiddle() { return QColor(0x1E, 0x0B, 0x0B); }
    static QColor signInGradientBottom() { return QColor(0x12, 0x07, 0x07); }
};

} // namespace tavin
