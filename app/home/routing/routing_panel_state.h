#pragma once

// The home screen's Apps and websites panel: the bypass regions, quick
// services and rule lists with the Exceptions sheet, per-app routing with the
// app selection screen, and the installed applications and their icons. The
// home state makes it as its child (`routing`) and hands in what the panel
// needs of the connect cycle: whether edits are locked, its snack bar and the
// re-apply of a running connection.

#include "home/routing/app_selection_screen_state.h"
#include "home/routing/home_routing_state.h"
#include "home/routing/routing_panel_view.h"
#include "home/routing/routing_services.h"

#include "core/async.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class UiHost;

// What the panel reads and opens; the home's services hand them in.
struct RoutingPanelServices {
    // None: nothing is loaded or stored.
    HomeRoutingSettings *settings = nullptr;
    HomeAppCatalog *apps = nullptr;
    // The icons the window's "appicon" provider draws (none: the panel keeps its own).
    AppIconCache *appIcons = nullptr;
    UiHost *ui = nullptr;
    AppSelectionTimings appSelectionTimings;
};

// What the panel asks of the home's connect cycle.
struct RoutingPanelHooks {
    // Edits are refused while connected, connecting or a connect runs.
    std::function<bool()> locked;
    // The home's snack bar with tap feedback (repeats within its window are dropped).
    std::function<void(const QString &)> showError;
    // Restarts a running connection so that the stored settings apply.
    std::function<QCoro::Task<>()> reapply;
};

class RoutingPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen makes its routing panel.")
    // Every value the panel shows. Namespace-qualified, so that qmllint finds the type.
    Q_PROPERTY(tavin::RoutingPanelView view READ view NOTIFY viewChanged)

public:
    RoutingPanelState(RoutingPanelServices services, RoutingPanelHooks hooks, QObject *parent = nullptr);

    // Reads the stored lists and the installed applications (not awaited).
    void start();

    const HomeRoutingState &routing() const { return m_routing; }
    bool locked() const { return m_hooks.locked && m_hooks.locked(); }
    RoutingPanelView view() const;
    QString exceptionsSummary() const;
    QString perAppRoutingSummary() const;
    QString perAppRoutingHint() const;
    bool isAppRoutingEnabled() const { return m_routing.appBypassMode != AppBypassMode::disabled; }

    Q_INVOKABLE void toggleExceptionsSection();
    Q_INVOKABLE void toggleAppRoutingSection();
    Q_INVOKABLE void tapDirectRegion(const QString &code);
    Q_INVOKABLE void tapConfigureExceptions();
    Q_INVOKABLE void tapPerAppRouting(bool on);
    Q_INVOKABLE void tapAppBypassMode(tavin::app_routing_mode::AppRoutingMode mode);
    Q_INVOKABLE void tapRemoveSelectedApp(const QString &id);
    Q_INVOKABLE void tapChooseApps();

    QCoro::Task<> loadBypassSettings();
    QCoro::Task<> loadAppRoutingSettings();
    QCoro::Task<> loadInstalledApps();
    QCoro::Task<> toggleDirectRegion(QString code);
    QCoro::Task<> openExceptionsSheet();
    QCoro::Task<> setPerAppRoutingEnabled(bool on);
    QCoro::Task<> setAppBypassMode(AppBypassMode mode);
    QCoro::Task<> removeSelectedApp(QString id);
    QCoro::Task<> chooseApps();
    QCoro::Task<> saveSelectedApps(QStringList ids);
    QCoro::Task<InstalledAppPage> loadInstalledAppsPage(int page = 1, QString query = QString());
    // Completed at once when the bytes are at hand; one shared load per id otherwise.
    std::shared_ptr<SharedResult<std::optional<QByteArray>>> appIcon(const InstalledApp &app);

signals:
    void viewChanged();

private:
    void primeSelectedAppIcons();
    void saveFailed(std::exception_ptr failure);
    void reapply();
    QCoro::Task<> restoreStoredExceptions(HomeRoutingState previous);
    QCoro::Task<> storeAppRouting(QStringList apps, AppBypassMode mode, bool withApps);
    QCoro::Task<> runIconLoad(InstalledApp app, QString key,
                              std::shared_ptr<SharedResult<std::optional<QByteArray>>> pending);

    RoutingPanelServices m_services;
    RoutingPanelHooks m_hooks;
    HomeRoutingState m_routing;
};

} // namespace tavin
