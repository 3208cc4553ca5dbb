#pragma once

// The diagnostics report's view of the process's session, payment, policy
// and VPN singletons, and the process-wide report service over it.

#include "support/report/debug_report_service.h"

namespace tavin {

class ProcessDebugReportSources : public DebugReportSources {
public:
    DebugReportLiveValues current() const override;
};

// Makes the process-wide DebugReportService (once); run at start-up.
void installDebugReportService();

} // namespace tavin
