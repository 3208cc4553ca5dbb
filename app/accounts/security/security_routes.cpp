/*
 * Ties the two security route names to their QML files, after the sign-in flow routes they rely
 * on.
 */
#include "accounts/security/security_routes.h"

#include "accounts/sign_in/sign_in_flow_routes.h"

#include "ui/quick_ui_host.h"

namespace tavin {

void ensureSecurityRoutes()
{
    // The initializer of a local static runs once, so repeated calls register nothing more.
    static const bool registered = [] {
        ensureSignInFlowRoutes();
        const auto add = [](const char *name, const char *file) {
            registerRoute(QString::fromLatin1(name),
                          QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Accounts/") + QString::fromLatin1(file)));
        };
        add(kAccountSecuritySheetRoute, "AccountSecuritySheet.qml");
        add(kReauthSheetRoute, "ReauthSheet.qml");
        return true;
    }();
    (void)registered;
}

} // namespace tavin
