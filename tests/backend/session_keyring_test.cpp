// The session's tokens in the real secure storage (the harness's gnome-keyring).
#include "common/private_keyring.h"
#include "common/session_test_support.h"

#include "settings/secure_storage.h"

#include <QCoreApplication>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

// The test looks at one storage from two sides: the BackendApi objects write through
// defaultSecureValueStore(), while keyring reads the same keys directly.
TEST(SessionKeyring, SignInStoresTokensAndSignOutRemovesThem)
{
    auto keyring = privateKeyring();
    TestBackendServer server;
    usermanager::AuthenticateResponse signedIn;
    signedIn.set_success(true);
    signedIn.set_access_token("kr-access");
    signedIn.set_refresh_token("kr-refresh");
    signedIn.set_user_id("kr-user");
    server.enqueue("/usermanager.UserManager/Authenticate", ScriptedAnswer::reply(signedIn));

    {
        // This scope destroys the signed-in BackendApi before anything is read back, so the values
        // below can only come from storage and not from its memory.
        BackendApi api(server.endpoint(), defaultSecureValueStore());
        usermanager::AuthenticateRequest request;
        request.set_method(usermanager::AUTH_METHOD_LOGIN_PASSWORD);
        runSync(api.authenticate(request));
    }
    EXPECT_EQ(runSync(keyring->read("grpc_access_token")), QString("kr-access"));
    EXPECT_EQ(runSync(keyring->read("grpc_refresh_token")), QString("kr-refresh"));
    EXPECT_EQ(runSync(keyring->read("grpc_user_id")), QString("kr-user"));
    // The device id was made once and kept.
    const auto deviceId = runSync(keyring->read("account_device_client_id"));
    ASSERT_TRUE(deviceId);
    EXPECT_EQ(deviceId->size(), 32);

    // A later start finds the session and sends its token.
    BackendApi later(server.endpoint(), defaultSecureValueStore());
    // No answer is enqueued for GetMe, as only the request recorded by the server matters here.
    runSync(later.getMe());
    const auto calls = callsOf(server, "/usermanager.UserManager/GetMe");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("authorization"), "Bearer kr-access");
    EXPECT_EQ(later.refreshToken(), QString("kr-refresh"));
    // The request above never set client_device_id, so BackendApi filled it in, and it has to
    // match the stored id.
    EXPECT_EQ(callsOf(server, "/usermanager.UserManager/Authenticate")
                  .at(0)
                  .request<usermanager::AuthenticateRequest>()
                  .client_device_id(),
              deviceId->toStdString());

    runSync(later.clearSession());
    // A missing key reads as an empty optional, so this checks for removal and not for a blank
    // value.
    EXPECT_FALSE(runSync(keyring->read("grpc_access_token")));
    EXPECT_FALSE(runSync(keyring->read("grpc_refresh_token")));
    EXPECT_FALSE(runSync(keyring->read("grpc_user_id")));
    // Signing out keeps the device id and the install rollout hash.
    EXPECT_EQ(runSync(keyring->read("account_device_client_id")), deviceId);
    EXPECT_TRUE(runSync(keyring->read("client_version_rollout_hash")));

    // Both keys outlive clearSession(), so the test removes them itself to leave none of its
    // entries behind.
    runSync(keyring->remove("account_device_client_id"));
    runSync(keyring->remove("client_version_rollout_hash"));
}
