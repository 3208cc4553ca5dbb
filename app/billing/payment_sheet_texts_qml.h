#pragma once

// The payment sheet's QML palette: `import Tavin.Billing` gives the
// singleton PaymentPalette (the methods' accent colours).

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class PaymentPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor balance READ balance CONSTANT)
    Q_PROPERTY(QColor crypto READ crypto CONSTANT)
    Q_PROPERTY(QColor stars READ stars CONSTANT)

public:
    using QObject::QObject;

    static QColor card() { return QColor(0x25, 0x63, 0xEB); }
    static QColor balance() { return QColor(0x16, 0xA3, 0x4A); }
    static QColor crypto() { return QColor(0xD9, 0x77, 0x06); }
    static QColor stars() { return QColor(0x7C, 0x3A, 0xED); }
    // By the accent name of a method tile ("card", "balance", "crypto", "stars").
    Q_INVOKABLE static QColor accent(const QString &name);
};

} // namespace tavin
