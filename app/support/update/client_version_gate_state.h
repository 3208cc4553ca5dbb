#pragma once

// The client version gate around the application: shows what the version
// policy publishes (the application, the update banner above it, or the
// update-required screen in its place) and refreshes the policy when it opens
// and when the application is resumed. QML makes it over
// ScreenServices<ClientVersionGateServices>; the application below is made
// anew each time the view choice changes (viewGeneration).

#include "backend/client_version_policy_service.h"
#include "core/async.h"
#include "support/update/desktop_self_update.h"
#include "support/update/desktop_update_action_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace tavin {

class AppLifecycleSource;
class UiHost;

struct ClientVersionGateServices {
    ClientVersionPolicyService *policy = nullptr;
    // The session: signed in (holds an access token); completes once the
    // session is known (restores the stored one when nothing has yet, as
    // after a restart, where the required screen stands before the
    // application that would); a sign-out to its end. Without knowSession
    // the session counts as known.
    std::function<bool()> signedIn;
    std::function<QCoro::Task<>()> knowSession;
    std::function<QCoro::Task<>()> logout;
    // openUrlExternally when empty.
    std::function<QCoro::Task<bool>(QString)> openLink;
    // The diagnostics report; without one "Send report" fails.
    std::function<QCoro::Task<>()> sendReport;
    DesktopSelfUpdatePlatform platform;
    UiHost *ui = nullptr;
    // Resumed: Qt::ApplicationActive.
    AppLifecycleSource *lifecycle = nullptr;

    // The process's policy service, session and diagnostics report (without
    // progress or cancellation) over the window's host.
    static ClientVersionGateServices process(UiHost *ui);
};

// The gate's texts for a snapshot: the response's own, trimmed, else the mode's.
QString versionGateTitle(const ClientVersionPolicySnapshot &snapshot);
QString versionGateBody(const ClientVersionPolicySnapshot &snapshot);

class ClientVersionGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "app", "banner" or "required".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    // Moves on each change of view: the application below is made anew.
    Q_PROPERTY(int viewGeneration READ viewGeneration NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    Q_PROPERTY(bool supportVisible READ supportVisible NOTIFY textsChanged)
    // The required screen's "Log out": once the session is known and signed
    // in; gone once signed out. Busy while the sign-out runs.
    Q_PROPERTY(bool logOutVisible READ logOutVisible NOTIFY logOutChanged)
    Q_PROPERTY(bool logOutBusy READ logOutBusy NOTIFY logOutChanged)
    // The required screen's "Send report" runs: busy until its result snack shows.
    Q_PROPERTY(bool reportBusy READ reportBusy NOTIFY reportBusyChanged)
    // The banner's or the screen's update button; none for the application alone.
    Q_PROPERTY(tavin::DesktopUpdateActionState *updateAction READ updateAction NOTIFY updateActionChanged)

public:
    explicit ClientVersionGateState(QObject *parent = nullptr);
    explicit ClientVersionGateState(ClientVersionGateServices services, QObject *parent = nullptr);
    ~ClientVersionGateState() override;

    // The gate opens: observes the lifecycle and forces a refresh (not awaited).
    Q_INVOKABLE void start();

    QString view() const;
    int viewGeneration() const { return m_viewGeneration; }
    QString title() const { return versionGateTitle(snapshot()); }
    QString body() const { return versionGateBody(snapshot()); }
    QString supportLink() const;
    QString updateLink() const;
    bool supportVisible() const { return !supportLink().isEmpty(); }
    bool logOutVisible() const { return m_logOutVisible; }
    bool logOutBusy() const { return m_logOutBusy; }
    bool reportBusy() const { return m_reportBusy; }
    DesktopUpdateActionState *updateAction() const { return m_updateAction; }

    Q_INVOKABLE void openSupport();
    Q_INVOKABLE void sendReport() { spawnLogged(sendReportTask(), QStringLiteral("Send report")); }
    Q_INVOKABLE void logOut() { spawnLogged(logOutTask(), QStringLiteral("Log out")); }
    QCoro::Task<> logOutTask();
    // Waits until the session is known, so the report tells its real state.
    // Ignored while a report from this screen is being sent.
    QCoro::Task<> sendReportTask();

signals:
    void viewChanged();
    void textsChanged();
    void updateActionChanged();
    void logOutChanged();
    void reportBusyChanged();

private:
    enum class View { app, banner, required };
    const ClientVersionPolicySnapshot &snapshot() const;
    View chooseView() const;
    void onPolicy();
    void rebuildUpdateAction();
    QString updateLabel() const;
    // The required screen was built: learns the session, then shows "Log out".
    void learnSession();
    QCoro::Task<> learnSessionTask(std::shared_ptr<SharedResult<>> known);
    void showLogOut(bool visible, bool busy);

    ClientVersionGateServices m_services;
    View m_view = View::app;
    int m_viewGeneration = 0;
    bool m_logOutVisible = false;
    bool m_logOutBusy = false;
    bool m_reportBusy = false;
    // Completes once the session is known for the required screen now shown.
    std::shared_ptr<SharedResult<>> m_sessionKnown;
    bool m_started = false;
    QPointer<DesktopUpdateActionState> m_updateAction;
    QString m_updateActionLink;
};

} // namespace tavin
