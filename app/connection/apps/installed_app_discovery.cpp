/*
 * Serves the scanned applications as one whole list or as filtered pages. Both ways run a fresh
 * scan and pass it through mergedAndSorted(), so they agree on order and duplicates. Records keep
 * only an icon path until withIcon() reads the bytes, which is left to the last step because it
 * costs a file read per application.
 */
#include "connection/apps/installed_app_discovery.h"

#include "connection/apps/linux_app_scanner.h"

#include <QSet>

#include <algorithm>

namespace tavin {

namespace {

using ScannedApp = LinuxAppScanner::ScannedApp;

// The first application of each lower-cased id, user applications first,
// then by lower-cased name (code unit order), stable.
QList<ScannedApp> mergedAndSorted(QList<ScannedApp> raw)
{
    QSet<QString> seen;
    QList<ScannedApp> apps;
    for (ScannedApp &scanned : raw) {
        // Ids differing only in case are one application, and the first keeps its spelling. Scan
        // order decides: system directories are scanned before the user's, so the system entry
        // stays.
        const QString key = scanned.app.id.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        apps.append(std::move(scanned));
    }
    // Pairs of lower-cased name and index are sorted instead of the records, so each name is
    // lowered once. The comparison reads the flags from apps, whose records may therefore be moved
    // out only after the sort.
    QList<std::pair<QString, qsizetype>> order;
    order.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i)
        order.append({apps[i].app.name.toLower(), i});
    std::stable_sort(order.begin(), order.end(), [&apps](const auto &a, const auto &b) {
        const bool systemA = apps[a.second].app.systemApp;
        const bool systemB = apps[b.second].app.systemApp;
        if (systemA != systemB)
            return !systemA;
        // Plain code unit comparison, independent of the locale: a name starting with "é" comes
        // after one starting with "z".
        return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
    });
    QList<ScannedApp> sorted;
    sorted.reserve(apps.size());
    for (const auto &entry : order)
        sorted.append(std::move(apps[entry.second]));
    return sorted;
}

// The icon is read before the application is moved out, since readIcon() needs the complete
// scanned record.
InstalledApp withIcon(ScannedApp scanned)
{
    scanned.app.icon = LinuxAppScanner::readIcon(scanned);
    return std::move(scanned.app);
}

} // namespace

InstalledAppDiscovery::InstalledAppDiscovery(AppDiscoveryRoots roots) : m_roots(std::move(roots)) {}

QCoro::Task<QList<InstalledApp>> InstalledAppDiscovery::listInstalledApps(AppBypassPlatform platform) const
{
    QList<InstalledApp> apps;
    if (platform != AppBypassPlatform::linux)
        co_return apps;
    for (ScannedApp &scanned : mergedAndSorted(LinuxAppScanner(m_roots).scan()))
        apps.append(withIcon(std::move(scanned)));
    co_return apps;
}

QCoro::Task<InstalledAppPage> InstalledAppDiscovery::loadPage(AppBypassPlatform platform, int page, QString query) const
{
    InstalledAppPage result;
    result.page = std::max(1, page);
    result.pageSize = kPageSize;
    if (platform != AppBypassPlatform::linux)
        co_return result;

    // Merging and filtering come before the cut, so total and page limits count the same list.
    QList<ScannedApp> apps = mergedAndSorted(LinuxAppScanner(m_roots).scan());
    const QString q = query.trimmed().toLower();
    if (!q.isEmpty()) {
        QList<ScannedApp> matching;
        for (ScannedApp &scanned : apps) {
            // A reference into scanned, valid for the tests below; the record is moved only once
            // they are done.
            const InstalledApp &app = scanned.app;
            if (app.name.toLower().contains(q) || app.id.toLower().contains(q)
                || (app.detail && app.detail->toLower().contains(q)))
                matching.append(std::move(scanned));
        }
        apps = std::move(matching);
    }
    result.total = static_cast<int>(apps.size());
    // Computed in 64 bits because a huge page number times 100 would overflow int. Page 3 starts
    // at index 200 and ends at 299; a page past the end has no items but still the right total.
    const qint64 first = (static_cast<qint64>(result.page) - 1) * kPageSize;
    for (qint64 i = first; i < apps.size() && i < first + kPageSize; ++i)
        result.items.append(withIcon(std::move(apps[i])));
    co_return result;
}

// No disk access: a record that came without an icon gives none here too.
QCoro::Task<std::optional<QByteArray>> InstalledAppDiscovery::loadIcon(InstalledApp app) const { co_return app.icon; }

} // namespace tavin
