#include "connection/health/traffic_statistics.h"

namespace tavin {

namespace {
template <typename T>
QVariant valueOrNull(const std::optional<T> &value)
{
    // A null pointer variant reads as null in QML; an invalid one would be undefined.
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}
} // namespace

QVariant TrafficStatistics::interfaceNameValue() const { return valueOrNull(interfaceName); }
QVariant TrafficStatistics::downloadMbpsValue() const { return valueOrNull(downloadMbps); }
QVariant TrafficStatistics::uploadMbpsValue() const { return valueOrNull(uploadMbps); }
QVariant TrafficStatistics::rxBytesValue() const { return valueOrNull(rxBytes); }
QVariant TrafficStatistics::txBytesValue() const { return valueOrNull(txBytes); }

} // namespace tavin
