/*
 * Assembles what the client reports about itself: constants, the platform, the distribution
 * channel, and a random hash that stays the same between runs. The hash is the only part that
 * needs storage, so load() awaits it first and fills in the rest without suspending again. It is
 * looked up without locking, and only a missing or blank one leads to the shared creation step,
 * which looks again before it writes.
 */
#include "backend/client_identity.h"

#include "settings/secure_values.h"

#include <openssl/rand.h>

namespace tavin {

const QStringList &clientCapabilityLabels()
{
    static const QStringList labels = {
        QStringLiteral("client_update_policy_v1"), QStringLiteral("device_limit_v1"),
        QStringLiteral("promo_code_v1"),           QStringLiteral("payment_v1"),
        QStringLiteral("traffic_quota_v1"),        QStringLiteral("traffic_packages_v1"),
        QStringLiteral("heleket_networks_v1"),     QStringLiteral("telegram_auth_challenge_v1"),
        QStringLiteral("apple_sso_auth_v1"),       QStringLiteral("google_sso_auth_v1"),
        QStringLiteral("login_password_auth_v1"),  QStringLiteral("seed_phrase_auth_v1"),
        QStringLiteral("email_otp_auth_v1"),       QStringLiteral("vpn_connection_v1"),
        QStringLiteral("route_modes_v1"),          QStringLiteral("gaming_route_v1"),
        QStringLiteral("xray_config_schema_v1"),   QStringLiteral("dns_leak_protection_v1"),
    };
    return labels;
}

QString currentClientPlatform() { return QStringLiteral("linux"); }

// The mask keeps the low eight bits, so the result has two digits for any int: 10 gives "0a" and
// -1 gives "ff".
QString byteToHex(int value) { return QStringLiteral("%1").arg(value & 0xff, 2, 16, QLatin1Char('0')); }

QString newInstallRolloutHash()
{
    unsigned char bytes[16];
    // RAND_bytes reports success only with 1; going on after a failure would build the hash from
    // uninitialised bytes.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw StateError(QStringLiteral("No secure random source for the install rollout hash"));
    QString hash;
    for (unsigned char byte : bytes)
        hash += byteToHex(byte);
    return hash;
}

// For example, " Google_Play " becomes "google_play", while an unlisted "beta" becomes "internal".
QString distributionChannelFor(const QString &setting)
{
    const QString trimmed = setting.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("direct");
    const QString lower = trimmed.toLower();
    static const QStringList known = {
        QStringLiteral("app_store"),  QStringLiteral("google_play"), QStringLiteral("direct"),
        QStringLiteral("testflight"), QStringLiteral("internal"),    QStringLiteral("dev"),
        QStringLiteral("web"),
    };
    return known.contains(lower) ? lower : QStringLiteral("internal");
}

} // namespace tavin

#include "backend/backend_build_settings.h"

namespace tavin {

QString distributionChannel() { return distributionChannelFor(QString::fromUtf8(build::distributionChannelSetting)); }

ClientIdentityProvider::ClientIdentityProvider(std::shared_ptr<SecureValueStore> store) : m_store(std::move(store)) {}

QCoro::Task<ClientIdentity> ClientIdentityProvider::load()
{
    const QString hash = co_await rolloutHash();
    ClientIdentity identity;
    identity.appName = QString::fromLatin1(client_identity::appName);
    identity.platform = currentClientPlatform();
    identity.distributionChannel = distributionChannel();
    identity.version = QString::fromLatin1(client_identity::version);
    identity.buildNumber = client_identity::buildNumber;
    identity.protocolVersion = client_identity::protocolVersion;
    identity.xrayConfigSchemaVersion = client_identity::xrayConfigSchemaVersion;
    identity.installRolloutHash = hash;
    identity.capabilities = clientCapabilityLabels();
    co_return identity;
}

QCoro::Task<QString> ClientIdentityProvider::rolloutHash()
{
    // Blank counts as missing, but a usable value is returned exactly as stored, without trimming.
    const auto stored = co_await m_store->read(QString::fromLatin1(secure_keys::clientVersionRolloutHash), false);
    if (stored && !stored->trimmed().isEmpty())
        co_return *stored;

    // The factory captures this, so the provider must stay alive until the creation has finished.
    const SingleFlight<QString>::Factory create = [this]() { return createRolloutHash(); };
    co_return co_await m_rolloutHashCreation.run(create);
}

QCoro::Task<QString> ClientIdentityProvider::createRolloutHash()
{
    // A use that read before an earlier creation was stored would otherwise
    // replace that hash: look once more now that this creation holds the slot.
    const QString key = QString::fromLatin1(secure_keys::clientVersionRolloutHash);
    // Example: two uses both read nothing, and the first completes its creation before the second
    // reaches run(). The second then starts a creation of its own, finds the first one's hash here
    // and returns it.
    const auto stored = co_await m_store->read(key, false);
    if (stored && !stored->trimmed().isEmpty())
        co_return *stored;
    const QString hash = newInstallRolloutHash();
    // The write is awaited before the hash is handed out, so if it throws, the caller gets the
    // exception and not a hash that was never stored.
    co_await m_store->write(key, hash);
    co_return hash;
}

} // namespace tavin
