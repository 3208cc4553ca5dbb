#pragma once

// The callbacks a sheet keeps for the screen that opened it (pay from the
// balance, claim, link Telegram, refresh): each forwards to a member of that
// screen's state while the state exists and is still shown, and otherwise
// completes with nothing done (false, an empty value). The coroutine holds its
// arguments by value, so no closure has to outlive its call.

#include <QPointer>

#include <QCoroTask>

#include <type_traits>

namespace tavin {

template <typename State, typename T, typename... Params, typename... Args>
QCoro::Task<T> forwardWhileShown(QPointer<State> self, QCoro::Task<T> (State::*member)(Params...), Args... args)
{
    if constexpr (std::is_void_v<T>) {
        if (self && self->isShown())
            co_await (self.data()->*member)(std::move(args)...);
    } else {
        if (!self || !self->isShown())
            co_return T{};
        T value = co_await (self.data()->*member)(std::move(args)...);
        co_return value;
    }
}

} // namespace tavin
