#pragma once

// The colours the plans sheet and the subscription section take from the
// product's design (plan gradients, the status colours, the bonus accents):
// `import Tavin.Billing` gives the singleton SubscriptionPalette.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class SubscriptionPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The blue and the violet plan gradients (start, end), the header's.
    Q_PROPERTY(QColor blueStart READ blueStart CONSTANT)
    Q_PROPERTY(QColor blueEnd READ blueEnd CONSTANT)
    Q_PROPERTY(QColor violetStart READ violetStart CONSTANT)
    Q_PROPERTY(QColor violetEnd READ violetEnd CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    // Subscription status: active, inactive; the renew button.
    Q_PROPERTY(QColor statusActive READ statusActive CONSTANT)
    Q_PROPERTY(QColor statusInactive READ statusInactive CONSTANT)
    Q_PROPERTY(QColor renew READ renew CONSTANT)
    Q_PROPERTY(QColor headerRed READ headerRed CONSTANT)
    Q_PROPERTY(QColor headerRedDark READ headerRedDark CONSTANT)

public:
    explicit SubscriptionPalette(QObject *parent = nullptr) : QObject(parent) {}

    QColor blueStart() const { return QColor(0x25, 0x63, 0xEB); }
    QColor blueEnd() const { return QColor(0x3B, 0x82, 0xF6); }
    QColor violetStart() const { return QColor(0x7C, 0x3A, 0xED); }
    QColor violetEnd() const { return QColor(0xA8, 0x55, 0xF7); }
    QColor indigo() const { return QColor(0x4F, 0x46, 0xE5); }
    QColor statusActive() const { return QColor(0x22, 0xC5, 0x5E); }
    QColor statusInactive() const { return QColor(0xF9, 0x73, 0x16); }
    QColor renew() const { return QColor(0x16, 0xA3, 0x4A); }
    QColor headerRed() const { return QColor(0xDC, 0x26, 0x26); }
    QColor headerRedDark() const { return QColor(0x99, 0x1B, 0x1B); }
};

} // namespace tavin
