/*
 * Forwards the routing screens' reads and writes to the settings store, and their application
 * queries to the installed-app discovery. No method here is a coroutine: each returns the task it
 * gets from the call, so results and failures reach the awaiting caller unchanged, and nothing is
 * cached or converted on the way.
 */
#include "home/routing/routing_service_adapters.h"

#include "settings/settings_store.h"

namespace tavin {

QCoro::Task<QStringList> StoreRoutingSettings::readBypassCountries() { return m_store.readBypassCountries(); }
QCoro::Task<QStringList> StoreRoutingSettings::readBypassDomains() { return m_store.readBypassDomains(); }
QCoro::Task<QStringList> StoreRoutingSettings::readBypassIpRules() { return m_store.readBypassIpRules(); }
QCoro::Task<QStringList> StoreRoutingSettings::readBypassServiceIds() { return m_store.readBypassServiceIds(); }
QCoro::Task<QStringList> StoreRoutingSettings::readExcludedApps() { return m_store.readExcludedApps(); }
QCoro::Task<QString> StoreRoutingSettings::readAppBypassMode() { return m_store.readAppBypassMode(); }
// The list comes by value and is moved into the store's call, so forwarding adds no second copy;
// the other writers do the same.
QCoro::Task<> StoreRoutingSettings::saveBypassCountries(QStringList codes)
{
    return m_store.saveBypassCountries(std::move(codes));
}
QCoro::Task<> StoreRoutingSettings::saveBypassDomains(QStringList domains)
{
    return m_store.saveBypassDomains(std::move(domains));
}
QCoro::Task<> StoreRoutingSettings::saveBypassIpRules(QStringList rules)
{
    return m_store.saveBypassIpRules(std::move(rules));
}
QCoro::Task<> StoreRoutingSettings::saveBypassServiceIds(QStringList ids)
{
    return m_store.saveBypassServiceIds(std::move(ids));
}
QCoro::Task<> StoreRoutingSettings::saveExcludedApps(QStringList ids)
{
    return m_store.saveExcludedApps(std::move(ids));
}
QCoro::Task<> StoreRoutingSettings::saveAppBypassMode(QString mode)
{
    return m_store.saveAppBypassMode(std::move(mode));
}

// The platform is fixed here rather than chosen by the caller; loadPage passes the same value, so
// the whole list and the pages cover one platform.
QCoro::Task<QList<InstalledApp>> DiscoveryAppCatalog::listInstalledApps()
{
    return m_discovery.listInstalledApps(AppBypassPlatform::linux);
}
QCoro::Task<InstalledAppPage> DiscoveryAppCatalog::loadPage(int page, QString query)
{
    return m_discovery.loadPage(AppBypassPlatform::linux, page, std::move(query));
}
QCoro::Task<std::optional<QByteArray>> DiscoveryAppCatalog::loadIcon(InstalledApp app)
{
    return m_discovery.loadIcon(std::move(app));
}

} // namespace tavin
