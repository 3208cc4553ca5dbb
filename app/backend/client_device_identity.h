#pragma once

#include "backend/secure_value_store.h"

#include <QCoroTask>
#include <QString>

namespace tavin {

// What sign-in, device-limit, token refresh and support-link calls report
// about this device.
struct ClientDeviceIdentity {
    QString clientDeviceId; // 32 lower-case hexadecimal characters
    QString deviceName; // "Linux PC"
    QString platform; // currentClientPlatform()
};

inline constexpr char kClientDeviceName[] = "Linux PC";

// 16 cryptographically random bytes as 32 lower-case hexadecimal digits.
QString generateClientDeviceId();

// Reads account_device_client_id (no migration); a missing or blank one is
// replaced by a new id, which is stored. Storage failures propagate.
QCoro::Task<ClientDeviceIdentity> loadClientDeviceIdentity(std::shared_ptr<SecureValueStore> store);

} // namespace tavin
