#pragma once

// The client version policy service over the local TLS test server: the
// answers a test scripts on the policy call, and the service that fetches them
// on the test's clock.

#include "common/session_test_support.h"

#include "backend/client_version_policy_service.h"
#include "backend/version_gate.h"

#include <functional>
#include <string>

namespace tavin::test {

inline const std::string kVersionPolicy = "/usermanager.UserManager/GetClientVersionPolicy";

// The optional fields of a policy answer; an empty one stays unset.
struct PolicyFields {
    QString title{};
    QString updateUrl{};
    QString supportUrl{};
    int ttlSeconds = 0;
};

inline usermanager::GetClientVersionPolicyResponse policyAnswer(usermanager::ClientVersionPolicyDecision decision,
                                                                const PolicyFields &fields = {})
{
    usermanager::GetClientVersionPolicyResponse response;
    response.set_decision(decision);
    if (!fields.title.isEmpty())
        response.set_title(fields.title.toStdString());
    if (!fields.updateUrl.isEmpty())
        response.set_update_url(fields.updateUrl.toStdString());
    if (!fields.supportUrl.isEmpty())
        response.set_support_url(fields.supportUrl.toStdString());
    if (fields.ttlSeconds)
        response.set_cache_ttl_seconds(fields.ttlSeconds);
    return response;
}

struct VersionPolicyRig {
    // `localeCode` null: the service reads the chosen application language.
    explicit VersionPolicyRig(
        Clock *clock, std::function<QString()> localeCode = {},
        std::function<bool()> testBinding = [] { return false; })
        : policy({&api, std::move(localeCode), clock, std::move(testBinding)})
    {
    }
    // The service may have filled the process's gate hook.
    ~VersionPolicyRig() { setVersionGateHook({}); }

    void answer(const usermanager::GetClientVersionPolicyResponse &response)
    {
        server.enqueue(kVersionPolicy, ScriptedAnswer::reply(response));
    }
    void fail() { server.enqueue(kVersionPolicy, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down")); }
    // Answers the next fetch with `response` and forces one.
    void publish(const usermanager::GetClientVersionPolicyResponse &response)
    {
        answer(response);
        runSync(policy.refresh(true));
    }
    size_t fetches() const { return callsTo(server, kVersionPolicy); }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    ClientVersionPolicyService policy;
};

} // namespace tavin::test
