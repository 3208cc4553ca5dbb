// The plans sheet for scripts/bench-plans (a benchmark program, not a test):
// five plan cards (six sweeping bands with the header) in a window of the
// test root. It measures its own CPU time over `seconds` with the sheet
// shown, then hidden, and the time from a pick to the payment sheet's first
// frame beyond the 160 ms pause, and prints one line per figure.
#include "billing/billing_routes.h"
#include "billing/payments/payment_controller.h"
#include "billing/payment_sheet/payment_sheet.h"
#include "billing/plans/subscription_plans_sheet.h"

#include "core/async.h"
#include "common/cpu_share.h"
#include "billing/billing_bench_window.h"
#include "ui/quick_ui_host.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <ctime>

// A statically linked QML module is registered only if the executable refers to its plugin class;
// without these imports the linker may drop it and QML that imports it fails to load.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_BillingPlugin)

using namespace tavin;
using tavin::test::cpuShareOver;
using namespace std::chrono_literals;

namespace {

SubscriptionPlan plan(int i)
{
    SubscriptionPlan p;
    p.id = QStringLiteral("bench-%1").arg(i);
    p.name = QStringLiteral("Plan %1").arg(i);
    p.price = 99 * (i + 1);
    p.durationDays = 7 * (i + 1);
    p.planMode = QStringLiteral("TAVIN_5G");
    p.billable = true;
    return p;
}

QCoro::Task<> run(QQuickView &view, QuickUiHost &host, int seconds)
{
    QElapsedTimer pick;
    // Stays -1 until the payment sheet's frame is seen; the polling loop below ends on the first
    // value that is not negative.
    qint64 frameAt = -1;
    SubscriptionPlansSheet sheet;
    for (int i = 0; i < 5; ++i)
        sheet.plans.append(plan(i));
    sheet.onPlanSelected = [&](SubscriptionPlan chosen) -> QCoro::Task<> {
        co_await delay(160ms);
        // The handle is shared because the lambda is built before connect() returns, and it needs
        // the finished handle to disconnect itself. Connecting before showPaymentSheet() keeps the
        // route change from being missed.
        const auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&host, &QuickUiHost::routesChanged, &view, [&, connection] {
            QObject::disconnect(*connection);
            // Frames are watched only once the routes have changed, so a frame of the plans sheet
            // alone does not count; disconnecting at the first one keeps later frames from
            // overwriting the time.
            const auto frame = std::make_shared<QMetaObject::Connection>();
            *frame = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&, frame] {
                QObject::disconnect(*frame);
                frameAt = pick.elapsed();
            });
        });
        PaymentSheet payment;
        payment.paymentController = &PaymentController::instance();
        payment.plan = chosen;
        co_await showPaymentSheet(host, std::move(payment));
    };
    QPointer<SubscriptionPlansSheetState> state;
    auto shown = showSubscriptionPlansSheet(host, sheet, {}, [&](SubscriptionPlansSheetState *s) { state = s; });
    // Lets the opening work finish, so that it is not counted in the steady figure.
    co_await delay(1500ms);
    const double visible = co_await cpuShareOver(seconds);
    std::printf("plans sheet visible: %.1f %% of a core\n", visible);
    view.hide();
    co_await delay(500ms);
    const double hidden = co_await cpuShareOver(seconds);
    std::printf("plans sheet hidden: %.1f %% of a core\n", hidden);
    view.show();
    co_await delay(1000ms);
    pick.start();
    state->pick(0);
    // Polls for about 4 s at most (400 × 10 ms), giving the event loop a turn to render between
    // checks.
    for (int i = 0; i < 400 && frameAt < 0; ++i)
        co_await delay(10ms);
    std::printf("pick to the payment sheet's first frame: %lld ms (%lld ms beyond the 160 ms pause)\n",
                (long long)frameAt, (long long)(frameAt - 160));
    std::fflush(stdout);
    // Ends the open routes so that `shown` can finish; it is awaited while the locals captured by
    // onPlanSelected still exist.
    host.clearToRoot();
    co_await std::move(shown);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    QQuickView view;
    QuickUiHost *host = test::loadBillingBenchWindow(view);
    if (!host)
        return 1;
    view.show();
    // Starts the run from inside the event loop, since quit() has no effect before exec().
    QTimer::singleShot(0, [&] {
        // The lambda takes parameters instead of captures: they are kept in the coroutine's frame,
        // while captures would die with the temporary lambda at its first suspension.
        spawnLogged(
            [](QQuickView &v, QuickUiHost &h, int s) -> QCoro::Task<> {
                co_await run(v, h, s);
                QCoreApplication::quit();
            }(view, *host, seconds),
            QStringLiteral("Plans benchmark"));
    });
    return app.exec();
}
