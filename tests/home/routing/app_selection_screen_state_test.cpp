/*
 * Drives AppSelectionScreenState with page and icon loads that stay pending until a test answers
 * them, so what the screen does between request and answer can be observed. The fixture passes a
 * ready first page and the loaders of HeldLoaders to the screen; each request is recorded in a
 * vector, and the test completes or fails the record by index, in whatever order the case needs.
 * The sizes of those vectors also show what was not requested. After an answer the tests wait for
 * the screen's state to change before they check it.
 */
#include "home/routing/app_selection_screen_state.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "settings/appearance_settings.h"

#include "common/wait_until.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavin;
using tavin::test::drainEvents;
using tavin::test::waitUntil;

namespace {

InstalledApp app(const QString &id)
{
    InstalledApp a;
    a.id = id;
    a.name = id;
    a.detail = id;
    return a;
}

// `total` matching applications named prefix0, prefix1, ...; the page's slice.
InstalledAppPage pageOf(int page, int total, const QString &prefix = QStringLiteral("app"))
{
    InstalledAppPage p;
    p.page = page;
    p.total = total;
    // Pages count from 1 and hold up to 100 items: page 3 of 250 runs from 200 to 249 and has 50,
    // and a page past the total is empty.
    for (int i = (page - 1) * 100; i < std::min(page * 100, total); ++i)
        p.items << app(prefix + QString::number(i));
    return p;
}

// Loaders whose answers the test gives, in any order.
struct HeldLoaders {
    struct PageCall {
        int page;
        QString query;
        std::shared_ptr<SharedResult<InstalledAppPage>> answer;
    };
    struct IconCall {
        QString id;
        std::shared_ptr<SharedResult<std::optional<QByteArray>>> answer;
    };
    std::vector<PageCall> pages;
    std::vector<IconCall> icons;

    // The request is recorded before the coroutine suspends, so a test sees it as soon as the
    // screen has called the loader. The coroutine holds its own reference to the answer, so growth
    // of the vector while it waits does no harm.
    QCoro::Task<InstalledAppPage> loadPage(int page, QString query)
    {
        auto answer = SharedResult<InstalledAppPage>::create();
        pages.push_back({page, query, answer});
        co_return co_await answer->wait();
    }
    QCoro::Task<std::optional<QByteArray>> loadIcon(InstalledApp a)
    {
        auto answer = SharedResult<std::optional<QByteArray>>::create();
        icons.push_back({a.id, answer});
        co_return co_await answer->wait();
    }
    AppSelectionLoaders loaders()
    {
        AppSelectionLoaders l;
        // Both lambdas capture this, so the HeldLoaders must outlive the screen that received
        // them. As a fixture member it does, because the tests keep their screens in locals.
        l.pageLoader = [this](int page, QString query) { return loadPage(page, std::move(query)); };
        l.iconLoader = [this](InstalledApp a) { return loadIcon(std::move(a)); };
        return l;
    }
    // Answers every icon load asked for so far.
    void answerIcons()
    {
        // Answered calls stay in the vector and are completed again here, so this depends on an
        // answer accepting a second complete().
        for (auto &call : icons)
            call.answer->complete(std::optional<QByteArray>());
    }
};

class AppSelectionStateTest : public ::testing::Test {
protected:
    // The expected counters and titles are English, and the locale belongs to a process-wide
    // instance, so it is pinned for each test and withdrawn afterwards.
    void SetUp() override { AppearanceSettings::instance().publishLocale(AppLanguage::en); }
    void TearDown() override { AppearanceSettings::instance().publishLocale(std::nullopt); }

    std::unique_ptr<AppSelectionScreenState> make(InstalledAppPage first, QStringList selection = {})
    {
        return std::make_unique<AppSelectionScreenState>(std::move(first), std::move(selection),
                                                         AppBypassMode::bypassSelected, held.loaders());
    }

    HeldLoaders held;
};

} // namespace

TEST_F(AppSelectionStateTest, PagesOnNearTheEndUntilEverythingIsLoaded)
{
    auto screen = make(pageOf(1, 250));
    EXPECT_EQ(screen->counterText(), "0 selected - 100/250");
    EXPECT_TRUE(screen->hasMore());
    EXPECT_EQ(screen->title(), "Apps on regular connection");

    // 420 lies just outside the range that triggers paging, and 300 is ignored because of the
    // false passed with it. 419 below is the first value that asks for a page.
    screen->onScroll(420);
    screen->onScroll(300, false);
    EXPECT_TRUE(held.pages.empty());
    screen->onScroll(419);
    ASSERT_EQ(held.pages.size(), 1u);
    EXPECT_EQ(held.pages[0].page, 2);
    // One next page at a time.
    screen->onScroll(0);
    screen->loadMore();
    EXPECT_EQ(held.pages.size(), 1u);

    held.pages[0].answer->complete(pageOf(2, 250));
    ASSERT_TRUE(waitUntil([&] { return !screen->loadingMore(); }));
    EXPECT_EQ(screen->loadedApps().size(), 200);
    EXPECT_EQ(screen->counterText(), "0 selected - 200/250");

    screen->loadMore();
    ASSERT_EQ(held.pages.size(), 2u);
    EXPECT_EQ(held.pages[1].page, 3);
    // A record already listed (any case) is not listed twice.
    InstalledAppPage third = pageOf(3, 250);
    // This page carries 51 records, APP7 and app200 to app249. APP7 matches app7 from the first
    // page, so the list grows from 200 to 250, not 251.
    third.items.prepend(app(QStringLiteral("APP7")));
    held.pages[1].answer->complete(third);
    ASSERT_TRUE(waitUntil([&] { return !screen->loadingMore(); }));
    EXPECT_EQ(screen->loadedApps().size(), 250);
    EXPECT_EQ(screen->counterText(), "0 selected");
    EXPECT_FALSE(screen->hasMore());
}

TEST_F(AppSelectionStateTest, KeystrokesWithinTheDebounceMakeOneSearch)
{
    EXPECT_EQ(make(pageOf(1, 250))->findChild<QTimer *>("searchDebounce")->interval(), 320);
    // The debounce never runs out by itself here: the test fires it.
    AppSelectionTimings timings;
    timings.searchDebounce = std::chrono::hours(1);
    auto screen = std::make_unique<AppSelectionScreenState>(pageOf(1, 250), QStringList(),
                                                            AppBypassMode::bypassSelected, held.loaders(), timings);
    auto *debounce = screen->findChild<QTimer *>("searchDebounce");
    ASSERT_NE(debounce, nullptr);
    for (const char *text : {"f", "fi", "fir"}) {
        screen->onQueryChanged(QString::fromLatin1(text));
        // Running the event loop here gives a search started too early the chance to show up in
        // held.pages.
        drainEvents();
        EXPECT_TRUE(debounce->isActive());
    }
    EXPECT_EQ(screen->query(), "fir");
    EXPECT_TRUE(held.pages.empty());

    // A QTimer fires when it receives a timer event with its own id, so this runs the real timeout
    // path at once. The id is valid only while the timer is active, which the loop has just
    // checked.
    QTimerEvent runOut(debounce->timerId());
    QCoreApplication::sendEvent(debounce, &runOut);
    drainEvents();
    EXPECT_FALSE(debounce->isActive());
    ASSERT_EQ(held.pages.size(), 1u);
    EXPECT_EQ(held.pages[0].query, "fir");
    EXPECT_EQ(held.pages[0].page, 1);
    EXPECT_TRUE(screen->searching());
}

TEST_F(AppSelectionStateTest, OnlyTheLatestSearchLands)
{
    auto screen = make(pageOf(1, 250));
    // Calling search() directly bypasses the debounce, so both requests are pending together and
    // can be answered in reverse order.
    auto older = screen->search(QStringLiteral("a"));
    auto newer = screen->search(QStringLiteral("b"));
    ASSERT_EQ(held.pages.size(), 2u);
    held.pages[1].answer->complete(pageOf(1, 3, QStringLiteral("b")));
    ASSERT_TRUE(waitUntil([&] { return !screen->searching(); }));
    held.pages[0].answer->complete(pageOf(1, 7, QStringLiteral("a")));
    // A dropped answer changes nothing that could be waited for, so a fixed pause gives the stale
    // result of 7 time to land if it were going to.
    QTest::qWait(20);
    ASSERT_EQ(screen->loadedApps().size(), 3);
    EXPECT_EQ(screen->loadedApps()[0].id, "b0");
    EXPECT_EQ(screen->total(), 3);

    // A failed search keeps the list and clears the indicator; refresh searches at once.
    screen->refresh();
    ASSERT_EQ(held.pages.size(), 3u);
    held.pages[2].answer->fail(std::make_exception_ptr(StateError(QStringLiteral("scan failed"))));
    ASSERT_TRUE(waitUntil([&] { return !screen->searching(); }));
    EXPECT_EQ(screen->loadedApps().size(), 3);
}

TEST_F(AppSelectionStateTest, ANextPageOvertakenBySearchIsDroppedAndLoadMoreWorksAgain)
{
    auto screen = make(pageOf(1, 250));
    screen->loadMore();
    ASSERT_EQ(held.pages.size(), 1u);
    screen->onQueryChanged(QStringLiteral("app1"));
    // This query goes through the real 320 ms debounce; 2000 is only the upper limit of the wait.
    ASSERT_TRUE(waitUntil([&] { return held.pages.size() == 2u; }, 2000));
    // No next page while a search runs.
    screen->loadMore();
    ASSERT_EQ(held.pages.size(), 2u);
    held.pages[1].answer->complete(pageOf(1, 150, QStringLiteral("app1-")));
    ASSERT_TRUE(waitUntil([&] { return !screen->searching(); }));
    // The overtaken page is answered after the search has landed. Its 100 records must be dropped,
    // and loadingMore() must end up false, or the loadMore() below would be refused.
    held.pages[0].answer->complete(pageOf(2, 250));
    ASSERT_TRUE(waitUntil([&] { return !screen->loadingMore(); }));
    EXPECT_EQ(screen->loadedApps().size(), 100);
    EXPECT_EQ(screen->loadedApps()[0].id, "app1-0");

    screen->loadMore();
    ASSERT_EQ(held.pages.size(), 3u);
    EXPECT_EQ(held.pages[2].page, 2);
    EXPECT_EQ(held.pages[2].query, "app1");
    // A failed next page leaves "Load more" usable.
    held.pages[2].answer->fail(std::make_exception_ptr(StateError(QStringLiteral("scan failed"))));
    ASSERT_TRUE(waitUntil([&] { return !screen->loadingMore(); }));
    EXPECT_TRUE(screen->hasMore());
    screen->loadMore();
    EXPECT_EQ(held.pages.size(), 4u);
}

TEST_F(AppSelectionStateTest, IconsAreAskedForSixAtATimeAndAnOlderWalkStops)
{
    InstalledAppPage first = pageOf(1, 14);
    auto screen = make(first);
    // The icon walk starts while the screen is built, so no wait is needed. Fourteen records make
    // batches of 6, 6 and 2.
    ASSERT_EQ(held.icons.size(), 6u);
    EXPECT_EQ(held.icons[5].id, "app5");
    // The batch completes only when all six have.
    for (int i = 0; i < 5; ++i)
        held.icons[size_t(i)].answer->complete(std::nullopt);
    QTest::qWait(20);
    EXPECT_EQ(held.icons.size(), 6u);
    held.icons[5].answer->complete(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return held.icons.size() == 12u; }));

    // A search result starts a new walk; the old one ends after its batch.
    auto searching = screen->search(QStringLiteral("x"));
    held.pages[0].answer->complete(pageOf(1, 8, QStringLiteral("x")));
    ASSERT_TRUE(waitUntil([&] { return held.icons.size() == 18u; }));
    EXPECT_EQ(held.icons[12].id, "x0");
    held.answerIcons();
    // Completing all 18 calls lets the search's walk ask for x6 and x7, which makes 20. Had the
    // first walk gone on with app12 and app13, there would be 22.
    ASSERT_TRUE(waitUntil([&] { return held.icons.size() == 20u; }));
    held.answerIcons();
    QTest::qWait(30);
    EXPECT_EQ(held.icons.size(), 20u) << "the first walk's third batch never started";
}

TEST_F(AppSelectionStateTest, SelectionKeepsOrderAndOnlyApplyReturnsIt)
{
    // The repeated app1 collapses into one, while ghost stays selected although no loaded record
    // has that id.
    auto screen = make(pageOf(1, 5), {"app1", "app1", "ghost"});
    EXPECT_EQ(screen->selectedIds(), (QStringList{"app1", "ghost"}));
    EXPECT_EQ(screen->counterText(), "2 selected");
    QSignalSpy ticks(screen->rows(), &QAbstractItemModel::dataChanged);
    screen->toggleSelection(QStringLiteral("app3"));
    screen->toggleSelection(QStringLiteral("app1"));
    // Exact ids: another case is another id.
    screen->toggleSelection(QStringLiteral("APP3"));
    // Deselecting app1 keeps the order of the others, and new ids go to the end.
    EXPECT_EQ(screen->selectedIds(), (QStringList{"ghost", "app3", "APP3"}));
    EXPECT_EQ(ticks.size(), 2) << "one row each for app3 and app1; APP3 has no row";
    EXPECT_TRUE(screen->rows()->data(screen->rows()->index(3), AppRowsModel::CheckedRole).toBool());
    screen->reset();
    EXPECT_TRUE(screen->selectedIds().isEmpty());
    EXPECT_FALSE(screen->rows()->data(screen->rows()->index(3), AppRowsModel::CheckedRole).toBool());
}
