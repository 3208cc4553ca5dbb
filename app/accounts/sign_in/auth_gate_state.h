#pragma once

// The state of the authentication gate, the view below the client version
// gate that decides what the window shows: a progress view while the session
// is checked, the sign-in screen while nobody is signed in, the main page
// once signed in. It starts the session restore, keeps a signed-in session
// checked in the background (periodically and shortly after the application
// comes back to the foreground) and stops the VPN when the session ends.
//
// Signed in with or without a subscription is one view (Main), so the page
// stays. A change to unauthenticated after a session was seen (loading does
// not count, so a failed sign-in keeps its sheet and its fields) closes every
// route above the gate (UiHost::clearToRoot), also under the test binding, and
// empties the form's secrets (SignInFormState::clearSecrets).
//
// The AuthGate item creates its own state over the services the composition
// root provides (ScreenServices<AuthGateServices>), so a gate built anew
// starts anew. The sign-in form is its child (`form`), so the fields survive
// the progress view of an attempt.

#include "accounts/session/session_enums.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "accounts/sign_in/sign_in_form_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

namespace tavin {

class AuthGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavin::AuthGateState::View view READ view NOTIFY viewChanged)
    Q_PROPERTY(tavin::AuthGateStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(tavin::SignInFormState *form READ formObject CONSTANT)
    // Under a test program the screens leave out their endless animations.
    Q_PROPERTY(bool testBinding READ testBinding CONSTANT)
    // The restore error view's reason: no keyring service runs (else the keyring is locked or refused).
    Q_PROPERTY(bool noKeyringService READ noKeyringService NOTIFY viewChanged)

public:
    // What the gate shows. Signed in with or without a subscription is one
    // view, so a change between the two keeps the page.
    enum class View { Progress, RestoreError, SignIn, Main };
    Q_ENUM(View)

    // The item's own state: over ScreenServices<AuthGateServices>::make().
    explicit AuthGateState(QObject *parent = nullptr);
    explicit AuthGateState(AuthGateServices services, QObject *parent = nullptr);
    ~AuthGateState() override;

    View view() const { return m_view; }
    AuthGateStatus status() const;
    SignInFormState &form() const { return *m_form; }
    SignInFormState *formObject() const { return m_form; }

    // Start-up, once, when the gate is first shown: watches the lifecycle
    // and the status, then restores the session (not awaited); the form starts too.
    Q_INVOKABLE void start();
    // The restore failed (the keyring or the preferences could not be read): runs it again.
    Q_INVOKABLE void retry();
    // The gate is torn down: timers stopped, nothing watched, no late result applied.
    Q_INVOKABLE void dispose();
    bool isShown() const { return m_started && !m_disposed; }
    bool testBinding() const;
    bool noKeyringService() const { return m_restoreFailed && m_noKeyringService; }

    // Policy refresh, session restore, first status evaluation. Never raises.
    QCoro::Task<> startUp();
    void onStatusChanged();
    // On a change to signed-out after a session: every route above the gate
    // closes and the form drops its secrets.
    void closeRoutesOnSignOut();
    void onAppResumed(Qt::ApplicationState state);
    // Stops the VPN; every failure is swallowed.
    QCoro::Task<> stopVpnOnSignOut();

    // For tests: the timers' state.
    bool sessionCheckRunning() const { return m_sessionCheckTimer != nullptr; }
    bool resumeCheckPending() const { return m_resumeDebounce != nullptr; }

signals:
    void viewChanged();
    void statusChanged();

private:
    void updateView();
    void startSessionCheckTimer();
    void stopTimers();
    UiHost *ui() const { return m_services.ui; }
    ClientVersionPolicy &policy() const { return *m_services.policy; }
    SessionController &session() const { return *m_services.session; }

    AuthGateServices m_services;
    // A child of the gate.
    SignInFormState *m_form = nullptr;
    QPointer<AppLifecycleSource> m_lifecycle;
    std::unique_ptr<QTimer> m_resumeDebounce;
    std::unique_ptr<QTimer> m_sessionCheckTimer;
    QMetaObject::Connection m_statusConnection;
    QMetaObject::Connection m_settingsConnection;
    QMetaObject::Connection m_lifecycleConnection;
    View m_view = View::Progress;
    bool m_restoreFailed = false;
    bool m_noKeyringService = false;
    bool m_restoring = false;
    // A session was seen (authorized, no subscription, or its check) since the
    // last signed-out status; loading, as a sign-in attempt passes it, does not count.
    bool m_hadSession = false;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace tavin
