// The account page for scripts/bench-account (a benchmark program, not a
// test), over a session of the TLS test server with 50 transactions and an
// inactive subscription (the "Buy" badge and its glow shown). It prints the
// time from opening "account" to its first frame, from the History button to
// the history sheet's first frame and to the frame with its 50 rows, and its
// own CPU share over `seconds` with the page shown, then hidden, and, for
// comparison, hidden before any page was opened (the server's own share).
#include "billing/account/account_screen_state.h"
#include "billing/billing_harness.h"
#include "billing/billing_routes.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "core/async.h"
#include "common/cpu_share.h"
#include "common/quick_item_checks.h"
#include "billing/billing_bench_window.h"
#include "core/screen_services.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

using namespace tavin;
using tavin::test::cpuShareOver;
using tavin::test::findItem;
using namespace std::chrono_literals;

namespace {

// Completes with the elapsed time of `clock` at the window's next frame.
QCoro::Task<qint64> nextFrameAt(QQuickView &view, const QElapsedTimer &clock)
{
    auto swapped = SharedResult<qint64>::create();
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [swapped, &clock] { swapped->complete(clock.elapsed()); },
        Qt::SingleShotConnection);
    view.update();
    co_return co_await swapped->wait();
}

paymentgateway::ListMyAccountTransactionsResponse fiftyTransactions()
{
    paymentgateway::ListMyAccountTransactionsResponse list;
    list.set_success(true);
    for (int i = 0; i < 50; ++i) {
        auto *info = list.add_transactions();
        info->set_kind(i % 3 == 0 ? "TOP_UP" : i % 3 == 1 ? "subscription" : "promo_code");
        info->set_amount_rub(i % 3 == 1 ? "-299" : QString::number(100 + i * 10).toStdString());
        info->set_created_at_unix(1741154820 - i * 86400);
    }
    return list;
}

QCoro::Task<> run(QQuickView &view, QuickUiHost &host, test::BillingHarness &h, int seconds)
{
    co_await delay(1000ms);
    // What the process spends without the page: the TLS test server's threads and the session.
    view.hide();
    co_await delay(500ms);
    const double baseline = co_await cpuShareOver(seconds);
    view.show();
    co_await delay(1000ms);
    QElapsedTimer clock;
    std::vector<qint64> opens;
    for (int i = 0; i < 5; ++i) {
        clock.start();
        host.open(ui_routes::account);
        opens.push_back(co_await nextFrameAt(view, clock));
        co_await delay(700ms);
        if (i < 4) {
            host.clearToRoot();
            co_await delay(300ms);
        }
    }
    std::sort(opens.begin(), opens.end());
    std::printf("\"account\" to its first frame: median %lld ms, worst %lld ms (5 openings)\n", (long long)opens[2],
                (long long)opens.back());

    QQuickItem *page = findItem(view.contentItem(), QStringLiteral("accountPage"));
    auto *screen = page ? page->findChild<AccountScreenState *>() : nullptr;
    if (!screen) {
        std::printf("no account page\n");
        co_return;
    }
    const int routesBefore = host.routeCount();
    clock.start();
    screen->openHistory();
    const qint64 sheetFrame = co_await nextFrameAt(view, clock);
    qint64 rowsFrame = -1;
    for (int i = 0; i < 500 && rowsFrame < 0; ++i) {
        QQuickItem *list = findItem(view.contentItem(), QStringLiteral("transactionHistoryList"));
        if (list && list->property("count").toInt() == 50 && host.routeCount() > routesBefore) {
            rowsFrame = co_await nextFrameAt(view, clock);
            break;
        }
        co_await delay(2ms);
    }
    std::printf("History to the sheet's first frame: %lld ms; to the frame with its 50 rows: %lld ms\n",
                (long long)sheetFrame, (long long)rowsFrame);
    host.pop();
    co_await delay(1000ms);

    const double visible = co_await cpuShareOver(seconds);
    std::printf("account page with the badge glow, visible: %.1f %% of a core\n", visible);
    view.hide();
    co_await delay(500ms);
    const double hidden = co_await cpuShareOver(seconds);
    std::printf("account page hidden: %.1f %% of a core\n", hidden);
    std::printf("without the page (window hidden; the test server and the session): %.1f %% of a core\n", baseline);
    std::fflush(stdout);
    view.show();
    host.clearToRoot();
    co_await delay(300ms);
    // The page's loads end before the server goes.
    co_await h.payments.loadAccount();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    test::TestPki::instance();
    test::BillingHarness h;
    h.server().setFallback(test::paths::listSubscriptions, test::ScriptedAnswer::reply(test::plansAnswer()));
    h.server().setFallback(test::paths::snapshot, test::ScriptedAnswer::reply(test::snapshotAnswer(false)));
    h.server().setFallback(test::kTransactions, test::ScriptedAnswer::reply(fiftyTransactions()));
    h.session.signInToAuthorized();
    test::runSync(h.controller().refreshSession());

    QQuickView view;
    QuickUiHost *host = test::loadBillingBenchWindow(view);
    if (!host)
        return 1;
    ScopedScreenServices<AccountScreenServices> services([&] {
        return AccountScreenServices{&h.controller(), &h.payments, host, {}, {}};
    });
    view.show();
    QTimer::singleShot(0, [&] {
        spawnLogged(
            [](QQuickView &v, QuickUiHost &ui, test::BillingHarness &harness, int s) -> QCoro::Task<> {
                co_await run(v, ui, harness, s);
                QCoreApplication::quit();
            }(view, *host, h, seconds),
            QStringLiteral("Account benchmark"));
    });
    return app.exec();
}
