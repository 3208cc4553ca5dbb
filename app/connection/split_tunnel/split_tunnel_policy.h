#pragma once

// Split tunnelling vocabulary: which destinations bypass the VPN (countries,
// domain rules, IP rules, quick-service presets) and which applications are
// routed separately; the normalisers and validators every list passes, and
// the application routing policy the network helper receives.

#include "core/json_readers.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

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

bool isValidDomainRule(const QString &rule);
// "geoip:" rules and strict decimal IPv4 addresses or CIDR ranges.
bool isValidIpRule(const QString &rule);
bool isValidAppIdentifier(AppBypassPlatform platform, const QString &id);

struct SplitTunnelPolicy {
    QSet<QString> countries;
    QStringList domainRules;
    QStringList ipRules;
    AppBypassMode mode = AppBypassMode::disabled;
    QStringList apps;

    bool appRoutingEnabled() const { return mode != AppBypassMode::disabled && !apps.isEmpty(); }

    // Invalid entries and case-insensitive duplicates dropped; countries as
    // lower-case two-letter codes; mode disabled when no application remains.
    SplitTunnelPolicy normalizedFor(AppBypassPlatform platform) const;
    // FormatException at the first invalid application, then IP rule, then domain rule.
    void validate(AppBypassPlatform platform) const;
    // {"enabled", "mode", "apps"} of the policy normalised for Linux.
    Json toHelperJson() const;

    bool operator==(const SplitTunnelPolicy &) const = default;
};

struct QuickServicePreset {
    QString key;
    QStringList domains;
    QStringList cidrs;
};

class QuickServicePresets {
public:
    // telegram, instagram, ai, banking, yandex, in this order.
    static const QList<QuickServicePreset> &all();
    // The ids, trimmed and lower-cased, that name a preset.
    static QSet<QString> knownKeys(const QStringList &ids);
    // The ranges (domains) of the named presets, in preset order, each once.
    static QStringList cidrsFor(const QStringList &ids);
    static QStringList domainsFor(const QStringList &ids);
};

} // namespace tavin
