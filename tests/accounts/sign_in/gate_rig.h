#pragma once

// An authentication gate state over a real session controller and the TLS
// test server, with the test's own policy, lifecycle, UI host, clock and VPN
// stop.

#include "accounts/session_harness.h"
#include "common/scripted_ui_host.h"

#include "accounts/sign_in/auth_gate_state.h"
#include "backend/client_version_policy.h"

#include <QSet>

#include <chrono>

#include <stdexcept>

namespace tavin::test {

using namespace std::chrono_literals;

// Allows what is not disabled; may refuse or fail every check.
class CountingPolicy : public ClientVersionPolicy {
public:
    QCoro::Task<> refresh(bool force) override
    {
        ++refreshes;
        lastForce = force;
        co_return;
    }
    QCoro::Task<bool> isFeatureAllowed(QString feature) override
    {
        checked << feature;
        if (checkFails)
            throw std::runtime_error("policy service unreachable");
        co_return !refuse && !disabled.contains(feature);
    }
    bool isFeatureDisabled(const QString &feature) const override { return disabled.contains(feature); }
    QString userMessage() const override { return message; }

    void disable(QSet<QString> features)
    {
        disabled = std::move(features);
        emit policyChanged();
    }

    int refreshes = 0;
    bool lastForce = false;
    QSet<QString> disabled;
    bool refuse = false;
    bool checkFails = false;
    QString message;
    QStringList checked;
};

// The answers every gate meets at start: a snapshot with a subscription, the plans.
inline void answerGateStart(SessionHarness &harness)
{
    harness.server.setFallback(paths::snapshot, ScriptedAnswer::reply(snapshotAnswer(true)));
    harness.server.setFallback(paths::listSubscriptions, ScriptedAnswer::reply(plansAnswer()));
}

// A window test's gate services: the test's session, host, policy and
// lifecycle; no VPN to stop and no test binding.
inline AuthGateServices windowGateServices(SessionHarness &harness, UiHost &ui, ClientVersionPolicy &policy,
                                           AppLifecycleSource &lifecycle)
{
    AuthGateServices services;
    services.session = &harness.controller;
    services.ui = &ui;
    services.policy = &policy;
    services.lifecycle = &lifecycle;
    services.stopVpn = []() -> QCoro::Task<> { co_return; };
    services.testBinding = [] { return false; };
    return services;
}

enum class StopFailure { none, whenStarting, whileRunning };

struct GateRig {
    explicit GateRig(std::shared_ptr<SecureValueStore> store = signedInStore(), SsoAdapters sso = {})
        : h(std::move(store), std::nullopt, std::move(sso))
    {
        answerGateStart(h);
    }

    void start(AuthGateTimings timings = {1h, 300ms})
    {
        AuthGateServices services;
        services.session = &h.controller;
        services.policy = &policy;
        services.lifecycle = &lifecycle;
        services.ui = &ui;
        services.clock = &clock;
        services.timings = timings;
        services.stopVpn = [this]() -> QCoro::Task<> {
            ++stops;
            if (stopFailure == StopFailure::whenStarting)
                throw std::runtime_error("no VPN service");
            return stopRunning(stopFailure == StopFailure::whileRunning);
        };
        services.testBinding = [this] { return testBinding; };
        gate = std::make_unique<AuthGateState>(std::move(services));
        QObject::connect(gate.get(), &AuthGateState::viewChanged, [this] { views.push_back(gate->view()); });
        gate->start();
    }

    // Holds nothing of the rig: a stop the gate leaves running may end after the test.
    static QCoro::Task<> stopRunning(bool fails)
    {
        co_await delay(1ms);
        if (fails)
            throw std::runtime_error("disconnect failed");
    }

    SignInFormState &form() const { return gate->form(); }
    size_t checks() const { return h.calls(paths::snapshot); }
    void resume(Qt::ApplicationState state = Qt::ApplicationActive) { emit lifecycle.stateChanged(state); }

    SessionHarness h;
    CountingPolicy policy;
    AppLifecycleSource lifecycle;
    ScriptedUiHost ui;
    ManualClock clock{kNowMs};
    int stops = 0;
    StopFailure stopFailure = StopFailure::none;
    bool testBinding = false;
    std::unique_ptr<AuthGateState> gate;
    std::vector<AuthGateState::View> views;
};

// A keyring that cannot be read until the test lets it.
class LockedStore : public FakeSecureValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key, bool migrate) override
    {
        if (locked)
            throw std::runtime_error("Secret Service unavailable");
        co_return co_await FakeSecureValueStore::read(std::move(key), migrate);
    }
    bool locked = false;
};

} // namespace tavin::test
