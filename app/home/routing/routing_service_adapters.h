/*
 * Connects the two routing interfaces to the real settings store and application discovery. The
 * settings adapter borrows its backend by reference while the catalog owns its own by value, so
 * their lifetime rules differ.
 */
#pragma once

#include "home/routing/routing_services.h"

#include "connection/apps/installed_app_discovery.h"

#include <memory>

namespace tavin {

// Declared only, which is enough for a reference member; the calls need the full type and sit in
// the .cpp.
class SettingsStore;

// The routing keys of the settings store.
class StoreRoutingSettings : public HomeRoutingSettings {
public:
    // The store is not owned and must outlive this adapter.
    explicit StoreRoutingSettings(SettingsStore &store) : m_store(store) {}
    QCoro::Task<QStringList> readBypassCountries() override;
    QCoro::Task<QStringList> readBypassDomains() override;
    QCoro::Task<QStringList> readBypassIpRules() override;
    QCoro::Task<QStringList> readBypassServiceIds() override;
    QCoro::Task<QStringList> readExcludedApps() override;
    QCoro::Task<QString> readAppBypassMode() override;
    QCoro::Task<> saveBypassCountries(QStringList codes) override;
    QCoro::Task<> saveBypassDomains(QStringList domains) override;
    QCoro::Task<> saveBypassIpRules(QStringList rules) override;
    QCoro::Task<> saveBypassServiceIds(QStringList ids) override;
    QCoro::Task<> saveExcludedApps(QStringList ids) override;
    QCoro::Task<> saveAppBypassMode(QString mode) override;

private:
    SettingsStore &m_store;
};

// The discovery's Linux branch.
class DiscoveryAppCatalog : public HomeAppCatalog {
public:
    // Without an argument the catalog builds a default discovery; one passed in is moved into the
    // member.
    explicit DiscoveryAppCatalog(InstalledAppDiscovery discovery = InstalledAppDiscovery())
        : m_discovery(std::move(discovery))
    {
    }
    QCoro::Task<QList<InstalledApp>> listInstalledApps() override;
    QCoro::Task<InstalledAppPage> loadPage(int page, QString query) override;
    QCoro::Task<std::optional<QByteArray>> loadIcon(InstalledApp app) override;

private:
    InstalledAppDiscovery m_discovery;
};

} // namespace tavin
