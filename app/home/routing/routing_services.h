#pragma once

// What the routing screens read and write: the stored routing lists (every
// writer throws when the file cannot be written) and the installed
// applications. Adapters over the process's services in
// routing_service_adapters.h.

#include "connection/apps/installed_app.h"
#include "connection/apps/installed_app_page.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tavin {

class HomeRoutingSettings {
public:
    virtual ~HomeRoutingSettings() = default;
    virtual QCoro::Task<QStringList> readBypassCountries() = 0;
    virtual QCoro::Task<QStringList> readBypassDomains() = 0;
    virtual QCoro::Task<QStringList> readBypassIpRules() = 0;
    virtual QCoro::Task<QStringList> readBypassServiceIds() = 0;
    virtual QCoro::Task<QStringList> readExcludedApps() = 0;
    virtual QCoro::Task<QString> readAppBypassMode() = 0;
    virtual QCoro::Task<> saveBypassCountries(QStringList codes) = 0;
    virtual QCoro::Task<> saveBypassDomains(QStringList domains) = 0;
    virtual QCoro::Task<> saveBypassIpRules(QStringList rules) = 0;
    virtual QCoro::Task<> saveBypassServiceIds(QStringList ids) = 0;
    virtual QCoro::Task<> saveExcludedApps(QStringList ids) = 0;
    virtual QCoro::Task<> saveAppBypassMode(QString mode) = 0;
};

// The Linux applications: the whole list, one filtered page of 100, an icon.
class HomeAppCatalog {
public:
    virtual ~HomeAppCatalog() = default;
    virtual QCoro::Task<QList<InstalledApp>> listInstalledApps() = 0;
    virtual QCoro::Task<InstalledAppPage> loadPage(int page, QString query) = 0;
    virtual QCoro::Task<std::optional<QByteArray>> loadIcon(InstalledApp app) = 0;
};

} // namespace tavin
