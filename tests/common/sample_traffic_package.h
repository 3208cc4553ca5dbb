#pragma once

// The 10 + 2 GB package the payment and backend tests buy.

#include "backend/traffic_package.h"

namespace tavin::test {

inline TrafficPackage sampleTrafficPackage()
{
    TrafficPackage package;
    package.packageId = "pkg-10";
    package.purchasedGb = 10;
    package.giftGb = 2;
    package.creditedGb = 12;
    package.creditedBytes = 12884901888;
    package.priceRub = 199;
    return package;
}

} // namespace tavin::test
