// The gate over the real keyring on a private session bus (private_bus.sh):
// without a Secret Service the restore fails and the gate offers Retry and
// says that no keyring service runs; once
// gnome-keyring runs on that bus, Retry reaches the sign-in screen.
#include "accounts/sign_in/gate_rig.h"

#include "backend/secure_value_store.h"
#include "common/private_keyring.h"

#include <QProcess>

namespace tavin::test {
namespace {

// The real keyring, read only once the gate starts (the harness itself loads
// the tokens while it is built).
class KeyringFromStart : public SecureValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        if (!armed)
            co_return std::nullopt;
        auto real = defaultSecureValueStore();
        co_return co_await real->read(std::move(key), migrate);
    }
    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        auto real = defaultSecureValueStore();
        co_await real->write(std::move(key), std::move(value));
    }
    bool armed = false;
};

TEST(RestoreKeyring, WithoutASecretServiceRetryIsOfferedAndWorksOnceTheKeyringRuns)
{
    privateKeyring();
    auto store = std::make_shared<KeyringFromStart>();
    GateRig rig(store);
    store->armed = true;
    rig.start();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == AuthGateState::View::RestoreError; }, 30000));
    EXPECT_EQ(rig.stops, 0);
    // No keyring service runs at all: the gate says so, not that the keyring is locked.
    EXPECT_TRUE(rig.gate->noKeyringService());

    QProcess keyring;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(keyring.waitForStarted());
    keyring.write("tavin-test");
    keyring.closeWriteChannel();
    ASSERT_TRUE(keyring.waitForFinished(10000));
    QProcess start;
    start.start(QStringLiteral("gnome-keyring-daemon"),
                {QStringLiteral("--start"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(start.waitForFinished(10000));

    rig.gate->retry();
    ASSERT_TRUE(waitUntil([&] { return rig.gate->view() == AuthGateState::View::SignIn; }, 30000));
    EXPECT_EQ(rig.views.back(), AuthGateState::View::SignIn);
    EXPECT_FALSE(rig.gate->noKeyringService());
}

} // namespace
} // namespace tavin::test
