/*
 * Answers catalogue searches a page at a time from the backend, with a built-in list behind it.
 * search asks the backend and pageOf turns the reply into items through itemOf. When the call
 * throws, is refused or has nothing for a blank query, builtInPage filters and slices the local
 * list instead. Page numbers start at 1 on both paths. The only state is the backend reference,
 * which must outlive the service.
 */
#include "connection/catalog/service_routing_catalog_service.h"

#include "connection/catalog/built_in_catalog_entry.h"

#include "backend/backend_api.h"
#include "core/logger.h"

#include <limits>
#include <optional>

namespace tavin {

namespace {

QString text(const std::string &value) { return QString::fromStdString(value).trimmed(); }

// Drops inactive entries and those whose identifier is blank after trimming. A blank display name
// falls back to the identifier, and a blank icon address leaves iconUrl unset.
std::optional<ServiceRoutingCatalogItem> itemOf(const usermanager::ServiceRoutingCatalogEntry &entry)
{
    const QString id = text(entry.bundle_id());
    if (!entry.active() || id.isEmpty())
        return std::nullopt;
    const QString displayName = text(entry.display_name());
    ServiceRoutingCatalogItem item{id, displayName.isEmpty() ? id : displayName, text(entry.category()), std::nullopt};
    if (entry.has_icon() && !text(entry.icon().url()).isEmpty())
        item.iconUrl = text(entry.icon().url());
    return item;
}

} // namespace

ServiceRoutingCatalogService &ServiceRoutingCatalogService::instance()
{
    static ServiceRoutingCatalogService service(BackendApi::instance());
    return service;
}

ServiceRoutingCatalogService::ServiceRoutingCatalogService(BackendApi &backend) : m_backend(backend) {}

QCoro::Task<ServiceRoutingCatalogPage> ServiceRoutingCatalogService::search(qint64 page, QString query)
{
    // The backend takes a 32-bit page number, so the range is cut before the cast: 0 becomes 1,
    // and a huge value cannot wrap round to a low page.
    page = std::clamp<qint64>(page, 1, std::numeric_limits<quint32>::max());
    std::optional<ServiceRoutingCatalogPage> result;
    try {
        const auto response = co_await m_backend.searchServiceRoutingCatalog(static_cast<quint32>(page), query);
        // A refusal is a failure too: it would otherwise read as "no results".
        if (!response.success())
            throw AppException(QStringLiteral("catalogue search refused: ") + text(response.error_code()));
        ServiceRoutingCatalogPage answer = pageOf(response, page);
        // An empty answer without a total gives way to the built-in list only for a blank query;
        // for a real query it stands as a true "no results".
        if (!(answer.items.isEmpty() && query.trimmed().isEmpty() && answer.total <= 0))
            result = std::move(answer);
    } catch (...) {
        logError(QStringLiteral("⚠️ Service routing catalog search failed, using the built-in list: "),
                 std::current_exception());
    }
    co_return result ? std::move(*result) : builtInPage(page, query);
}

ServiceRoutingCatalogPage
ServiceRoutingCatalogService::pageOf(const usermanager::SearchServiceRoutingCatalogResponse &response,
                                     qint64 requestedPage)
{
    ServiceRoutingCatalogPage page;
    for (const auto &entry : response.entries()) {
        if (auto item = itemOf(entry))
            page.items.append(std::move(*item));
    }
    page.page = response.page() != 0 ? response.page() : requestedPage;
    page.pageSize = response.page_size() != 0 ? response.page_size() : kPageSize;
    // The total arrives unsigned, and the cap keeps it from turning negative in qint64. Entries
    // dropped above still count in it.
    page.total = static_cast<qint64>(std::min<quint64>(response.total(), std::numeric_limits<qint64>::max()));
    return page;
}

ServiceRoutingCatalogPage ServiceRoutingCatalogService::builtInPage(qint64 page, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<ServiceRoutingCatalogItem> matching;
    for (const auto &item : BuiltInCatalogEntry::items()) {
        if (q.isEmpty() || item.name.toLower().contains(q) || item.id.toLower().contains(q)
            || item.category.toLower().contains(q))
            matching.append(item);
    }
    ServiceRoutingCatalogPage result;
    result.page = page;
    result.pageSize = kPageSize;
    result.total = matching.size();
    // 64-bit throughout: a huge page number must not wrap into the list.
    const qint64 first =
        page >= 1 && page <= std::numeric_limits<qint64>::max() / kPageSize ? page * kPageSize - kPageSize : -1;
    // With 250 matches, page 3 starts at 200 and gets the last 50 items; page 4 starts at 300 and
    // stays empty, though total still says 250.
    if (first >= 0 && first < matching.size())
        result.items = matching.mid(first, kPageSize);
    return result;
}

} // namespace tavin
