#pragma once

// Traffic amounts as the screens write them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace tavin {

// Bytes as a GiB number without a unit: "150", "12", "12.5", "2.0", "0.25", "0".
// Nothing above 0 bytes counts as 0.
QString formatGigabytes(std::int64_t bytes);

// The same for QML: UiFormats.formatGigabytes(bytes).
class UiFormats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // QML numbers are doubles; anything not a finite number of bytes counts as 0.
    Q_INVOKABLE QString formatGigabytes(double bytes) const;
};

} // namespace tavin
