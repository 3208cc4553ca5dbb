#pragma once

// The settings screen's report services for its window tests: the diagnostics
// report and the bug report filed against the TLS backend test server
// (`server`), over stores that hold the defaults.

#include "common/report_fixtures.h"
#include "common/session_test_support.h"
#include "common/settings_screen_fixtures.h"

#include "frame/settings_screen_state.h"
#include "support/report/bug_report_service.h"

namespace tavin::test {

struct SettingsReportRig {
    // The screen's services on `ui`; its report actions take `reports` and
    // `bugs` (a SettingsSupportServices over them), which go to `server`.
    SettingsScreenServices settingsServices(UiHost *ui) { return settingsServicesOver(ui, stores); }

    DebugReportServiceOptions reportOptions()
    {
        DebugReportServiceOptions o;
        o.sources = &sources;
        o.backend = &api;
        return o;
    }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    EmptyReportSources sources;
    DebugReportService reports{reportOptions()};
    BugReportService bugs{&reports, &api};
    MemorySettingsStores stores;
};

} // namespace tavin::test
