// The policy service against the local TLS test server: what it sends, how
// refreshes are shared and cached, how failures and version errors move the
// mode. Time comes from a clock the test moves.
#include "common/manual_clock.h"
#include "common/session_test_support.h"
#include "common/version_policy_rig.h"

#include "settings/appearance_settings.h"

#include <QDateTime>

#include <limits>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;
using usermanager::GetClientVersionPolicyResponse;

namespace {

// Drives the version policy service through calls to a scripted server: tests queue answers or
// failures, refresh, and then compare the mode, the number of fetches and the number of published
// changes. An Env ties clock, server, API and service together, and a new one starts with no
// policy. Moving the clock by hand makes the cache limits exact to the millisecond. Held answers
// stop a call halfway, so that a test can let other work join it or see that its caller still
// waits. Snapshots and the mapping of decisions are also tested directly, without the server.
const std::string kSubscriptions = "/usermanager.UserManager/ListSubscriptions";

// The order of the members matters. rig takes the address of clock and a callback that reads
// testBinding, so both come before it, and the references after it bind to parts of rig. The
// callback and the signal handler capture this, so an Env must stay where it was built.
struct Env {
    ManualClock clock{1'800'000'000'000};
    bool testBinding = false;
    VersionPolicyRig rig{&clock, {}, [this] { return testBinding; }};
    TestBackendServer &server = rig.server;
    BackendApi &api = rig.api;
    ClientVersionPolicyService &service = rig.policy;
    int changes = 0;

    Env()
    {
        QObject::connect(&service, &ClientVersionPolicy::policyChanged, [this] { ++changes; });
    }
    // The destructor's body runs before the members are destroyed, so the process-wide policy is
    // cleared while the service it may point to still exists.
    ~Env() { setClientVersionPolicy(nullptr); }

    void answer(GetClientVersionPolicyResponse response) { rig.answer(response); }
    void fail() { rig.fail(); }
    size_t fetches() const { return rig.fetches(); }
    ClientVersionPolicyMode mode() const { return service.policy().mode(); }
};

// Parameters, not lambda captures: the coroutine outlives the expression that starts it.
QCoro::Task<> listAndNote(BackendApi *api, ClientVersionPolicyService *service, bool *returned,
                          ClientVersionPolicyMode *modeOnReturn)
{
    // The results are written once the call has come back, so the recorded mode is the one a real
    // caller would find on return.
    co_await api->listSubscriptions();
    *returned = true;
    *modeOnReturn = service->policy().mode();
}

} // namespace

TEST(ClientVersionPolicy, SendsTheChosenLanguageOrNothing)
{
    Env e;
    AppearanceSettings &appearance = AppearanceSettings::instance();
    appearance.publishLocale(AppLanguage::ru);
    runSync(e.service.refresh(true));
    // The settings object is shared by the whole process, so this also leaves no language behind
    // for later tests.
    appearance.publishLocale(std::nullopt);
    // Forced, so that a cached answer cannot take the place of the second request.
    runSync(e.service.refresh(true));
    const auto calls = callsOf(e.server, kVersionPolicy);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].request<usermanager::GetClientVersionPolicyRequest>().locale(), "ru");
    EXPECT_EQ(calls[1].request<usermanager::GetClientVersionPolicyRequest>().locale(), "");
}

TEST(ClientVersionPolicy, GateOpeningAndTwoFeatureChecksShareOneCall)
{
    Env e;
    auto hold = std::make_shared<Hold>();
    GetClientVersionPolicyResponse response = policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED);
    // Padding and case differ between this label and the query below; both have to be reduced to
    // promo_code_v1 for the feature to count as disabled.
    response.add_features_disabled("  Promo_Code_V1 ");
    e.server.enqueue(kVersionPolicy, ScriptedAnswer::reply(response).heldBy(hold));

    // The three tasks are started here and awaited later. The held answer keeps the fetch open
    // meanwhile, so the feature checks join it instead of making their own.
    auto gate = e.service.refresh(true);
    auto payment = e.service.isFeatureAllowed(QStringLiteral("payment_v1"));
    auto promo = e.service.isFeatureAllowed(QStringLiteral(" PROMO_code_v1\t"));
    // A wait of 0 ms is a poll: it does not block the thread that the pending coroutines need to
    // get their request out.
    ASSERT_TRUE(runSync(eventually([&] { return hold->waitUntilReached(0ms); }, 10s)));
    hold->release();
    runSync(std::move(gate));
    EXPECT_TRUE(runSync(std::move(payment)));
    EXPECT_FALSE(runSync(std::move(promo)));
    EXPECT_EQ(e.fetches(), 1u);
    EXPECT_EQ(e.changes, 1);
    // The empty label is judged by the mode alone.
    e.answer(response);
    EXPECT_TRUE(runSync(e.service.isFeatureAllowed(QStringLiteral("  "))));
}

TEST(ClientVersionPolicy, FirstFailureFailsOpenAndIsNeverFresh)
{
    Env e;
    e.fail();
    runSync(e.service.refresh());
    // With no earlier policy to keep, the failure gives supported without a response, and this is
    // published as a change.
    EXPECT_EQ(e.mode(), ClientVersionPolicyMode::supported);
    EXPECT_FALSE(e.service.policy().response().has_value());
    EXPECT_EQ(e.changes, 1);
    // A non-forced refresh asks again: the fail-open snapshot is never fresh.
    e.fail();
    runSync(e.service.refresh());
    EXPECT_EQ(e.fetches(), 2u);
    // The feature check meets a failure as well and still allows the feature: the mode is
    // supported and no response lists it as disabled.
    e.fail();
    EXPECT_TRUE(runSync(e.service.isFeatureAllowed(QStringLiteral("payment_v1"))));
}

TEST(ClientVersionPolicy, LaterFailureKeepsTheBuildBlocked)
{
    Env e;
    e.answer(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED));
    runSync(e.service.refresh(true));
    // Kept to show below that a failed refresh leaves the old snapshot as it was, fetch time
    // included, so the snapshot does not look newer than it is.
    const QDateTime fetchedAt = *e.service.policy().fetchedAt();
    EXPECT_EQ(e.service.userMessage(), "This Tavin VPN build has been disabled. Install the current version.");
    e.clock.advance(1h);
    e.fail();
    // Unlike a first failure, a later one does not open the gate; otherwise a blocked build would
    // work again whenever the backend could not be reached.
    EXPECT_FALSE(runSync(e.service.isFeatureAllowed(QStringLiteral("vpn_connection_v1"))));
    EXPECT_EQ(e.mode(), ClientVersionPolicyMode::blocked);
    EXPECT_EQ(*e.service.policy().fetchedAt(), fetchedAt);
    EXPECT_EQ(e.changes, 1);
}

TEST(ClientVersionPolicy, TimeToLiveOnTheInjectedClock)
{
    Env e;
    // Zero (and so absent) gives six hours.
    e.answer(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED, {.ttlSeconds = 0}));
    runSync(e.service.refresh());
    EXPECT_EQ(e.service.policy().cacheTtl(), 21600s);
    // One millisecond short of 21600 s the snapshot is fresh and nothing is fetched. The next
    // millisecond makes its age equal to the TTL, and that already counts as stale.
    e.clock.advance(21600s - 1ms);
    runSync(e.service.refresh());
    EXPECT_EQ(e.fetches(), 1u);
    e.clock.advance(1ms);
    e.answer(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED, {.ttlSeconds = 1}));
    runSync(e.service.refresh());
    EXPECT_EQ(e.fetches(), 2u);

    // One second.
    EXPECT_EQ(e.service.policy().cacheTtl(), 1s);
    // The same edge at one second: an age of 999 ms is served from the cache, 1000 ms is fetched
    // again.
    e.clock.advance(999ms);
    runSync(e.service.refresh());
    EXPECT_EQ(e.fetches(), 2u);
    e.clock.advance(1ms);
    // Unchanged answers are published all the same.
    e.answer(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED, {.ttlSeconds = 1}));
    runSync(e.service.refresh());
    EXPECT_EQ(e.fetches(), 3u);
    // Three fetches gave three changes; the two refreshes served from the cache published nothing.
    EXPECT_EQ(e.changes, 3);

    // A fetch time in the future counts as fresh; a negative TTL (sent as a
    // 32-bit integer, read back through the unsigned field) is the default.
    ClientVersionPolicySnapshot future(
        ClientVersionPolicyMode::supported,
        policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED, {.ttlSeconds = -5}),
        e.clock.now().addDays(3));
    EXPECT_TRUE(future.isCacheFresh(e.clock.now()));
    EXPECT_EQ(future.cacheTtl(), 21600s);
}

TEST(ClientVersionPolicy, FreshnessAtTheEndsOfTheTimeRange)
{
    // Times as far apart as QDateTime allows: their difference in
    // milliseconds does not fit in 64 bits.
    const qint64 far = std::numeric_limits<qint64>::max() / 2 + 1000;
    const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    // The first two rows are 2 * far apart, 1999 more than the largest qint64. A difference that
    // wrapped round would change sign and swap their answers: the old snapshot would look fetched
    // in the future and so fresh, the future one stale.
    struct Case {
        const char *name;
        qint64 fetchedMs, nowMs;
        bool fresh;
    } cases[] = {
        {"fetched at the far past, read at the far future", -far, far, false},
        {"fetched at the far future, read at the far past", far, -far, true},
        {"fetched at the far past, read now", -far, 0, false},
        {"fetched one millisecond before the end of the TTL", 0, 21600 * 1000 - 1, true},
        {"fetched exactly one TTL ago", 0, 21600 * 1000, false},
    };
    for (const Case &c : cases) {
        // Makes sure QDateTime kept the extreme times exactly; a changed value would mean the row
        // no longer tests the end of the range.
        ASSERT_EQ(at(c.fetchedMs).toMSecsSinceEpoch(), c.fetchedMs) << c.name;
        ASSERT_EQ(at(c.nowMs).toMSecsSinceEpoch(), c.nowMs) << c.name;
        const ClientVersionPolicySnapshot snapshot(ClientVersionPolicyMode::supported,
                                                   policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED),
                                                   at(c.fetchedMs));
        EXPECT_EQ(snapshot.isCacheFresh(at(c.nowMs)), c.fresh) << c.name;
    }
}

TEST(ClientVersionPolicy, DecisionsToModes)
{
    // 0 is the unspecified decision and 9 is not in the enum's list. Both give supported, so an
    // answer this client does not understand does not lock the user out.
    const std::vector<std::pair<int, ClientVersionPolicyMode>> rows{
        {0, ClientVersionPolicyMode::supported},  {1, ClientVersionPolicyMode::supported},
        {2, ClientVersionPolicyMode::softUpdate}, {3, ClientVersionPolicyMode::updateRequired},
        {4, ClientVersionPolicyMode::blocked},    {9, ClientVersionPolicyMode::supported},
    };
    for (const auto &[decision, mode] : rows) {
        GetClientVersionPolicyResponse response;
        response.set_decision(static_cast<usermanager::ClientVersionPolicyDecision>(decision));
        EXPECT_EQ(policyModeFromDecision(response), mode) << decision;
    }
}

// A call answered "client_capability_disabled" returns to its caller only
// after the forced refresh, with the build gated locally.
TEST(ClientVersionPolicy, CapabilityDisabledGatesBeforeTheCallReturns)
{
    Env e;
    // Makes this service the process-wide policy, through which the refused API call reaches it;
    // the other tests call the service directly.
    e.service.install();
    usermanager::ListSubscriptionsResponse refused;
    refused.set_success(false);
    refused.set_error_code("client_capability_disabled");
    e.server.enqueue(kSubscriptions, ScriptedAnswer::reply(refused));
    auto hold = std::make_shared<Hold>();
    // The refresh is answered with supported, so the updateRequired seen at the end can only come
    // from the refused call's error code.
    e.server.enqueue(
        kVersionPolicy,
        ScriptedAnswer::reply(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED)).heldBy(hold));

    bool returned = false;
    ClientVersionPolicyMode modeOnReturn = ClientVersionPolicyMode::unknown;
    // Starts the call without waiting for it. The coroutine writes through these pointers when it
    // ends, so both locals must live until the task has been awaited.
    auto call = listAndNote(&e.api, &e.service, &returned, &modeOnReturn);
    ASSERT_TRUE(runSync(eventually([&] { return hold->waitUntilReached(0ms); }, 10s)));
    // Handles the pending events first, so that a call returning too early would be caught by the
    // check of returned.
    drainEvents();
    EXPECT_FALSE(returned);
    hold->release();
    runSync(std::move(call));
    EXPECT_EQ(modeOnReturn, ClientVersionPolicyMode::updateRequired);
    ASSERT_TRUE(e.service.policy().response());
    EXPECT_EQ(e.service.policy().response()->reason_code(), "client_capability_disabled");
    // The locally made snapshot has the default lifetime of six hours.
    EXPECT_EQ(e.service.policy().cacheTtl(), 21600s);
}

TEST(ClientVersionPolicy, VersionErrorsChooseModeAndReason)
{
    struct Row {
        const char *code;
        const char *message;
        ClientVersionPolicyMode mode;
        const char *reason;
    };
    // With an empty code the message is searched, ignoring case and surrounding words. In the last
    // row the message is what marks the error as a version error, since the code names none, yet
    // mode and reason follow the code and come out as the general update.
    const std::vector<Row> rows{
        {"", "Server says CLIENT_Version_Blocked now", ClientVersionPolicyMode::blocked, "client_version_blocked"},
        {"client_capability_disabled", "", ClientVersionPolicyMode::updateRequired, "client_capability_disabled"},
        // The non-empty code is examined, not the message.
        {"validation_failed", "client_version_blocked", ClientVersionPolicyMode::updateRequired,
         "client_update_required"},
    };
    for (const Row &row : rows) {
        Env e;
        e.answer(policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_SUPPORTED));
        runSync(e.service.handleVersionGateError(QString::fromUtf8(row.code), QString::fromUtf8(row.message)));
        EXPECT_EQ(e.mode(), row.mode) << row.message;
        ASSERT_TRUE(e.service.policy().response());
        EXPECT_EQ(e.service.policy().response()->reason_code(), row.reason);
        // One change for the supported answer that was fetched and one for the local gate put over
        // it.
        EXPECT_EQ(e.changes, 2);
    }

    // The backend already blocks: its own snapshot stands.
    Env e;
    GetClientVersionPolicyResponse blocked = policyAnswer(usermanager::CLIENT_VERSION_POLICY_DECISION_BLOCKED);
    blocked.set_body("  Go get the new one.  ");
    e.answer(blocked);
    runSync(e.service.handleVersionGateError(QStringLiteral("client_update_required"), {}));
    EXPECT_EQ(e.mode(), ClientVersionPolicyMode::blocked);
    // A locally made snapshot would carry client_update_required here; the empty reason shows that
    // the server's own was left in place.
    EXPECT_EQ(e.service.policy().response()->reason_code(), "");
    EXPECT_EQ(e.service.userMessage(), "Go get the new one.");

    // Not a version error: nothing is asked.
    Env quiet;
    runSync(quiet.service.handleVersionGateError(QStringLiteral("unauthorized"), QStringLiteral("nope")));
    EXPECT_EQ(quiet.fetches(), 0u);
}

TEST(ClientVersionPolicy, UnderTheHarnessAnUnknownPolicyAllowsAtOnce)
{
    Env e;
    e.testBinding = true;
    // No answer is queued, and the zero fetches show that the check was settled while the policy
    // was still unknown.
    EXPECT_TRUE(runSync(e.service.isFeatureAllowed(QStringLiteral("payment_v1"))));
    EXPECT_EQ(e.fetches(), 0u);
}
