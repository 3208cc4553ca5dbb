#pragma once

#include <QtGlobal>

namespace tavin {

// The byte counters of one network interface, read together.
struct InterfaceCounters {
    quint64 rxBytes = 0;
    quint64 txBytes = 0;

    bool operator==(const InterfaceCounters &) const = default;
};

} // namespace tavin
