#pragma once

// The colours the billing screens take from the product's design beyond
// ThemePalette's roles (plan gradients, the inactive status, the renew button,
// the payment methods' accents, the payment error notice): `import Tavin.Billing` gives the singleton
// BillingPalette.

#include "settings/theme_palette.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class BillingPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The blue and the violet plan gradients (start, end), the buy badge's middle.
    Q_PROPERTY(QColor blueStart READ blueStart CONSTANT)
    Q_PROPERTY(QColor blueEnd READ blueEnd CONSTANT)
    Q_PROPERTY(QColor violetStart READ violetStart CONSTANT)
    Q_PROPERTY(QColor violetEnd READ violetEnd CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    // Subscription status inactive (active is ThemePalette.success); the renew button.
    Q_PROPERTY(QColor statusInactive READ statusInactive CONSTANT)
    Q_PROPERTY(QColor renew READ renew CONSTANT)
    // Amber of warnings: a seat in its grace period, the balance note, low traffic.
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    // The payment methods' accents.
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor balance READ balance CONSTANT)
    Q_PROPERTY(QColor crypto READ crypto CONSTANT)
    Q_PROPERTY(QColor stars READ stars CONSTANT)
    // The account screen's payment error notice.
    Q_PROPERTY(QColor noticeText READ noticeText CONSTANT)
    Q_PROPERTY(QColor noticeFill READ noticeFill CONSTANT)
    // The promo code's button and success text, its error text.
    Q_PROPERTY(QColor promo READ promo CONSTANT)
    Q_PROPERTY(QColor promoError READ promoError CONSTANT)

public:
    using QObject::QObject;

    static QColor blueStart() { return QColor(0x25, 0x63, 0xEB); }
    static QColor blueEnd() { return QColor(0x3B, 0x82, 0xF6); }
    static QColor violetStart() { return QColor(0x7C, 0x3A, 0xED); }
    static QColor violetEnd() { return QColor(0xA8, 0x55, 0xF7); }
    static QColor indigo() { return QColor(0x4F, 0x46, 0xE5); }
    static QColor statusInactive() { return QColor(0xF9, 0x73, 0x16); }
    static QColor renew() { return QColor(0x16, 0xA3, 0x4A); }
    static QColor amber() { return QColor(0xF5, 0x9E, 0x0B); }
    static QColor card() { return blueStart(); }
    static QColor balance() { return renew(); }
    static QColor crypto() { return QColor(0xD9, 0x77, 0x06); }
    static QColor stars() { return violetStart(); }
    static QColor noticeText() { return QColor(0xFC, 0xA5, 0xA5); }
    static QColor noticeFill() { return QColor(0x3F, 0x1D, 0x1D); }
    static QColor promo() { return renew(); }
    static QColor promoError() { return ThemePalette::seed(); }
    // The traffic section's accent by the quota's state ("exhausted", "low", "normal").
    Q_INVOKABLE static QColor trafficAccent(const QString &state)
    {
        if (state == QLatin1String("exhausted"))
            return ThemePalette::danger();
        if (state == QLatin1String("low"))
            return amber();
        return blueStart();
    }
    // By the accent name of a method tile ("card", "balance", "crypto", "stars").
    Q_INVOKABLE static QColor accent(const QString &name)
    {
        if (name == QLatin1String("balance"))
            return balance();
        if (name == QLatin1String("crypto"))
            return crypto();
        if (name == QLatin1String("stars"))
            return stars();
        return card();
    }
};

} // namespace tavin
