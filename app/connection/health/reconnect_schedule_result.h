#pragma once

namespace tavin {

// What AutoReconnectScheduler::schedule returns when it counted an attempt.
struct ReconnectScheduleResult {
    bool operator==(const ReconnectScheduleResult &) const = default;
};

} // namespace tavin
