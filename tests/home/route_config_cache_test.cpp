// The process's route configurations across sessions and subscriptions: what
// was fetched for one session or one subscription is never served under the
// next, also when its answer arrives late.
#include "home/route_config_cache.h"

#include "home_fakes.h"
#include "common/run_sync.h"
#include "common/wait_until.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tavin;
using namespace tavin::test;

namespace {

Json configNamed(const char *name) { return Json{{"issuedFor", name}}; }

// One backend: each fetch waits for its own answer; `started` counts the fetches the cache ran.
struct HeldFetches {
    std::function<QCoro::Task<Json>()> next()
    {
        auto answer = SharedResult<Json>::create();
        answers.push_back(answer);
        return [this, answer] {
            ++started;
            return awaitResult(answer);
        };
    }
    std::vector<std::shared_ptr<SharedResult<Json>>> answers;
    int started = 0;
};

// A call under way; its answer lands in `answer`.
struct Call {
    std::shared_ptr<std::optional<Json>> answer = std::make_shared<std::optional<Json>>();
    bool answered() const { return answer->has_value(); }
    std::string issuedFor() const { return answered() ? (**answer)["issuedFor"].get<std::string>() : "(none)"; }
};

QCoro::Task<> collect(QCoro::Task<Json> call, std::shared_ptr<std::optional<Json>> into)
{
    *into = co_await std::move(call);
}

Call start(RouteConfigCache &cache, qint64 id, std::function<QCoro::Task<Json>()> fetch)
{
    Call call;
    spawnLogged(collect(cache.configFor(id, std::move(fetch)), call.answer), QStringLiteral("A configuration"));
    return call;
}

class RouteConfigCacheTest : public ::testing::Test {
public:
    void signOutAndIn()
    {
        session.current = AuthGateStatus::unauthenticated;
        emit session.statusChanged();
        session.current = AuthGateStatus::authorized;
        emit session.statusChanged();
    }

    FakeSession session;
    RouteConfigCache cache{&session};
    HeldFetches backend;
};

// A request of the old session that answers after the sign-out reaches only
// the call that made it: the next session fetches its own, and keeps it.
TEST_F(RouteConfigCacheTest, AnAnswerForTheOldSessionIsNeverServedToTheNext)
{
    const Call old = start(cache, 1, backend.next());
    signOutAndIn();
    const Call fresh = start(cache, 1, backend.next());
    ASSERT_EQ(backend.started, 2) << "the new session shared the old session's request";

    backend.answers[0]->complete(configNamed("old session"));
    ASSERT_TRUE(waitUntil([&] { return old.answered(); }));
    EXPECT_EQ(old.issuedFor(), "old session");
    EXPECT_FALSE(cache.contains(1));

    backend.answers[1]->complete(configNamed("new session"));
    ASSERT_TRUE(waitUntil([&] { return fresh.answered(); }));
    EXPECT_EQ(fresh.issuedFor(), "new session");
    EXPECT_EQ(runSync(cache.configFor(1, backend.next())).value("issuedFor", ""), "new session");
    EXPECT_EQ(backend.started, 2);
}

TEST_F(RouteConfigCacheTest, ASubscriptionChangeDropsWhatWasFetchedUnderTheOldOne)
{
    // Kept across session checks that change nothing.
    auto first = backend.next();
    backend.answers[0]->complete(configNamed("first plan"));
    EXPECT_EQ(runSync(cache.configFor(1, first)).value("issuedFor", ""), "first plan");
    emit session.statusChanged();
    EXPECT_TRUE(cache.contains(1));

    // A request under way when the subscription changes is not kept either.
    const Call late = start(cache, 2, backend.next());
    emit session.subscriptionChanged();
    EXPECT_FALSE(cache.contains(1));
    backend.answers[1]->complete(configNamed("first plan"));
    ASSERT_TRUE(waitUntil([&] { return late.answered(); }));
    EXPECT_FALSE(cache.contains(2));

    auto renewed = backend.next();
    backend.answers[2]->complete(configNamed("renewed"));
    EXPECT_EQ(runSync(cache.configFor(1, renewed)).value("issuedFor", ""), "renewed");
    EXPECT_EQ(runSync(cache.configFor(1, backend.next())).value("issuedFor", ""), "renewed");
    EXPECT_EQ(backend.started, 3);
}

} // namespace
