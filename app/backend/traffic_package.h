#pragma once

#include <QString>

#include <cstdint>

namespace tavin {

// One mobile-traffic package as the application keeps it (built from the
// backend's TrafficPackageAction).
struct TrafficPackage {
    QString packageId;
    std::int64_t purchasedGb = 0;
    std::int64_t giftGb = 0;
    std::int64_t creditedGb = 0;
    std::int64_t creditedBytes = 0;
    std::int64_t priceRub = 0;
    QString displayName;
    QString displayNameEn;
    bool purchaseEnabled = false;
};

} // namespace tavin
