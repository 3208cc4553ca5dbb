/*
 * Turns the throwing operations of the autostart entry into results. A change is followed by a
 * read back, and only an entry that reads as requested counts as success.
 */
#include "frame/autostart_service.h"

#include "core/app_exception.h"

namespace tavin {

QCoro::Task<AutostartResult> AutostartService::readState()
{
    try {
        const bool enabled = co_await m_entry.isEnabled();
        co_return AutostartResult{true, enabled, {}};
    } catch (...) {
        co_return AutostartResult{false, false, textFormOf(std::current_exception())};
    }
}

QCoro::Task<AutostartResult> AutostartService::setEnabled(bool enabled)
{
    // co_await is not allowed inside a catch block, so the text is carried out of it and the state
    // is read afterwards.
    QString failure;
    try {
        if (enabled)
            co_await m_entry.enable();
        else
            co_await m_entry.disable();
        const bool verified = co_await m_entry.isEnabled();
        if (verified == enabled)
            co_return AutostartResult{true, verified, {}};
        co_return AutostartResult{false, verified, QStringLiteral("verification_failed")};
    } catch (...) {
        failure = textFormOf(std::current_exception());
    }
    const AutostartResult state = co_await readState();
    // If this read fails as well, `enabled` is false and the first failure is the one reported.
    co_return AutostartResult{false, state.success && state.enabled, failure};
}

} // namespace tavin
