/*
 * Runs a real session controller over its real backend clients, with only the server's answers and
 * the clock scripted. A test queues an answer under a method path, calls the controller, then
 * looks at its state, the recorded statuses and the number of calls per path. The answer builders
 * give the smallest successful messages, which a test can change before queuing them. Answers must
 * be queued before the call that needs them. The settings store is shared by the whole process, so
 * the stored sign-in is cleared for each new harness.
 */
#pragma once

// A session controller against the local TLS test server: its own backend
// client, XrayManager client, device registration and fixed clock; the
// preferences of the test process; answers scripted per method.

#include "common/session_test_support.h"
#include "common/manual_clock.h"

#include "accounts/session/session_controller.h"
#include "backend/xray_connection_service.h"
#include "settings/settings_store.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tavin::test {

namespace paths {
// Full gRPC method paths, used both to queue an answer and to count calls, so they must match the
// wire exactly. XrayManager has no package in front of its name.
inline const std::string authenticate = "/usermanager.UserManager/Authenticate";
inline const std::string resolveDeviceLimit = "/usermanager.UserManager/ResolveDeviceLimit";
inline const std::string selfInfo = "/usermanager.UserManager/GetSelfInfo";
inline const std::string getMe = "/usermanager.UserManager/GetMe";
inline const std::string listSubscriptions = "/usermanager.UserManager/ListSubscriptions";
inline const std::string refreshToken = "/usermanager.UserManager/RefreshToken";
inline const std::string snapshot = "/XrayManager/GetClientAppSnapshot";
inline const std::string createChallenge = "/usermanager.UserManager/CreateTelegramAuthChallenge";
inline const std::string getChallenge = "/usermanager.UserManager/GetTelegramAuthChallenge";
inline const std::string cancelChallenge = "/usermanager.UserManager/CancelTelegramAuthChallenge";
inline const std::string exchangeChallenge = "/usermanager.UserManager/ExchangeTelegramAuthChallenge";
inline const std::string requestEmailCode = "/usermanager.UserManager/RequestEmailCode";
} // namespace paths

// 2026-12-16 00:00 UTC.
inline constexpr qint64 kNowMs = 1797379200000;
inline constexpr qint64 kNowSeconds = kNowMs / 1000;

// Empty arguments leave the refresh token and the user id unset, which is how a test plays a
// server that does not send them.
inline usermanager::AuthenticateResponse signedInAnswer(const std::string &access, const std::string &refresh = "",
                                                        const std::string &userId = "")
{
    usermanager::AuthenticateResponse response;
    response.set_success(true);
    response.set_access_token(access);
    if (!refresh.empty())
        response.set_refresh_token(refresh);
    if (!userId.empty())
        response.set_user_id(userId);
    return response;
}

// A snapshot with a successful profile; active or not.
inline GetClientAppSnapshotResponse snapshotAnswer(bool active)
{
    GetClientAppSnapshotResponse snapshot;
    snapshot.set_success(true);
    auto *profile = snapshot.mutable_profile();
    // The profile has a success flag of its own besides the snapshot's, and both are set.
    profile->set_success(true);
    profile->set_user_id("user-1");
    profile->set_subscription_active(active);
    // Set for an inactive subscription too; only the flag tells the two apart.
    profile->set_subscription_id("sub-month");
    return snapshot;
}

inline usermanager::GetSelfInfoResponse selfInfoAnswer(bool active)
{
    usermanager::GetSelfInfoResponse selfInfo;
    selfInfo.set_success(true);
    selfInfo.set_subscription_active(active);
    // Differs from the snapshot's "sub-month", so a test can tell which answer a subscription came
    // from.
    selfInfo.set_subscription_id("sub-self");
    return selfInfo;
}

inline usermanager::GetMeResponse meAnswer(bool active)
{
    usermanager::GetMeResponse me;
    me.set_success(true);
    me.set_user_id("user-1");
    me.set_subscription_active(active);
    return me;
}

// One plan that is priced, billable and in the TAVIN_5G mode, as the plan list requires; a plan
// lacking any of these would be dropped.
inline usermanager::ListSubscriptionsResponse plansAnswer()
{
    usermanager::ListSubscriptionsResponse plans;
    plans.set_success(true);
    auto *plan = plans.add_subscriptions();
    plan->set_id("sub-5g-month");
    plan->set_price(499);
    plan->set_plan_mode("TAVIN_5G");
    plan->set_billable(true);
    return plans;
}

// The Apple and Google adapters of a harness; empty: this platform's.
struct SsoAdapters {
    std::shared_ptr<AppleSignIn> apple = {};
    std::shared_ptr<GoogleSignIn> google = {};
};

// Members are built in the order they are declared, whatever the initializer list says. The server
// comes first because the client needs its endpoint, and the controller comes after everything it
// is handed.
struct SessionHarness {
    // By default the store holds a session and the client talks to the harness's own server;
    // another endpoint can stand in for it.
    explicit SessionHarness(std::shared_ptr<SecureValueStore> secureStore = signedInStore(),
                            std::optional<BackendEndpoint> endpoint = std::nullopt, SsoAdapters sso = {})
        : store(std::move(secureStore)),
          api(endpoint.value_or(server.endpoint()), store),
          xray(api),
          controller(SessionControllerServices{api,
                                               xray,
                                               SettingsStore::instance(),
                                               clock,
                                               registration,
                                               {},
                                               [this]() { return loadSelfInfo(); },
                                               std::move(sso.apple),
                                               std::move(sso.google)})
    {
        QObject::connect(&controller, &SessionController::statusChanged,
                         [this](AuthGateStatus status) { statuses.push_back(status); });
        // Preferences are per process: every harness starts without a stored sign-in.
        runSync(SettingsStore::instance().saveAuthMethod(std::nullopt));
        runSync(SettingsStore::instance().saveAuthIdentity(std::nullopt));
        // Loaded up front, so that a test's first call already has the stored tokens.
        runSync(api.ensureTokensLoaded());
    }
    // Runs before any member is destroyed, so calls still in flight can end while the server and
    // the store exist.
    ~SessionHarness() { settleInFlightCalls(server, store.get()); }

    QCoro::Task<usermanager::GetSelfInfoResponse> loadSelfInfo()
    {
        // Thrown inside the coroutine, so it reaches the caller when the task is awaited, as a
        // failed call would.
        if (selfInfoFailure)
            std::rethrow_exception(selfInfoFailure);
        co_return co_await api.getSelfInfo();
    }

    // Brings the controller to authorized with an active snapshot.
    void signInToAuthorized()
    {
        server.enqueue(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
        runSync(controller.refreshSession());
        // Dropped so that a test sees only the changes it causes itself.
        statuses.clear();
    }

    size_t calls(const std::string &path) const { return callsTo(server, path); }

    TestBackendServer server;
    std::shared_ptr<SecureValueStore> store;
    BackendApi api;
    XrayConnectionService xray;
    ManualClock clock{kNowMs};
    DeviceRegistrationService registration;
    // Null means that the real call is made; a test sets it to make the load fail.
    std::exception_ptr selfInfoFailure;
    SessionController controller;
    std::vector<AuthGateStatus> statuses;
};

} // namespace tavin::test
