/*
 * Composes the ordered directory lists that the application scan and the icon lookup walk. The
 * paths are put together as text only: the disk is not consulted, so a listed directory need not
 * exist. fromEnvironment() supplies HOME and leaves the rest to standard().
 */
#include "connection/apps/app_discovery_roots.h"

#include <QDir>

namespace tavin {

AppDiscoveryRoots AppDiscoveryRoots::standard(const std::optional<QString> &home, const QString &systemPrefix)
{
    AppDiscoveryRoots roots;
    // cleanPath drops a trailing slash, so "/home/u/" becomes "/home/u" and a later prefix test
    // against home + "/" matches. An empty home would give paths such as "/.local/share/icons".
    if (home && !home->isEmpty())
        roots.home = QDir::cleanPath(*home);
    const QString system = systemPrefix;
    const QString systemFlatpak = system + QStringLiteral("/var/lib/flatpak");
    const auto plain = [](const QString &directory) { return AppScanRoot{directory, directory}; };

    roots.entryDirectories = {
        plain(system + QStringLiteral("/usr/share/applications")),
        plain(system + QStringLiteral("/usr/local/share/applications")),
        plain(system + QStringLiteral("/var/lib/snapd/desktop/applications")),
        {systemFlatpak + QStringLiteral("/exports/share/applications"), systemFlatpak},
    };
    // The user's entry directories follow the system's, while the user's icon directories precede
    // them. As the first find wins in both, a system entry beats a user entry of the same id, but
    // a user icon beats a system one.
    if (roots.home) {
        const QString userFlatpak = *roots.home + QStringLiteral("/.local/share/flatpak");
        roots.entryDirectories.append(plain(*roots.home + QStringLiteral("/.local/share/applications")));
        roots.entryDirectories.append({userFlatpak + QStringLiteral("/exports/share/applications"), userFlatpak});
        roots.iconDirectories.append(plain(*roots.home + QStringLiteral("/.local/share/icons")));
        roots.iconDirectories.append({userFlatpak + QStringLiteral("/exports/share/icons"), userFlatpak});
    }
    // hicolor lies inside /usr/share/icons; naming it first lets its icons win over those of other
    // themes.
    roots.iconDirectories.append({
        plain(system + QStringLiteral("/usr/share/pixmaps")),
        plain(system + QStringLiteral("/usr/share/icons/hicolor")),
        plain(system + QStringLiteral("/usr/share/icons")),
        {systemFlatpak + QStringLiteral("/exports/share/icons"), systemFlatpak},
        plain(system + QStringLiteral("/var/lib/snapd/desktop/icons")),
    });
    return roots;
}

AppDiscoveryRoots AppDiscoveryRoots::fromEnvironment()
{
    const QString home = qEnvironmentVariable("HOME");
    return standard(home.isEmpty() ? std::nullopt : std::optional<QString>(home));
}

} // namespace tavin
