#pragma once

// The signed-in page around the home screen. On start it refreshes the
// billing data once, on the next turn of the event loop, ignoring failures;
// it hands the home page the session's traffic quota and the sampler's rates.

#include "home/home_billing_hooks.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavin {

class SessionController;
class TrafficStatisticsService;

class MainPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {hasData, balanceBytes, quotaLimitExceeded}; hasData false without a session.
    Q_PROPERTY(QVariantMap trafficQuota READ trafficQuota NOTIFY trafficQuotaChanged)
    // {downloadMbps, uploadMbps}, each null while unknown.
    Q_PROPERTY(QVariantMap trafficStats READ trafficStats NOTIFY trafficStatsChanged)

public:
    // From QML: the billing hooks of ScreenServices<HomeServices>, over the
    // process's session and traffic sampler.
    explicit MainPageState(QObject *parent = nullptr);
    MainPageState(HomeBillingHooks hooks, QObject *parent, const SessionController *session = nullptr,
                  const TrafficStatisticsService *traffic = nullptr);

    QVariantMap trafficQuota() const;
    QVariantMap trafficStats() const;

signals:
    void trafficQuotaChanged();
    void trafficStatsChanged();

private:
    HomeBillingHooks m_hooks;
    const SessionController *m_session = nullptr;
    const TrafficStatisticsService *m_traffic = nullptr;
};

} // namespace tavin
