#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace tavin {

// Outcome of one TCP connect: the time until the connection was open, or
// unreachable. Seen from QML as { reachable, latencyMs (null when absent), text }.
struct TcpConnectResult {
    Q_GADGET
    Q_PROPERTY(bool reachable MEMBER reachable CONSTANT)
    Q_PROPERTY(QVariant latencyMs READ latencyValue CONSTANT)
    Q_PROPERTY(QString text READ toString CONSTANT)

public:
    std::optional<qint64> latencyMs;
    bool reachable = false;

    static TcpConnectResult connectedAfter(qint64 milliseconds) { return {milliseconds, true}; }
    // The one value every failed measurement gives.
    static const TcpConnectResult &unreachable();

    // "unreachable", or the latency followed by " ms".
    QString toString() const;
    QVariant latencyValue() const { return latencyMs ? QVariant(*latencyMs) : QVariant::fromValue(nullptr); }

    bool operator==(const TcpConnectResult &) const = default;
};

} // namespace tavin

Q_DECLARE_METATYPE(tavin::TcpConnectResult)
