// The install rollout hash in the real secure storage (the test keyring).
#include "common/run_sync.h"

#include "backend/client_identity.h"
#include "settings/secure_values.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::runSync;

namespace {

// Checks that first uses of the install hash made together agree on one value, and that a later
// provider finds it in storage. The three loads are started before the first is awaited, so they
// overlap. The test clears the stored key at both ends, because the storage outlives the
// providers.
QCoro::Task<QStringList> loadTogether(ClientIdentityProvider *provider)
{
    auto a = provider->load();
    auto b = provider->load();
    auto c = provider->load();
    QStringList hashes;
    hashes << (co_await std::move(a)).installRolloutHash;
    hashes << (co_await std::move(b)).installRolloutHash;
    hashes << (co_await std::move(c)).installRolloutHash;
    co_return hashes;
}

} // namespace

TEST(ClientIdentityKeyring, FirstUsesAtOnceCreateOneStoredHash)
{
    const QString key = QString::fromLatin1(secure_keys::clientVersionRolloutHash);
    // Writing nullopt clears the entry, so the test begins as a first use even if an earlier run
    // left a hash.
    runSync(writeSecureValue(key, std::nullopt));
    ClientIdentityProvider provider;
    const QStringList hashes = runSync(loadTogether(&provider));
    ASSERT_EQ(hashes.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(hashes[0]).hasMatch());
    EXPECT_EQ(hashes[1], hashes[0]);
    EXPECT_EQ(hashes[2], hashes[0]);
    EXPECT_EQ(runSync(readSecureValue(key)), hashes[0]);
    // A later provider (a later start of the application) finds it.
    ClientIdentityProvider later;
    EXPECT_EQ(runSync(later.load()).installRolloutHash, hashes[0]);
    runSync(writeSecureValue(key, std::nullopt));
}
