// Client identity, the nine client headers and the Bearer header.
#include "common/fake_secure_value_store.h"
#include "common/run_sync.h"

#include "backend/backend_api.h"
#include "backend/backend_build_settings.h"
#include "backend/client_identity.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::FakeSecureValueStore;
using tavin::test::runSync;

namespace {

// Tests how the client describes itself to the backend, from the channel name and the install hash
// up to the headers of a call. An in-memory store takes the keyring's place: tests plant values in
// it and count its reads and writes to see what was reused. ClientIdentityProvider is tried by
// itself first and then through BackendApi, whose metadata writers draw on the same store.
// Versions, numbers and header order are spelled out as literals, so a deliberate change to them
// has to be made here too.
const QString kHashKey = QStringLiteral("client_version_rollout_hash");

// Starts the loads in one loop and awaits them in a second. A QCoro task begins running when it is
// called, so the loads are under way together while the store is waiting. Awaiting in the first
// loop would run them one after another and no longer test sharing.
QCoro::Task<QStringList> loadHashesTogether(ClientIdentityProvider *provider, int count)
{
    std::vector<QCoro::Task<ClientIdentity>> loads;
    for (int i = 0; i < count; ++i)
        loads.push_back(provider->load());
    QStringList hashes;
    for (auto &load : loads)
        hashes << (co_await std::move(load)).installRolloutHash;
    co_return hashes;
}

} // namespace

TEST(ClientIdentity, DistributionChannelRule)
{
    // The setting is trimmed and lower-cased before it is matched, so "  Google_Play " gives
    // google_play. A blank setting gives direct, and text that is no known channel, such as beta
    // or google play with a space, gives internal.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "direct"},
        {"   ", "direct"},
        {"  Google_Play ", "google_play"},
        {"APP_STORE", "app_store"},
        {"testflight", "testflight"},
        {"web", "web"},
        {"dev", "dev"},
        {"beta", "internal"},
        {"google play", "internal"},
    };
    for (const auto &[setting, channel] : cases)
        EXPECT_EQ(distributionChannelFor(setting), channel) << setting.toStdString();
    EXPECT_EQ(distributionChannel(), distributionChannelFor(QString::fromUtf8(build::distributionChannelSetting)));
}

TEST(ClientIdentity, HexAndHashForm)
{
    EXPECT_EQ(byteToHex(0), "00");
    // Ten needs its leading zero; with a single digit for bytes below 16, text built from bytes
    // would vary in length.
    EXPECT_EQ(byteToHex(10), "0a");
    EXPECT_EQ(byteToHex(255), "ff");
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    const QString first = newInstallRolloutHash();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, newInstallRolloutHash());
}

TEST(ClientIdentity, HashIsCreatedOnceAndKept)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    ClientIdentityProvider provider(store);
    const ClientIdentity first = runSync(provider.load());
    EXPECT_EQ(first.installRolloutHash.size(), 32);
    EXPECT_EQ(store->values.value(kHashKey), first.installRolloutHash);
    // The hash is read without the migrate flag, unlike the access token in
    // BearerHeaderOnlyForAHeldToken.
    EXPECT_FALSE(store->lastReadMigrated);

    const ClientIdentity second = runSync(provider.load());
    EXPECT_EQ(second.installRolloutHash, first.installRolloutHash);
    // Still one write after two loads: the second found the hash and did not store it again.
    EXPECT_EQ(store->writes, 1);

    EXPECT_EQ(first.appName, "tavin-vpn");
    EXPECT_EQ(first.platform, "linux");
    EXPECT_EQ(first.version, "1.0.0");
    EXPECT_EQ(first.buildNumber, 5);
    EXPECT_EQ(first.protocolVersion, 1);
    EXPECT_EQ(first.xrayConfigSchemaVersion, 1);
    // The capability list is checked where it is sent (the sign-in request's fields).
}

TEST(ClientIdentity, BlankStoredHashIsReplacedAndAStoredOneKeptAsRead)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    ClientIdentityProvider provider(store);
    // Three spaces count as no hash, so the load creates one and writes it over them.
    store->values.insert(kHashKey, QStringLiteral("   "));
    const QString created = runSync(provider.load()).installRolloutHash;
    EXPECT_EQ(created.size(), 32);
    EXPECT_EQ(store->values.value(kHashKey), created);

    // The stored value changes behind a provider that has already loaded once. The new text comes
    // back, so the provider reads the store again, and it is accepted although it is not 32 hex
    // digits.
    store->values.insert(kHashKey, QStringLiteral("older-form-of-hash"));
    EXPECT_EQ(runSync(provider.load()).installRolloutHash, "older-form-of-hash");
}

TEST(ClientIdentity, ConcurrentFirstUsesShareOneCreation)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    ClientIdentityProvider provider(store);
    const QStringList hashes = runSync(loadHashesTogether(&provider, 5));
    ASSERT_EQ(hashes.size(), 5);
    for (const auto &hash : hashes)
        EXPECT_EQ(hash, hashes.first());
    // Without sharing, each of the five loads would find the store empty during its delay and
    // write a hash of its own.
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(store->values.value(kHashKey), hashes.first());
}

TEST(ClientMetadata, NineHeadersInOrderReplacingEarlierValues)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(kHashKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Only metadata is asked for, so nothing needs to answer at this endpoint.
    BackendApi api(BackendEndpoint{QStringLiteral("localhost"), 1}, store);
    CallMetadata metadata;
    // This older value is replaced in place, which is why the version header comes first in the
    // expected list and appears once.
    metadata.set(QStringLiteral("x-tavin-client-version"), QStringLiteral("0.0.1"));
    runSync(api.writeClientMetadata(metadata, QStringLiteral("/usermanager.UserManager/GetMe")));

    const std::vector<CallMetadata::Entry> expected = {
        {"x-tavin-client-version", "1.0.0"},
        {"x-tavin-app-name", "tavin-vpn"},
        {"x-tavin-client-platform", "linux"},
        {"x-tavin-distribution-channel", "direct"},
        {"x-tavin-client-build", "5"},
        {"x-tavin-protocol-version", "1"},
        {"x-tavin-xray-config-schema-version", "1"},
        {"x-tavin-install-rollout-hash", "0123456789abcdef0123456789abcdef"},
        {"x-tavin-client-capabilities",
         "client_update_policy_v1,device_limit_v1,promo_code_v1,payment_v1,traffic_quota_v1,traffic_packages_v1,"
         "heleket_networks_v1,telegram_auth_challenge_v1,apple_sso_auth_v1,google_sso_auth_v1,"
         "login_password_auth_v1,seed_phrase_auth_v1,email_otp_auth_v1,vpn_connection_v1,route_modes_v1,"
         "gaming_route_v1,xray_config_schema_v1,dns_leak_protection_v1"},
    };
    EXPECT_EQ(metadata.entries(), expected);
}

TEST(ClientMetadata, BearerHeaderOnlyForAHeldToken)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    BackendApi api(BackendEndpoint{QStringLiteral("localhost"), 1}, store);

    CallMetadata none;
    // With no token held, the store is read with the migrate flag set. It is empty too, so the
    // header is left out rather than sent without a token.
    runSync(api.writeBearerMetadata(none, QString()));
    EXPECT_FALSE(none.contains("authorization"));
    EXPECT_TRUE(store->lastReadMigrated);
    EXPECT_EQ(store->reads, 1);

    // An empty held token is read again; the stored token is sent as held.
    api.setAccessToken(QString());
    store->values.insert("grpc_access_token", "tok-en");
    CallMetadata withToken;
    runSync(api.writeBearerMetadata(withToken, QString()));
    EXPECT_EQ(withToken.value("authorization"), QStringLiteral("Bearer tok-en"));
    EXPECT_EQ(store->reads, 2);

    // A held token that is not empty is used without a read and without trimming: the separating
    // space and the token's own two give the three spaces expected after Bearer.
    api.setAccessToken(QStringLiteral("  spaced  "));
    CallMetadata held;
    runSync(api.writeBearerMetadata(held, QString()));
    EXPECT_EQ(held.value("authorization"), QStringLiteral("Bearer   spaced  "));
    EXPECT_EQ(store->reads, 2);
}

TEST(ClientMetadata, AuthorizedProvidersRunBearerFirst)
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(kHashKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    BackendApi api(BackendEndpoint{QStringLiteral("localhost"), 1}, store);
    api.setAccessToken(QStringLiteral("abc"));
    const CallMetadata metadata =
        runSync(resolveCallMetadata(api.authorizedCallOptions(std::chrono::seconds(10)), QString()));
    // Ten is the Bearer header plus the nine client headers; without the token's provider, nine
    // remain below.
    ASSERT_EQ(metadata.size(), 10);
    EXPECT_EQ(metadata.entries().front().first, "authorization");
    EXPECT_EQ(runSync(resolveCallMetadata(api.clientMetadataCallOptions(std::chrono::seconds(10)), QString())).size(),
              9);
}
