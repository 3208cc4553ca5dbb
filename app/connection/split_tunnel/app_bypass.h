#pragma once

// Per-application routing: its modes and what Linux supports of it.

#include <QString>

namespace tavin {

enum class AppBypassMode { disabled, bypassSelected, vpnOnlySelected };
enum class AppBypassPlatform { android, ios, macos, windows, linux };
enum class AppBypassBackend { linuxCgroupPolicyRouting };

// "disabled", "bypassSelected", "vpnOnlySelected": what the setting stores and the helper reads.
QString nameOf(AppBypassMode mode);
// Exactly "bypassSelected" or "vpnOnlySelected"; anything else is disabled.
AppBypassMode appBypassModeFromName(const QString &name);
QString textFormOf(AppBypassMode mode); // "AppBypassMode.disabled"
QString textFormOf(AppBypassPlatform platform); // "AppBypassPlatform.linux"
QString textFormOf(AppBypassBackend backend); // "AppBypassBackend.linuxCgroupPolicyRouting"

class AppBypassCapability {
public:
    // Every mode is supported on Linux.
    static bool supportsMode(AppBypassMode mode);
};

// What per-application routing offers on Linux.
struct AppBypassSupport {
    AppBypassPlatform platform = AppBypassPlatform::linux;
    AppBypassBackend backend = AppBypassBackend::linuxCgroupPolicyRouting;
    bool supported = true;
    bool supportsBypassSelected = true;
    bool supportsVpnOnlySelected = true;
    bool requiresManagedDeployment = false;
    bool requiresPrivilegedHelper = true;

    static const AppBypassSupport &current();
};

// An application as the platform names it: a reverse-domain id, an .exe path
// (Windows) or a process name (Linux).
bool isValidAppIdentifier(AppBypassPlatform platform, const QString &id);

} // namespace tavin
