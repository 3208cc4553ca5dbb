/*
 * Creates the shared service and routes registerDevice through a SingleFlight to runRegistration,
 * whose body finishes at once.
 */
#include "accounts/session/device_registration_service.h"

#include <QTimeZone>

namespace tavin {

DeviceRegistrationService &DeviceRegistrationService::instance()
{
    // Built on first use, exactly once even if several threads arrive together.
    static DeviceRegistrationService service([] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); });
    return service;
}

DeviceRegistrationService::DeviceRegistrationService(TimeZoneProvider timeZone) : m_timeZone(std::move(timeZone)) {}

QCoro::Task<> DeviceRegistrationService::registerDevice()
{
    // The lambda captures this, so the service has to stay alive until the awaited run ends.
    const SingleFlight<>::Factory registration = [this]() { return runRegistration(); };
    co_await m_registration.run(registration);
}

QCoro::Task<> DeviceRegistrationService::unregisterDevice() { co_return; }

QCoro::Task<> DeviceRegistrationService::runRegistration() { co_return; }

} // namespace tavin
