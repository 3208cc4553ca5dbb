#pragma once

#include "core/json_readers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavin {

// One selectable location, read from a server map. Immutable: a measured
// latency gives a new entry.
struct ServerEntry {
    qint64 id = 0;
    QString name;
    QString flag;
    QString code;
    std::optional<int> latencyMs;
    bool latencyKnown = false;
    QString city;
    QString mode;
    bool billable = false;
    bool connectable = true;
    bool quotaLimitExceeded = false;
    QString displayLabel;
    QString routeId;
    QStringList reliabilityTags;
    std::optional<QString> proxyAddress;
    std::optional<int> proxyPort;

    // Reads only the snake-case keys; every missing or mistyped key takes its default.
    static ServerEntry fromJson(const Json &map);
    ServerEntry withLatency(std::optional<int> latency) const;

    // A boolean, or the texts true/1/yes and false/0/no (trimmed, any case); else `fallback`.
    static bool parseFlexibleBool(const Json &value, bool fallback);
    // "config"."address", else the first proxy outbound's first vnext address (trimmed).
    static std::optional<QString> proxyAddressFromConfig(const Json &map);
    // "config"."port" above 0, else the first proxy outbound's first vnext port.
    static std::optional<int> proxyPortFromConfig(const Json &map);

    bool operator==(const ServerEntry &) const = default;
};

} // namespace tavin
