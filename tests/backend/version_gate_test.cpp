/*
 * Runs hand-made coroutines through the version gate and checks which outcomes it reports to its
 * hook and what the caller gets back; no server is involved. The hook is global, so the fixture
 * installs recordHook before each of its tests and clears it afterwards. recordHook writes into
 * the fixture's record through g_hook, which therefore has to be set whenever a gated call runs
 * with that hook. Each outcome is a response or an exception, and the caller has to receive it
 * unchanged whether the hook ran, threw or was not set.
 */
#include "backend/version_gate.h"

#include "gate_test.pb.h"
#include "common/run_sync.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <vector>

using namespace tavin;

namespace {

struct HookCall {
    QString code;
    QString message;
};

// Records every hook call; `failWith` makes the hook itself throw.
struct RecordingHook {
    std::vector<HookCall> calls;
    bool fail = false;
};

// recordHook is a free function and cannot see the fixture, so it finds the current record through
// this pointer.
RecordingHook *g_hook = nullptr;

QCoro::Task<> recordHook(QString code, QString message)
{
    g_hook->calls.push_back({code, message});
    // The call is recorded before the throw, so a broken hook still shows up in the count.
    if (g_hook->fail)
        throw AppException("hook broke");
    co_return;
}

class VersionGate : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_hook = &hook;
        setVersionGateHook(recordHook);
    }
    void TearDown() override
    {
        // The hook is cleared before the pointer, so recordHook is never installed while g_hook is
        // null.
        setVersionGateHook({});
        g_hook = nullptr;
    }
    RecordingHook hook;
};

// A null argument leaves the field unset, while "" sets it to an empty string.
gatetest::GatedResponse response(const char *code, const char *message)
{
    gatetest::GatedResponse r;
    r.set_success(false);
    if (code)
        r.set_error_code(code);
    if (message)
        r.set_message(message);
    return r;
}

template <typename R>
QCoro::Task<R> answer(R r)
{
    co_return r;
}

QCoro::Task<gatetest::GatedResponse> failing(std::exception_ptr error)
{
    // The co_return below is never reached, but it makes this function a coroutine. Without it the
    // error would be thrown when the function is called, and not when its task is awaited.
    std::rethrow_exception(error);
    co_return {};
}

// The hook must have run before the caller sees the outcome.
QCoro::Task<size_t> hookCallsWhenResultArrives(std::function<QCoro::Task<gatetest::GatedResponse>()> call)
{
    // The outcome is dropped on purpose; what counts is how many hook calls exist at the moment
    // the awaiting code resumes.
    try {
        co_await runWithVersionGate<gatetest::GatedResponse>(std::move(call));
    } catch (...) {
    }
    co_return g_hook->calls.size();
}

} // namespace

TEST_F(VersionGate, ResponsesReportTheirCodeAndMessage)
{
    struct Case {
        const char *code;
        const char *message;
        bool reported;
    } cases[] = {
        {"client_update_required", "update please", true},
        {nullptr, "Build CLIENT_VERSION_BLOCKED", true},
        {"insufficient_funds", "insufficient funds", false},
        {nullptr, nullptr, false},
    };
    for (const auto &c : cases) {
        hook.calls.clear();
        const auto sent = response(c.code, c.message);
        const auto got = test::runSync(runWithVersionGate<gatetest::GatedResponse>([sent]() { return answer(sent); }));
        EXPECT_EQ(got.SerializeAsString(), sent.SerializeAsString());
        // All four responses have success set to false, so a failure alone is not enough to be
        // reported.
        ASSERT_EQ(hook.calls.size(), c.reported ? 1u : 0u) << (c.message ? c.message : "");
        if (c.reported) {
            // The code is passed on as the response had it. In the second case the match comes
            // from the message, regardless of upper case, and the reported code stays empty.
            EXPECT_EQ(hook.calls[0].code, QString(c.code ? c.code : ""));
            EXPECT_EQ(hook.calls[0].message, QString(c.message));
        }
    }
}

TEST_F(VersionGate, HookRunsBeforeTheCallerSeesTheResult)
{
    const auto sent = response("client_version_blocked", "");
    EXPECT_EQ(test::runSync(hookCallsWhenResultArrives([sent]() { return answer(sent); })), 1u);
    const auto error = std::make_exception_ptr(GrpcStatusError(9, QString("client_capability_disabled")));
    // The record is not cleared in between: one call from the response plus one from this failure
    // makes 2.
    EXPECT_EQ(test::runSync(hookCallsWhenResultArrives([error]() { return failing(error); })), 2u);
}

TEST_F(VersionGate, FailuresAreReportedAndRethrownUnchanged)
{
    const auto error = std::make_exception_ptr(GrpcStatusError(9, QString("client_capability_disabled")));
    try {
        test::runSync(runWithVersionGate<gatetest::GatedResponse>([error]() { return failing(error); }));
        FAIL() << "no failure";
    } catch (const GrpcStatusError &e) {
        // Compares addresses, so a copy with the same code and text would not pass. The object
        // stays alive because error still holds it.
        EXPECT_EQ(&e, [&]() -> const void * {
            try {
                std::rethrow_exception(error);
            } catch (const GrpcStatusError &original) {
                return &original;
            }
        }());
    }
    ASSERT_EQ(hook.calls.size(), 1u);
    // A gRPC failure carries only its status message, which is therefore reported both as the code
    // and as the message.
    EXPECT_EQ(hook.calls[0].code, "client_capability_disabled");
    EXPECT_EQ(hook.calls[0].message, "client_capability_disabled");

    // Non-gRPC errors report their printed text untouched.
    hook.calls.clear();
    const auto appError = std::make_exception_ptr(AppException("client_update_required "));
    EXPECT_THROW(test::runSync(runWithVersionGate<gatetest::GatedResponse>([appError]() { return failing(appError); })),
                 AppException);
    ASSERT_EQ(hook.calls.size(), 1u);
    // The trailing space is gone from the code but kept in the message, which also has the
    // "Exception: " prefix of the printed error.
    EXPECT_EQ(hook.calls[0].code, "client_update_required");
    EXPECT_EQ(hook.calls[0].message, "Exception: client_update_required ");
}

TEST_F(VersionGate, ResponsesWithoutTheFieldsAndBrokenHooksChangeNothing)
{
    gatetest::ListOnly list;
    // The text would match in a message, but it sits in a repeated field that the gate does not
    // look at.
    list.add_items("client_version_blocked");
    EXPECT_EQ(test::runSync(runWithVersionGate<gatetest::ListOnly>([list]() { return answer(list); })).items_size(), 1);
    gatetest::WrongType wrong;
    wrong.set_message("client_version_blocked");
    // The message alone would match, yet with a numeric error_code nothing is reported.
    wrong.set_error_code(1);
    test::runSync(runWithVersionGate<gatetest::WrongType>([wrong]() { return answer(wrong); }));
    EXPECT_TRUE(hook.calls.empty());

    hook.fail = true;
    const auto sent = response("client_update_required", "m");
    EXPECT_EQ(test::runSync(runWithVersionGate<gatetest::GatedResponse>([sent]() { return answer(sent); })).message(),
              "m");
    // The text decides and not the status: 16 is reported just as 9 is above. The caller has to
    // get this error and not the one thrown by the hook.
    const auto error = std::make_exception_ptr(GrpcStatusError(16, QString("client_version_blocked")));
    EXPECT_THROW(test::runSync(runWithVersionGate<gatetest::GatedResponse>([error]() { return failing(error); })),
                 GrpcStatusError);
    EXPECT_EQ(hook.calls.size(), 2u);
}

TEST(VersionGateWithoutHook, PassesEverythingThrough)
{
    // This test has no fixture and g_hook is null here, so a recordHook left installed would write
    // through a null pointer.
    setVersionGateHook({});
    const auto sent = response("client_version_blocked", "x");
    EXPECT_EQ(
        test::runSync(runWithVersionGate<gatetest::GatedResponse>([sent]() { return answer(sent); })).error_code(),
        "client_version_blocked");
    const auto error = std::make_exception_ptr(GrpcStatusError(9, QString("client_version_blocked")));
    EXPECT_THROW(test::runSync(runWithVersionGate<gatetest::GatedResponse>([error]() { return failing(error); })),
                 GrpcStatusError);
}
