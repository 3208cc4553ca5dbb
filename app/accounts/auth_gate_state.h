#pragma once

// The state of the authentication gate, the view below the client version
// gate that decides what the window shows: a progress view while the session
// is checked, the sign-in screen while nobody is signed in, the main page
// once signed in. It starts the session restore, keeps a signed-in session
// checked in the background (periodically and shortly after the application
// comes back to the foreground) and stops the VPN when the session ends.
//
// The AuthGate item creates its own state, so a gate built anew starts anew.

#include "accounts/session_enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace tavin {

class ClientVersionPolicy;
class SessionController;

// Where application state changes come from (QGuiApplication by default).
class AppLifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Forwards QGuiApplication::applicationStateChanged; null without a GUI application.
    static AppLifecycleSource *application();

signals:
    void stateChanged(Qt::ApplicationState state);
};

struct AuthGateTimings {
    // The background check while authorized.
    std::chrono::milliseconds sessionCheckPeriod{30000};
    // The background check after the application became active again.
    std::chrono::milliseconds resumeDelay{1500};
};

// Everything the gate uses; empty members take the process-wide services.
struct AuthGateServices {
    SessionController *session = nullptr;
    ClientVersionPolicy *policy = nullptr;
    AppLifecycleSource *lifecycle = nullptr;
    AuthGateTimings timings = {};
    // Stops the VPN after a sign-out (default: a user's disconnect of the VPN service).
    std::function<QCoro::Task<>()> stopVpn = {};
    // Whether the process runs as a test program (default: isTestBinding).
    std::function<bool()> testBinding = {};
};

class AuthGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::AuthGateState::View view READ view NOTIFY viewChanged)
    Q_PROPERTY(tavin::AuthGateStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool appleAvailable READ appleAvailable NOTIFY appleAvailableChanged)
    Q_PROPERTY(bool googleAvailable READ googleAvailable NOTIFY googleAvailableChanged)

public:
    // What the gate shows. Signed in with or without a subscription is one
    // view, so a change between the two keeps the page.
    enum class View { Progress, RestoreError, SignIn, Main };
    Q_ENUM(View)

    // Over the process-wide services (the item's own state).
    explicit AuthGateState(QObject *parent = nullptr);
    explicit AuthGateState(AuthGateServices services, QObject *parent = nullptr);
    ~AuthGateState() override;

    View view() const { return m_view; }
    AuthGateStatus status() const;
    bool appleAvailable() const { return m_appleAvailable; }
    bool googleAvailable() const { return m_googleAvailable; }

    // Start-up, once, when the gate is first shown: watches the lifecycle
    // and the status, then restores the session (not awaited).
    Q_INVOKABLE void start();
    // The restore failed (the keyring or the preferences could not be read): runs it again.
    Q_INVOKABLE void retry();
    // The gate is torn down: timers stopped, nothing watched, no late result applied.
    Q_INVOKABLE void dispose();
    bool isShown() const { return m_started && !m_disposed; }

    // Policy refresh, session restore, first status evaluation. Never raises.
    QCoro::Task<> startUp();
    void onStatusChanged();
    void onAppResumed(Qt::ApplicationState state);
    // Stops the VPN; every failure is swallowed.
    QCoro::Task<> stopVpnOnSignOut();

    // For tests: the timers' state.
    bool sessionCheckRunning() const { return m_sessionCheckTimer != nullptr; }
    bool resumeCheckPending() const { return m_resumeDebounce != nullptr; }

signals:
    void viewChanged();
    void statusChanged();
    void appleAvailableChanged();
    void googleAvailableChanged();

private:
    void updateView();
    bool testBinding() const;
    void startSessionCheckTimer();
    void stopTimers();

    SessionController *m_session;
    ClientVersionPolicy *m_policy;
    AuthGateServices m_services;
    QPointer<AppLifecycleSource> m_lifecycle;
    std::unique_ptr<QTimer> m_resumeDebounce;
    std::unique_ptr<QTimer> m_sessionCheckTimer;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_lifecycleConnection;
    View m_view = View::Progress;
    bool m_restoreFailed = false;
    bool m_restoring = false;
    bool m_appleAvailable = false;
    bool m_googleAvailable = false;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace tavin
