#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tavin {

// One directory the discovery lists. A symbolic link met inside it counts
// only when its target is a regular file inside `tree` (the directory
// itself, or for flatpak's export directories the flatpak installation).
struct AppScanRoot {
    QString directory;
    QString tree;

    bool operator==(const AppScanRoot &) const = default;
};

// Where installed applications are looked for: the desktop entry and icon
// directories in search order, and the user's home.
struct AppDiscoveryRoots {
    QList<AppScanRoot> entryDirectories;
    QList<AppScanRoot> iconDirectories;
    // Cleaned; none when HOME is unset or empty.
    std::optional<QString> home;

    // The system's usual directories under `systemPrefix` (empty for the real
    // ones) and the user's under `home`.
    static AppDiscoveryRoots standard(const std::optional<QString> &home, const QString &systemPrefix = QString());
    // standard() for this process's HOME.
    static AppDiscoveryRoots fromEnvironment();
};

} // namespace tavin
