#pragma once

#include "connection/apps/app_discovery_roots.h"
#include "connection/apps/installed_app.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tavin {

// The Linux side of application discovery: reads the desktop entries of the
// entry directories in order and finds each one's icon file. Icon bytes are
// read only on request (readIcon), so a page reads just its own icons.
// Directory links are never followed; a linked entry or icon counts only when
// its canonical target is a regular file inside its root's tree (the flatpak
// installation for the export roots). Every file goes through
// BoundedFileReader (entries up to 1 MiB, icons up to 1 MiB).
class LinuxAppScanner {
public:
    struct ScannedApp {
        InstalledApp app; // without icon bytes
        QByteArray iconPath;
        bool iconPathMayBeLink = false;
    };

    static constexpr qint64 kMaxEntryBytes = 1024 * 1024;
    static constexpr qint64 kMaxIconBytes = 1048576;

    explicit LinuxAppScanner(AppDiscoveryRoots roots) : m_roots(std::move(roots)) {}

    // Every entry that yields an application, in directory and listing
    // order. A directory that fails to list keeps what it gave so far.
    QList<ScannedApp> scan() const;

    static std::optional<QByteArray> readIcon(const ScannedApp &app);

private:
    AppDiscoveryRoots m_roots;
};

} // namespace tavin
