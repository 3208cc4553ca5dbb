#pragma once

#include <utility>

namespace tavin {

// Replaces `member` with `value`; true when that changed it (the caller then
// emits its change signal).
template <typename T, typename U>
bool replaceIfChanged(T &member, U &&value)
{
    if (member == value)
        return false;
    member = std::forward<U>(value);
    return true;
}

} // namespace tavin
