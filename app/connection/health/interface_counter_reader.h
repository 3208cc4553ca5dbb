#pragma once

#include "connection/health/interface_counters.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tavin {

// Reads an interface's byte counters from the kernel's per-interface
// statistics (<root>/<name>/statistics/{rx,tx}_bytes).
class InterfaceCounterReader {
public:
    explicit InterfaceCounterReader(QString sysfsRoot = QStringLiteral("/sys/class/net"));

    // None when the name is not a plain interface name, the interface is gone
    // or a counter cannot be read or parsed.
    QCoro::Task<std::optional<InterfaceCounters>> read(QString interfaceName) const;

    // 1 to 15 bytes, no "/", not "." or "..".
    static bool isPlainInterfaceName(const QString &name);

private:
    QString m_root;
};

} // namespace tavin
