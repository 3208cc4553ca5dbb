#pragma once

#include "backend/secure_value_store.h"
#include "core/single_flight.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

namespace tavin {

// What every backend call reports about this client.
struct ClientIdentity {
    QString appName;
    QString platform;
    QString distributionChannel;
    QString version;
    int buildNumber = 0;
    int protocolVersion = 0;
    int xrayConfigSchemaVersion = 0;
    QString installRolloutHash;
    QStringList capabilities;
};

namespace client_identity {
inline constexpr char appName[] = "tavin-vpn";
inline constexpr char version[] = "1.0.0";
inline constexpr int buildNumber = 5;
inline constexpr int protocolVersion = 1;
inline constexpr int xrayConfigSchemaVersion = 1;
} // namespace client_identity

// The 18 feature labels this client supports, in their fixed order.
const QStringList &clientCapabilityLabels();

// "linux".
QString currentClientPlatform();

// Two lower-case hexadecimal digits, zero-padded.
QString byteToHex(int value);

// 32 lower-case hexadecimal characters from 16 cryptographically random bytes.
QString newInstallRolloutHash();

// The channel for a build-time setting: blank -> "direct"; a known channel
// (any case, surrounding blanks ignored) -> itself in lower case; anything
// else -> "internal".
QString distributionChannelFor(const QString &setting);
// The channel of this build.
QString distributionChannel();

// Builds a fresh ClientIdentity for every use; only the rollout hash is read
// from secure storage. The hash is created once per installation: when several
// first uses find none at the same time, they share one creation.
class ClientIdentityProvider {
public:
    explicit ClientIdentityProvider(std::shared_ptr<SecureValueStore> store = defaultSecureValueStore());

    QCoro::Task<ClientIdentity> load();

private:
    QCoro::Task<QString> rolloutHash();
    QCoro::Task<QString> createRolloutHash();

    std::shared_ptr<SecureValueStore> m_store;
    SingleFlight<QString> m_rolloutHashCreation;
};

} // namespace tavin
