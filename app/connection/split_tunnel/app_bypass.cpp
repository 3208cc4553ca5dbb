/*
 * Converts the per-application routing enums to text, reads modes back from text, and checks
 * whether an application identifier has the form its platform uses. nameOf and
 * appBypassModeFromName must agree on the mode names, or a saved mode would be read back as
 * disabled. Identifier checks compare patterns only and do not ask whether the application exists.
 */
#include "connection/split_tunnel/app_bypass.h"

#include <QRegularExpression>

namespace tavin {

QString nameOf(AppBypassMode mode)
{
    switch (mode) {
    case AppBypassMode::disabled: return QStringLiteral("disabled");
    case AppBypassMode::bypassSelected: return QStringLiteral("bypassSelected");
    case AppBypassMode::vpnOnlySelected: return QStringLiteral("vpnOnlySelected");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("disabled");
}

AppBypassMode appBypassModeFromName(const QString &name)
{
    if (name == u"bypassSelected")
        return AppBypassMode::bypassSelected;
    if (name == u"vpnOnlySelected")
        return AppBypassMode::vpnOnlySelected;
    return AppBypassMode::disabled;
}

QString textFormOf(AppBypassMode mode) { return QStringLiteral("AppBypassMode.") + nameOf(mode); }

QString textFormOf(AppBypassPlatform platform)
{
    // Indexed by the enumerator's value, so the order must follow AppBypassPlatform: linux is 4
    // and picks the fifth name.
    static const char *const names[] = {"android", "ios", "macos", "windows", "linux"};
    return QStringLiteral("AppBypassPlatform.") + QLatin1String(names[int(platform)]);
}

QString textFormOf(AppBypassBackend) { return QStringLiteral("AppBypassBackend.linuxCgroupPolicyRouting"); }

bool AppBypassCapability::supportsMode(AppBypassMode) { return true; }

const AppBypassSupport &AppBypassSupport::current()
{
    static const AppBypassSupport support;
    return support;
}

bool isValidAppIdentifier(AppBypassPlatform platform, const QString &id)
{
    // \z: "$" would also match before a final newline.
    static const QRegularExpression reverseDomain(
        QStringLiteral(R"(^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+\z)"));
    static const QRegularExpression windowsPath(QStringLiteral(R"(^[A-Za-z]:[\\/][^<>:"|?*\r\n]+\.exe\z)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Up to 121 characters, the first a letter or digit. "firefox-esr" passes; a path or a name
    // with a space does not.
    static const QRegularExpression processName(QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9_.+-]{0,120}\z)"));
    switch (platform) {
    case AppBypassPlatform::android:
    case AppBypassPlatform::ios:
    case AppBypassPlatform::macos: return reverseDomain.match(id).hasMatch();
    case AppBypassPlatform::windows: return windowsPath.match(id).hasMatch();
    case AppBypassPlatform::linux: return processName.match(id).hasMatch();
    }
    return false;
}

} // namespace tavin
