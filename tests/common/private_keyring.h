#pragma once

// The real keyring (the harness's gnome-keyring) under a service name of this
// process only, so suites running in parallel against one keyring never see
// each other's values.

#include "settings/secure_storage.h"
#include "common/run_sync.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace tavin::test {

inline QString testKeychainService()
{
    return QStringLiteral("tavin-vpn-test-%1").arg(QCoreApplication::applicationPid());
}

// The process's one private keyring, (re)installed as its secure storage.
inline std::shared_ptr<KeychainSecureStorage> privateKeyring()
{
    static const auto keyring = std::make_shared<KeychainSecureStorage>(testKeychainService());
    setSecureStorage(keyring);
    return keyring;
}

// Removes every entry a session or a client identity stores.
inline void clearSessionEntries(KeychainSecureStorage &keyring)
{
    for (const char *key : {"grpc_access_token", "grpc_refresh_token", "grpc_user_id", "account_device_client_id",
                            "client_version_rollout_hash"})
        runSync(keyring.remove(QString::fromLatin1(key)));
}

} // namespace tavin::test
