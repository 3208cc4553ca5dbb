#pragma once

// The user's split-tunnel choices as one value: which destinations bypass the
// VPN and which applications are routed separately, the normalisers and
// validators every list passes, and the policy the network helper receives.

#include "connection/split_tunnel/app_bypass.h"

#include "core/json_readers.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tavin {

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

} // namespace tavin
