#pragma once

#include "core/async.h"
#include "core/single_flight.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tavin {

// Registration of this device for pushes. This platform has none: a
// registration completes at once (while one runs, callers share it) and
// unregistering does nothing. `deepLinks` carries incoming link texts;
// nothing emits it here.
class DeviceRegistrationService : public QObject {
    Q_OBJECT
public:
    using TimeZoneProvider = std::function<QString()>;

    static DeviceRegistrationService &instance();
    explicit DeviceRegistrationService(TimeZoneProvider timeZone = {});

    QCoro::Task<> registerDevice();
    QCoro::Task<> unregisterDevice();
    bool isRegistrationInFlight() const { return m_registration.running(); }

signals:
    void deepLinks(const QString &link);

private:
    QCoro::Task<> runRegistration();

    TimeZoneProvider m_timeZone;
    SingleFlight<> m_registration;
};

} // namespace tavin
