#include "home/main_page_state.h"

#include "home/home_routes.h"
#include "home/routing/routing_routes.h"

#include "core/async.h"
#include "ui/quick_ui_host.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace tavin {

namespace {

QCoro::Task<> refreshIgnoringFailures(std::function<QCoro::Task<>()> refresh)
{
    Outcome<void> refreshed = co_await outcomeOf(refresh());
    Q_UNUSED(refreshed)
}

} // namespace

MainPageState::MainPageState(QObject *parent) : MainPageState(homeBillingHooks(), parent) {}

MainPageState::MainPageState(HomeBillingHooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
    QTimer::singleShot(0, this, [this] {
        if (m_hooks.refreshOnStart)
            spawnLogged(refreshIgnoringFailures(m_hooks.refreshOnStart), QStringLiteral("Main page refresh"));
    });
}

void registerHomeRoutes()
{
    const QUrl dialog(QStringLiteral("qrc:/qt/qml/Tavin/Home/HomeDialog.qml"));
    registerRoute(QStringLiteral("home.unstable"), dialog);
    registerRoute(QStringLiteral("home.conflict"), dialog);
    registerLocationPickerRoute();
    registerRoutingRoutes();
}

} // namespace tavin
