#include "settings/screen_hooks.h"

#include "settings/test_binding.h"

#include "core/async.h"

namespace tavin {

namespace {
// Haptic feedback exists on no desktop platform.
bool hapticsEnabled()
{
    (void)isTestBinding();
    return false;
}

QCoro::Task<> secondPulse() { co_await delay(std::chrono::milliseconds(70)); }
} // namespace

QCoro::Task<> tapFeedback()
{
    if (!hapticsEnabled())
        co_return;
    // Two pulses 70 ms apart; the second is not awaited and its failure is ignored.
    spawnLogged(secondPulse(), QStringLiteral("Tap feedback"));
}

QCoro::Task<> beforeConnectHook()
{
    (void)isTestBinding();
    co_return;
}

QCoro::Task<> noOpAsync() { co_return; }

} // namespace tavin
