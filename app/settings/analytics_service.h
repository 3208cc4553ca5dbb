#pragma once

// The analytics facade. This build sends nothing: every call completes
// without effect and nothing depends on its result.

#include "core/single_flight.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tavin {

class AnalyticsService {
public:
    static AnalyticsService &instance();

    // Single-flight: callers during one initialisation share it; a call after
    // it completed starts a new one.
    QCoro::Task<> initialize();
    bool initializing() const { return m_initialization.running(); }

    QCoro::Task<> logEvent(QString name, std::optional<QVariantMap> parameters = std::nullopt);
    QCoro::Task<> logLogout();
    QCoro::Task<> clearUser();
    QCoro::Task<> logSignIn(QString method);
    QCoro::Task<> setUserId(std::optional<QString> userId);

private:
    AnalyticsService() = default;

    SingleFlight<> m_initialization;
};

} // namespace tavin
