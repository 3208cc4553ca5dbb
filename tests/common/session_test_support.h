#pragma once

// Shared pieces of the session and client tests: a BackendApi against the
// local TLS test server with an in-memory secure store.

#include "common/fake_secure_value_store.h"
#include "common/run_sync.h"
#include "common/wait_until.h"
#include "test_backend_server.h"

#include "backend/backend_api.h"
#include "core/async.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tavin::test {

// The test CA must be the trusted root before the first TLS channel exists.
class PkiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestPki::instance(); }
};
// Once per program, however many of its test files include this.
inline ::testing::Environment *const g_pkiEnvironment = ::testing::AddGlobalTestEnvironment(new PkiEnvironment);

inline const QString kDeviceId = QStringLiteral("0123456789abcdef0123456789abcdef");

inline std::shared_ptr<FakeSecureValueStore> signedInStore()
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(QStringLiteral("client_version_rollout_hash"),
                         QStringLiteral("00112233445566778899aabbccddeeff"));
    store->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
    store->values.insert(QStringLiteral("grpc_access_token"), QStringLiteral("access-1"));
    store->values.insert(QStringLiteral("grpc_refresh_token"), QStringLiteral("refresh-1"));
    store->values.insert(QStringLiteral("grpc_user_id"), QStringLiteral("user-1"));
    return store;
}

// The device identity only: nobody signed in.
inline std::shared_ptr<FakeSecureValueStore> signedOutStore()
{
    auto store = std::make_shared<FakeSecureValueStore>();
    store->values.insert(QStringLiteral("account_device_client_id"), kDeviceId);
    return store;
}

inline size_t callsTo(const TestBackendServer &server, const std::string &path)
{
    size_t count = 0;
    for (const auto &call : server.calls())
        count += call.path == path;
    return count;
}

inline std::vector<RecordedCall> callsOf(const TestBackendServer &server, const std::string &path)
{
    std::vector<RecordedCall> result;
    for (const auto &call : server.calls()) {
        if (call.path == path)
            result.push_back(call);
    }
    return result;
}

// Lets the calls a test leaves running end while the clients they resume on
// still exist: keyring reads of the fake store, backend operations and calls
// the server has not answered yet. Bounded, for a call the test holds on purpose.
inline void settleInFlightCalls(const TestBackendServer &server, const SecureValueStore *store)
{
    const auto *fake = dynamic_cast<const FakeSecureValueStore *>(store);
    const auto idle = [&] {
        return (!fake || fake->inFlight() == 0) && BackendChannel::channelsInUse() == 0
            && server.unansweredCalls() == 0;
    };
    // Quiet for a few turns in a row: an answer hands over to the event loop
    // from gRPC's thread, and its continuation may start another call.
    for (int quiet = 0, turn = 0; quiet < 3 && turn < 250; ++turn) {
        QTest::qWait(2);
        quiet = idle() ? quiet + 1 : 0;
    }
}

// The status code of a failed task, 0 when it succeeded.
template <typename T>
int statusOf(QCoro::Task<T> task)
{
    try {
        runSync(std::move(task));
    } catch (const GrpcStatusError &error) {
        return error.code();
    }
    return 0;
}

} // namespace tavin::test
