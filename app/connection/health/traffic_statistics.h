#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace tavin {

// One published traffic sample. In QML every absent field reads as null.
struct TrafficStatistics {
    Q_GADGET
    Q_PROPERTY(bool running MEMBER running CONSTANT)
    Q_PROPERTY(QVariant interfaceName READ interfaceNameValue CONSTANT)
    Q_PROPERTY(QVariant downloadMbps READ downloadMbpsValue CONSTANT)
    Q_PROPERTY(QVariant uploadMbps READ uploadMbpsValue CONSTANT)
    Q_PROPERTY(QVariant rxBytes READ rxBytesValue CONSTANT)
    Q_PROPERTY(QVariant txBytes READ txBytesValue CONSTANT)

public:
    bool running = false;
    std::optional<QString> interfaceName;
    std::optional<double> downloadMbps;
    std::optional<double> uploadMbps;
    std::optional<quint64> rxBytes;
    std::optional<quint64> txBytes;

    // Not sampling: every field absent.
    static TrafficStatistics idle() { return {}; }
    // Sampling the interface, nothing known (yet).
    static TrafficStatistics runningOn(const QString &name) { return {true, name, {}, {}, {}, {}}; }

    QVariant interfaceNameValue() const;
    QVariant downloadMbpsValue() const;
    QVariant uploadMbpsValue() const;
    QVariant rxBytesValue() const;
    QVariant txBytesValue() const;

    bool operator==(const TrafficStatistics &) const = default;
};

} // namespace tavin

Q_DECLARE_METATYPE(tavin::TrafficStatistics)
