#include "settings/frame_utilities.h"

#include "core/async.h"

#include <atomic>

namespace tavin {

namespace {
std::atomic<bool> testBinding{false};

// Haptic feedback exists on no desktop platform.
bool hapticsEnabled()
{
    (void)isTestBinding();
    return false;
}

QCoro::Task<> secondPulse()
{
    co_await delay(std::chrono::milliseconds(70));
}
} // namespace

bool isTestBinding() { return testBinding.load(); }

void markTestBinding(bool on) { testBinding.store(on); }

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

QString brandingImageUrl() { return QStringLiteral("qrc:/assets/branding/icon.png"); }

} // namespace tavin
