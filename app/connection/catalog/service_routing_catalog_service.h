#pragma once

#include "connection/catalog/service_routing_catalog_page.h"

#include <QCoroTask>
#include <QString>

namespace usermanager {
class SearchServiceRoutingCatalogResponse;
}

namespace tavin {

class BackendApi;

// Searches the backend's catalogue of well-known services a page at a time
// and falls back to the built-in catalogue when the backend cannot answer.
class ServiceRoutingCatalogService {
public:
    static ServiceRoutingCatalogService &instance();

    explicit ServiceRoutingCatalogService(BackendApi &backend);

    // Never fails: any failure gives the built-in page.
    QCoro::Task<ServiceRoutingCatalogPage> search(qint64 page, QString query);
    static ServiceRoutingCatalogPage builtInPage(qint64 page, const QString &query);

    static constexpr qint64 kPageSize = 100;

private:
    static ServiceRoutingCatalogPage pageOf(const usermanager::SearchServiceRoutingCatalogResponse &response,
                                            qint64 requestedPage);

    BackendApi &m_backend;
};

} // namespace tavin
