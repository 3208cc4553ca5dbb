#pragma once

// The configuration and settings steps a session start takes, as the
// desktop VPN service calls them. The defaults use the application's own
// configuration code and settings store; tests hand in their own.

#include "core/json_readers.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavin {

// The user's bypass choices, read only for the start's log line.
struct BypassSelection {
    QStringList countries;
    QStringList domains;
    QStringList ipRules;
};

struct SessionStartServices {
    // Throws a format error for an unusable configuration.
    std::function<void(Json &config)> validateConfig;
    std::function<void(Json &config)> hardenDns;
    // Returns the new TUN device name (none: the configuration was left alone).
    std::function<std::optional<QString>(Json &config)> adaptConfigForTun;
    std::function<QCoro::Task<QStringList>()> buildBypassPrefixes;
    std::function<QCoro::Task<BypassSelection>()> readBypassSelection;
    // The split-tunnel policy, normalised and validated, as the helper's
    // compact JSON; throws its format error.
    std::function<QCoro::Task<QString>()> appRoutingPolicyJson;
    std::function<QCoro::Task<bool>()> readKillSwitch;
    // A fresh copy of the built-in configuration.
    std::function<Json()> baseConfig;
    // A host name or IPv4 literal to its IPv4 "/32" prefixes.
    std::function<QCoro::Task<QStringList>(QString host)> resolveHost;

    static SessionStartServices defaults();
};

} // namespace tavin
