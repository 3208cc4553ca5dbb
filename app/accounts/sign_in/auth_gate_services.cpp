/*
 * Assembles the gate's services from process-wide objects and holds the defaults that the struct's
 * initialisers call. process() sets the session, host, lifecycle source and VPN stop; the other
 * members keep their defaults. The host is only pointed to, so it must outlive the gate that uses
 * it.
 */
#include "accounts/sign_in/auth_gate_services.h"

#include "accounts/session/session_controller.h"

#include "backend/client_version_policy.h"
#include "connection/service/linux_vpn_service.h"
#include "settings/test_binding.h"

#include <QGuiApplication>
#include <QPointer>

namespace tavin {

AppLifecycleSource *AppLifecycleSource::application()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    // The source is a child of the application and dies with it. The QPointer then becomes null,
    // so a later application gets a new source, where a plain static pointer would dangle.
    static QPointer<AppLifecycleSource> source;
    if (!source) {
        source = new AppLifecycleSource(app);
        QObject::connect(app, &QGuiApplication::applicationStateChanged, source.data(),
                         &AppLifecycleSource::stateChanged);
    }
    return source.data();
}

QtBackupFileDialogs &QtBackupFileDialogs::instance()
{
    static QtBackupFileDialogs dialogs;
    return dialogs;
}

RecoveryPhraseService &AuthGateFlowServices::processRecoveryPhraseService()
{
    static RecoveryPhraseService service;
    return service;
}

ClientVersionPolicy *AuthGateServices::defaultPolicy() { return &clientVersionPolicy(); }

QCoro::Task<> AuthGateServices::noVpnToStop() { co_return; }

bool AuthGateServices::processIsTestBinding() { return isTestBinding(); }

AuthGateServices AuthGateServices::process(UiHost *ui)
{
    AuthGateServices services;
    services.session = &SessionController::instance();
    services.ui = ui;
    services.lifecycle = AppLifecycleSource::application();
    // A user's disconnect of the VPN service.
    services.stopVpn = []() -> QCoro::Task<> { co_await LinuxVpnService::instance().disconnect(); };
    return services;
}

} // namespace tavin
