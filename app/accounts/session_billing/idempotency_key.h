#pragma once

#include "core/clock.h"

#include <QString>

namespace tavin {

// "<prefix>-<epoch milliseconds>" for a purchase from the balance. The
// milliseconds strictly increase within the process (the next free one after
// the last key), so two purchases in one millisecond never share a key and a
// backward step of the clock never repeats one.
QString makeIdempotencyKey(const QString &prefix, const Clock &clock = Clock::system());

} // namespace tavin
