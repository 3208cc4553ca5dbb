#pragma once

#include "connection/catalog/service_routing_catalog_item.h"

#include <QList>

#include <span>

namespace tavin {

// A row of the built-in service catalogue, used when the backend's cannot be
// reached. An empty icon address means no icon.
struct BuiltInCatalogEntry {
    const char *bundleId;
    const char *name;
    const char *category;
    const char *iconUrl;

    // The 44 rows, in catalogue order.
    static std::span<const BuiltInCatalogEntry> all();
    // The rows as catalogue items, made once.
    static const QList<ServiceRoutingCatalogItem> &items();
};

} // namespace tavin
