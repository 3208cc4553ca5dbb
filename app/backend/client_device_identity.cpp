// The device identity of this installation, and the BackendApi members that
// put it on sign-in requests.

#include "backend/client_device_identity.h"

#include "backend/backend_api.h"

#include "backend/client_identity.h"
#include "core/single_flight.h"
#include "settings/secure_values.h"

namespace tavin {

namespace {

QCoro::Task<QString> readOrCreateDeviceId(std::shared_ptr<SecureValueStore> store)
{
    const QString key = QString::fromLatin1(secure_keys::accountDeviceClientId);
    const QString stored = (co_await store->read(key, false)).value_or(QString());
    if (!stored.trimmed().isEmpty())
        co_return stored;
    const QString id = generateClientDeviceId();
    co_await store->write(key, id);
    co_return id;
}

// Calls that start together on a fresh install share one creation, so they
// all report the same device.
SingleFlight<QString> &deviceIdCreation()
{
    static SingleFlight<QString> flight;
    return flight;
}

} // namespace

// Same form as the install rollout hash: 16 secure random bytes in hex.
QString generateClientDeviceId() { return newInstallRolloutHash(); }

QCoro::Task<ClientDeviceIdentity> loadClientDeviceIdentity(std::shared_ptr<SecureValueStore> store)
{
    const SingleFlight<QString>::Factory create = [store]() { return readOrCreateDeviceId(store); };
    const QString id = co_await deviceIdCreation().run(create);
    co_return ClientDeviceIdentity{id, QString::fromLatin1(kClientDeviceName), currentClientPlatform()};
}

QCoro::Task<ClientDeviceIdentity> BackendApi::loadDeviceIdentity() { return loadClientDeviceIdentity(m_store); }

QCoro::Task<usermanager::AuthenticateRequest> BackendApi::withClientDevice(usermanager::AuthenticateRequest request)
{
    const ClientDeviceIdentity device = co_await loadDeviceIdentity();
    request.set_client_device_id(device.clientDeviceId.toStdString());
    request.set_client_device_name(kClientDeviceName);
    request.set_client_platform(device.platform.toStdString());
    co_return request;
}

} // namespace tavin
