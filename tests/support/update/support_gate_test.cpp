// The version gate's state over the real policy service and the local TLS
// backend: the view each decision gives, when the application below is made
// anew, the required screen's buttons, the report's snack bars and the
// refresh on resume.
#include "common/session_test_support.h"
#include "common/manual_clock.h"
#include "common/scripted_ui_host.h"
#include "common/version_policy_rig.h"

#include "accounts/sign_in/auth_gate_services.h"
#include "support/update/client_version_gate_state.h"

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using usermanager::GetClientVersionPolicyResponse;

namespace {

struct Gate {
    ManualClock clock;
    VersionPolicyRig rig{&clock, [] { return QString(); }};
    TestBackendServer &server = rig.server;
    ClientVersionPolicyService &policy = rig.policy;
    ScriptedUiHost ui;
    AppLifecycleSource lifecycle;
    bool signedIn = true;
    int logouts = 0;
    // Held: the session is not known yet (a restart before any restore).
    std::shared_ptr<SharedResult<>> restore;
    std::shared_ptr<SharedResult<>> logoutHold;
    bool restoredSignedIn = true;
    QStringList opened;
    std::function<QCoro::Task<>()> sendReport;
    std::unique_ptr<ClientVersionGateState> state;

    void make()
    {
        ClientVersionGateServices s;
        s.policy = &policy;
        s.signedIn = [this] { return signedIn; };
        if (restore) {
            s.knowSession = [this]() -> QCoro::Task<> {
                auto hold = restore;
                co_await hold->wait();
                signedIn = restoredSignedIn;
            };
        }
        s.logout = [this]() -> QCoro::Task<> {
            ++logouts;
            if (auto hold = logoutHold)
                co_await hold->wait();
            signedIn = false;
        };
        s.openLink = [this](QString link) -> QCoro::Task<bool> {
            opened << link;
            co_return false;
        };
        s.sendReport = sendReport;
        s.ui = &ui;
        s.lifecycle = &lifecycle;
        state = std::make_unique<ClientVersionGateState>(std::move(s));
    }
    void publish(GetClientVersionPolicyResponse response) { rig.publish(response); }
};

} // namespace

TEST(VersionGate, TheViewFollowsThePolicyAndTheApplicationIsRemadeOnlyWhenItChanges)
{
    Gate gate;
    gate.make();
    EXPECT_EQ(gate.state->view(), "app");
    EXPECT_EQ(gate.state->updateAction(), nullptr);

    // The gate opening forces a fetch; unknown to supported keeps the application.
    gate.server.enqueue(kVersionPolicy,
                        ScriptedAnswer::reply(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED)));
    gate.state->start();
    ASSERT_TRUE(waitUntil([&] { return gate.policy.policy().mode() == ClientVersionPolicyMode::supported; }));
    EXPECT_EQ(callsTo(gate.server, kVersionPolicy), 1u);
    EXPECT_EQ(gate.state->viewGeneration(), 0);

    // A blank title falls back to the mode's; an empty update link disables the compact button.
    gate.publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE, {.title = "   "}));
    EXPECT_EQ(gate.state->view(), "banner");
    EXPECT_EQ(gate.state->viewGeneration(), 1);
    EXPECT_EQ(gate.state->title(), "Update available");
    ASSERT_NE(gate.state->updateAction(), nullptr);
    EXPECT_TRUE(gate.state->updateAction()->compact());
    EXPECT_FALSE(gate.state->updateAction()->enabled());
    EXPECT_EQ(gate.state->updateAction()->buttonText(), "Update");

    // The same view again: nothing is remade.
    gate.publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SOFT_UPDATE, {.title = "New build"}));
    EXPECT_EQ(gate.state->viewGeneration(), 1);
    EXPECT_EQ(gate.state->title(), "New build");
    EXPECT_EQ(gate.ui.clearToRootCalls, 0);

    // Required: every route above the gate goes; the full-size button.
    gate.publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_UPDATE_REQUIRED,
                              {.updateUrl = "https://example.com/dl"}));
    EXPECT_EQ(gate.state->view(), "required");
    EXPECT_EQ(gate.state->viewGeneration(), 2);
    EXPECT_EQ(gate.ui.clearToRootCalls, 1);
    EXPECT_EQ(gate.state->title(), "Update required");
    EXPECT_EQ(gate.state->body(), "This version is no longer supported. Update Tavin VPN to continue.");
    EXPECT_FALSE(gate.state->updateAction()->compact());
    EXPECT_TRUE(gate.state->updateAction()->enabled());
    EXPECT_EQ(gate.state->updateAction()->buttonText(), "Update Tavin VPN");

    // Back to supported: the application is made anew.
    gate.publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED));
    EXPECT_EQ(gate.state->view(), "app");
    EXPECT_EQ(gate.state->viewGeneration(), 3);
    EXPECT_EQ(gate.state->updateAction(), nullptr);
}

TEST(VersionGate, TheRequiredScreensButtons)
{
    Gate gate;
    gate.make();
    gate.publish(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED,
                              {.supportUrl = " https://example.com/help "}));
    EXPECT_EQ(gate.state->title(), "Version blocked");
    EXPECT_TRUE(gate.state->supportVisible());
    EXPECT_TRUE(gate.state->logOutVisible());
    gate.state->openSupport();
    ASSERT_TRUE(waitUntil([&] { return !gate.opened.isEmpty(); }));
    EXPECT_EQ(gate.opened, QStringList{"https://example.com/help"});
    gate.state->logOut();
    EXPECT_EQ(gate.logouts, 1);
    // Signed out: the button goes.
    EXPECT_FALSE(gate.state->logOutVisible());

    // Signed out when the screen is built: no Log out. A synthesized policy has no links.
    Gate signedOut;
    signedOut.signedIn = false;
    signedOut.make();
    runSync(signedOut.policy.handleVersionGateError(QStringLiteral("client_version_blocked"), QString()));
    EXPECT_EQ(signedOut.state->view(), "required");
    EXPECT_FALSE(signedOut.state->logOutVisible());
    EXPECT_FALSE(signedOut.state->supportVisible());
    EXPECT_FALSE(signedOut.state->updateAction()->enabled());
}

TEST(VersionGate, SendReportTellsItsOutcome)
{
    struct Row {
        int kind; // 0: succeeds, 1: fails, 2: no report action
        const char *snack;
        bool error;
    };
    for (const Row &row : std::vector<Row>{{0, "Report sent to support", false},
                                           {1, "Could not send the report. Try again later.", true},
                                           {2, "Could not send the report. Try again later.", true}}) {
        Gate gate;
        int sends = 0;
        if (row.kind != 2) {
            gate.sendReport = [&sends, fail = row.kind == 1]() -> QCoro::Task<> {
                ++sends;
                if (fail)
                    throw StateError(QStringLiteral("upload refused"));
                co_return;
            };
        }
        gate.make();
        runSync(gate.state->sendReportTask());
        ASSERT_EQ(gate.ui.snacks.size(), 1u) << row.snack;
        EXPECT_EQ(gate.ui.snacks[0].text, row.snack);
        EXPECT_EQ(gate.ui.snacks[0].options.duration, 4000ms);
        EXPECT_EQ(gate.ui.snacks[0].options.error, row.error);
        EXPECT_EQ(sends, row.kind == 2 ? 0 : 1);
    }
}

TEST(VersionGate, AResumeRefreshesOnlyAStaleSnapshot)
{
    Gate gate;
    gate.make();
    gate.server.setFallback(
        kVersionPolicy,
        ScriptedAnswer::reply(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED, {.ttlSeconds = 60})));
    gate.state->start();
    ASSERT_TRUE(waitUntil([&] { return callsTo(gate.server, kVersionPolicy) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return gate.policy.policy().mode() == ClientVersionPolicyMode::supported; }));

    emit gate.lifecycle.stateChanged(Qt::ApplicationInactive);
    emit gate.lifecycle.stateChanged(Qt::ApplicationActive);
    drainEvents();
    EXPECT_EQ(callsTo(gate.server, kVersionPolicy), 1u);

    gate.clock.advance(61s);
    emit gate.lifecycle.stateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return callsTo(gate.server, kVersionPolicy) == 2; }));
    runSync(gate.policy.refresh(false));
}

// After a restart the required screen stands before the application restored
// the session: "Log out" comes once the session is known, gives feedback while
// it runs and goes once signed out; a report waits for the session.
TEST(VersionGate, TheRequiredScreenLearnsTheSessionAfterARestart)
{
    Gate gate;
    gate.signedIn = false;
    gate.restore = SharedResult<>::create();
    gate.logoutHold = SharedResult<>::create();
    int sends = 0;
    bool signedInWhenSent = false;
    gate.sendReport = [&]() -> QCoro::Task<> {
        ++sends;
        signedInWhenSent = gate.signedIn;
        co_return;
    };
    // The policy cached from the last run: required before anything restored the session.
    runSync(gate.policy.handleVersionGateError(QStringLiteral("client_update_required"), QString()));
    gate.make();
    ASSERT_EQ(gate.state->view(), "required");
    EXPECT_FALSE(gate.state->logOutVisible());
    int changes = 0;
    QObject::connect(gate.state.get(), &ClientVersionGateState::logOutChanged, [&] { ++changes; });

    // A report pressed now waits for the session, then tells it.
    gate.state->sendReport();
    drainEvents();
    EXPECT_EQ(sends, 0);
    gate.restore->complete();
    ASSERT_TRUE(waitUntil([&] { return gate.state->logOutVisible(); }));
    EXPECT_GE(changes, 1);
    ASSERT_TRUE(waitUntil([&] { return sends == 1; }));
    EXPECT_TRUE(signedInWhenSent);

    // Log out: busy while it runs, gone once signed out; a second press sends nothing.
    gate.state->logOut();
    EXPECT_TRUE(gate.state->logOutBusy());
    EXPECT_TRUE(gate.state->logOutVisible());
    gate.state->logOut();
    EXPECT_EQ(gate.logouts, 1);
    gate.logoutHold->complete();
    ASSERT_TRUE(waitUntil([&] { return !gate.state->logOutVisible(); }));
    EXPECT_FALSE(gate.state->logOutBusy());
    EXPECT_EQ(gate.logouts, 1);

    // A stored session that is signed out: no button once known.
    Gate signedOut;
    signedOut.signedIn = false;
    signedOut.restoredSignedIn = false;
    signedOut.restore = SharedResult<>::create();
    runSync(signedOut.policy.handleVersionGateError(QStringLiteral("client_version_blocked"), QString()));
    signedOut.make();
    signedOut.restore->complete();
    drainEvents();
    EXPECT_FALSE(signedOut.state->logOutVisible());
}
