#pragma once

// Whether the network helper may run with CAP_NET_ADMIN, and the one-time
// installation of a copy that holds it, through the system's privilege prompt.

#include "connection/helper_bridge/linux_helper_locations.h"

#include "core/single_flight.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace tavin {

struct HelperPermissionResult {
    bool ok = false;
    QString message;
    bool operator==(const HelperPermissionResult &) const = default;
};

class LinuxHelperPermission {
public:
    explicit LinuxHelperPermission(LinuxHelperLocations locations,
                                   std::chrono::milliseconds recheckDelay = std::chrono::milliseconds(150));

    // An error of the `id -u` run reaches the caller; every other outcome is an answer.
    QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool allowPrompt = false);
    QCoro::Task<bool> helperHasNetAdmin();
    // All concurrent callers share one installation and one prompt.
    QCoro::Task<HelperPermissionResult> installHelperPermissionOnce();
    QCoro::Task<HelperPermissionResult> installHelperPermission();
    static QCoro::Task<QString> describeHelperCapabilities(QString path);
    static QCoro::Task<QString> fileSystemTypeOf(QString directory);

    // `whichOutput` trimmed when it names a root-owned regular file in a system
    // directory that neither group nor others can write; else `fallback`.
    static QString trustedToolPath(const QString &whichOutput, const QString &fallback);

    bool granted() const { return m_granted; }

private:
    LinuxHelperLocations m_locations;
    std::chrono::milliseconds m_recheckDelay;
    bool m_granted = false;
    SingleFlight<HelperPermissionResult> m_installation;
};

} // namespace tavin
