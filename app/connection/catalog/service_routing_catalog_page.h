/*
 * Carries one page of catalogue items together with its page number, page size and the total match
 * count.
 */
#pragma once

#include "connection/catalog/service_routing_catalog_item.h"

#include <QList>

namespace tavin {

struct ServiceRoutingCatalogPage {
    QList<ServiceRoutingCatalogItem> items;
    qint64 page = 1;
    qint64 pageSize = 100;
    qint64 total = 0;

    bool operator==(const ServiceRoutingCatalogPage &) const = default;
};

} // namespace tavin
