// The session across restarts in the real secure storage (the harness's
// gnome-keyring), and a sign-in right after a sign-out whose deletes are held.
#include "common/private_keyring.h"
#include "accounts/session_harness.h"

#include "settings/secure_storage.h"

#include <QCoreApplication>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// The tests here share one keyring, so it is emptied at the start as well as at the end: a failed
// ASSERT leaves a test early, and its entries would otherwise be there for the next one.
void clearKeyring() { clearSessionEntries(*privateKeyring()); }

// The real store with its deletes held until released.
class LatchedStore : public SecureValueStore {
public:
    explicit LatchedStore(std::shared_ptr<SecureValueStore> inner) : m_inner(std::move(inner)) {}

    // Reads are not held, so while a delete waits a reader still gets the old value.
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        return m_inner->read(std::move(key), migrate);
    }
    // Only deletes wait; a real value goes straight through. A sign-in that wrote its tokens too
    // early would therefore have them erased when the older deletes are let go, which is what the
    // second test looks for.
    QCoro::Task<> write(QString key, std::optional<QString> value) override
    {
        // A delete arrives as a write of no value or of blank text.
        if (!value || value->trimmed().isEmpty()) {
            // Counted before the wait, so a test can see that a delete has reached the store while
            // it is still pending.
            ++heldDeletes;
            // Looks at the flag again every 5 ms; clearing it once lets every waiting delete go
            // on.
            while (holding)
                co_await delay(5ms);
        }
        co_await m_inner->write(std::move(key), std::move(value));
    }

    bool holding = false;
    int heldDeletes = 0;

private:
    std::shared_ptr<SecureValueStore> m_inner;
};

} // namespace

TEST(SessionKeyring, SignInStoresTheSessionAndAFreshStartRestoresIt)
{
    privateKeyring();
    clearKeyring();
    {
        SessionHarness h(defaultSecureValueStore());
        // Answers are queued before the call that uses them: the sign-in authenticates first and
        // then loads a snapshot.
        h.server.enqueue(paths::authenticate,
                         ScriptedAnswer::reply(signedInAnswer("kr-access", "kr-refresh", "kr-user")));
        h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        EXPECT_TRUE(runSync(h.controller.signInWithLoginPassword("neo", "pass-word-1")));
        // Read from the keyring itself and not from the client, whose copy in memory would prove
        // nothing about storage.
        EXPECT_EQ(runSync(privateKeyring()->read("grpc_access_token")), QString("kr-access"));
        EXPECT_EQ(runSync(privateKeyring()->read("grpc_refresh_token")), QString("kr-refresh"));
        EXPECT_EQ(runSync(privateKeyring()->read("grpc_user_id")), QString("kr-user"));
        // The method and the identity are kept by the settings store, apart from the three token
        // entries.
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthMethod()), QString("login_password"));
        EXPECT_EQ(runSync(SettingsStore::instance().readAuthIdentity()), QString("neo"));

        // A fresh backend client and controller restore it (the harness does
        // not load tokens when the preferences are kept).
        TestBackendServer later;
        // Only a snapshot is scripted, because restoring must not authenticate again.
        later.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        BackendApi api(later.endpoint(), defaultSecureValueStore());
        XrayConnectionService xray(api);
        ManualClock clock(kNowMs);
        DeviceRegistrationService registration;
        SessionController controller(
            SessionControllerServices{api, xray, SettingsStore::instance(), clock, registration});
        std::vector<AuthGateStatus> statuses;
        QObject::connect(&controller, &SessionController::statusChanged,
                         [&](AuthGateStatus status) { statuses.push_back(status); });
        runSync(controller.restoreSession());
        EXPECT_EQ(controller.status(), AuthGateStatus::authorized);
        EXPECT_EQ(controller.identity(), QString("neo"));
        EXPECT_EQ(controller.authMethod(), QString("login_password"));
        // This client was never given a token, so the bearer value can only have come from
        // storage.
        EXPECT_EQ(callsOf(later, paths::snapshot).at(0).header("authorization"), "Bearer kr-access");

        // The backend down at start-up: progress, then the restored session.
        const BackendEndpoint down = [] {
            // The server is destroyed when the lambda returns, which leaves an endpoint with
            // nothing behind it.
            TestBackendServer gone;
            return gone.endpoint();
        }();
        BackendApi offlineApi(down, defaultSecureValueStore());
        XrayConnectionService offlineXray(offlineApi);
        SessionController offline(
            SessionControllerServices{offlineApi, offlineXray, SettingsStore::instance(), clock, registration});
        std::vector<AuthGateStatus> offlineStatuses;
        QObject::connect(&offline, &SessionController::statusChanged,
                         [&](AuthGateStatus status) { offlineStatuses.push_back(status); });
        runSync(offline.restoreSession());
        // Stored tokens are enough to be authorized without an answer; the missing profile and the
        // network error below show that the snapshot did not arrive.
        EXPECT_EQ(offlineStatuses, (std::vector{AuthGateStatus::checkingSubscription, AuthGateStatus::authorized}));
        EXPECT_FALSE(offline.profile());
        EXPECT_TRUE(offline.networkError());

        runSync(controller.logout());
        // Sign-out has to clear both places, the keyring and the settings, or the start below
        // would find a session.
        EXPECT_FALSE(runSync(privateKeyring()->read("grpc_access_token")));
        EXPECT_FALSE(runSync(SettingsStore::instance().readAuthMethod()));
    }

    // No stored tokens: signed out at once, no call.
    TestBackendServer server;
    BackendApi api(server.endpoint(), defaultSecureValueStore());
    XrayConnectionService xray(api);
    ManualClock clock(kNowMs);
    DeviceRegistrationService registration;
    SessionController controller(SessionControllerServices{api, xray, SettingsStore::instance(), clock, registration});
    runSync(controller.restoreSession());
    EXPECT_EQ(controller.status(), AuthGateStatus::unauthenticated);
    EXPECT_TRUE(server.calls().empty());
    clearKeyring();
}

TEST(SessionKeyring, SignInRightAfterASignOutWithHeldDeletesKeepsTheNewSession)
{
    privateKeyring();
    clearKeyring();
    auto latched = std::make_shared<LatchedStore>(defaultSecureValueStore());
    SessionHarness h(latched);
    h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("old-access", "old-refresh", "u1")));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    ASSERT_TRUE(runSync(h.controller.signInWithLoginPassword("old", "pass-word-1")));

    // Set only after the first sign-in, so that its own writes are not delayed.
    latched->holding = true;
    // Not awaited: a QCoro task runs at once up to its first suspension, so the sign-out is now
    // stuck in its deletes while the status has already changed.
    auto signOut = h.controller.logout();
    EXPECT_EQ(h.controller.status(), AuthGateStatus::unauthenticated);
    // Without this wait the new sign-in could start before any delete was pending, and the race
    // would not be tested.
    ASSERT_TRUE(runSync(eventually([&] { return latched->heldDeletes >= 1; })));

    h.server.enqueue(paths::authenticate, ScriptedAnswer::reply(signedInAnswer("new-access", "new-refresh", "u2")));
    h.server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    auto signIn = h.controller.signInWithLoginPassword("new", "pass-word-2");
    // Time enough for a sign-in that does not wait to make its call; the count of 1 is the first
    // sign-in's.
    runSync(delay(100ms));
    // The sign-in waits for the deletes before it calls.
    EXPECT_EQ(h.calls(paths::authenticate), 1u);
    latched->holding = false;
    // The sign-out is finished first, since the sign-in depends on its deletes.
    runSync(std::move(signOut));
    EXPECT_TRUE(runSync(std::move(signIn)));

    EXPECT_EQ(h.controller.status(), AuthGateStatus::authorized);
    EXPECT_EQ(h.api.accessToken(), QString("new-access"));
    // A delete that landed after the new tokens were written would leave these entries empty.
    EXPECT_EQ(runSync(privateKeyring()->read("grpc_access_token")), QString("new-access"));
    EXPECT_EQ(runSync(privateKeyring()->read("grpc_refresh_token")), QString("new-refresh"));
    EXPECT_EQ(runSync(privateKeyring()->read("grpc_user_id")), QString("u2"));
    EXPECT_EQ(runSync(SettingsStore::instance().readAuthMethod()), QString("login_password"));
    EXPECT_EQ(runSync(SettingsStore::instance().readAuthIdentity()), QString("new"));
    clearKeyring();
}
