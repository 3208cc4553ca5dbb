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

// The change-notifying setter of every state: replaces `member` and, when that
// changed it, emits `changed` on `object` (a signal with one parameter gets the
// new value). True when it changed.
template <typename Object, typename Owner, typename T, typename U, typename... Args>
bool setIfChanged(Object *object, T &member, U &&value, void (Owner::*changed)(Args...))
{
    if (!replaceIfChanged(member, std::forward<U>(value)))
        return false;
    if constexpr (sizeof...(Args) == 0)
        emit(object->*changed)();
    else
        emit(object->*changed)(member);
    return true;
}

} // namespace tavin
