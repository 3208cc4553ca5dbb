#pragma once

// Start at login for the settings screen: every operation of the entry turned
// into a result that says what could be verified. Nothing escapes, nothing is logged.

#include "frame/autostart_desktop_entry.h"

#include <QString>

#include <QCoroTask>

namespace tavin {

struct AutostartResult {
    // The operation completed and the entry is in the requested state.
    bool success = false;
    // As last verified; false when it could not be read.
    bool enabled = false;
    // Empty on success; "verification_failed"; or the failure's text.
    QString error;
};

class AutostartService {
public:
    explicit AutostartService(AutostartDesktopEntry entry) : m_entry(std::move(entry)) {}
    virtual ~AutostartService() = default;

    const AutostartDesktopEntry &entry() const { return m_entry; }

    virtual QCoro::Task<AutostartResult> readState();
    virtual QCoro::Task<AutostartResult> setEnabled(bool enabled);

private:
    AutostartDesktopEntry m_entry;
};

} // namespace tavin
