#pragma once

#include <QString>

#include <optional>

namespace tavin {

// One well-known service of the routing catalogue.
struct ServiceRoutingCatalogItem {
    QString id; // the service's bundle identifier
    QString name;
    QString category;
    std::optional<QString> iconUrl;

    bool operator==(const ServiceRoutingCatalogItem &) const = default;
};

} // namespace tavin
