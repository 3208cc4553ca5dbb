// The tray's diagnostics entry against the local TLS backend, signed in through
// the harness keyring: the entry sends one report through the process-wide
// report service (as the application wires it), a second press while it runs
// does nothing, and both outcomes are logged.
#include "common/session_test_support.h"
#include "frame_test_support.h"
#include "common/log_capture.h"
#include "common/report_fixtures.h"

#include "frame/desktop_tray_controller.h"
#include "frame/vpn_app_state.h"
#include "frame/window_manager.h"
#include "settings/appearance_settings.h"
#include "settings/secure_storage.h"
#include "support/report/debug_report_service.h"

namespace tavin {
namespace {

using namespace test;
using namespace std::chrono_literals;

const std::string kManifest = "/usermanager.UserManager/GetDiagnosticProbeManifest";
const std::string kUpload = "/usermanager.UserManager/UploadDiagnosticReport";

// No window: the start policy's steps fail and are only logged.
class NoWindow : public WindowManager {};

template <typename M>
M answered(bool success)
{
    M m;
    m.set_success(success);
    return m;
}

TEST(TrayDiagnostics, TheEntrySendsOneReportAtATimeAndLogsTheOutcome)
{
    TAVIN_REQUIRE_HARNESS();
    runSync(AppearanceSettings::instance().setLocale(QStringLiteral("en")));
    auto keyring = privateKeyring();
    runSync(keyring->write("grpc_access_token", "tray-access"));
    runSync(keyring->write("grpc_refresh_token", "tray-refresh"));
    runSync(keyring->write("grpc_user_id", "tray-user"));
    runSync(keyring->write("account_device_client_id", kDeviceId));

    TestBackendServer server;
    BackendApi api{server.endpoint(), defaultSecureValueStore()};
    EmptyReportSources sources;
    DebugReportService::installProcessWide(std::make_shared<DebugReportService>(quietReportOptions(&sources, &api)));

    StartupHooks hooks;
    TrayVpnHooks tray;
    tray.running = [] { return false; };
    tray.trayLocationName = []() -> std::optional<QString> { return std::nullopt; };
    // As main.cpp: the process-wide service, without progress or cancellation.
    tray.sendDiagnostics = [] { return DebugReportService::processWide()->sendReport(); };
    hooks.tray = std::move(tray);
    NoWindow windows;
    LogCapture log;
    VpnAppState state(std::move(hooks), VpnAppTimings{1ms, 1000ms, 1ms, 1ms}, &windows);
    state.initState();
    DesktopTrayController *controller = state.trayController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(waitUntil([&] { return controller->entries().size() == 11; }, 5000));

    // The manifest waits; a second press meanwhile starts nothing.
    auto hold = std::make_shared<Hold>();
    server.enqueue(kManifest,
                   ScriptedAnswer::reply(answered<usermanager::GetDiagnosticProbeManifestResponse>(true)).heldBy(hold));
    server.enqueue(kUpload, ScriptedAnswer::reply(answered<usermanager::UploadDiagnosticReportResponse>(true)));
    auto first = controller->dispatch(DesktopTrayMenuAction::sendDiagnostics);
    ASSERT_TRUE(runSync(eventually([&] { return hold->waitUntilReached(0ms); })));
    EXPECT_TRUE(state.trayDiagnosticsBusy());
    runSync(controller->dispatch(DesktopTrayMenuAction::sendDiagnostics));
    hold->release();
    runSync(std::move(first));
    EXPECT_EQ(callsTo(server, kManifest), 1u);
    EXPECT_EQ(callsTo(server, kUpload), 1u);
    EXPECT_TRUE(log.has("✅ Tray diagnostics report sent"));
    EXPECT_FALSE(state.trayDiagnosticsBusy());

    // A refusal is logged with its stack; the entry is free again.
    server.enqueue(kManifest, ScriptedAnswer::reply(answered<usermanager::GetDiagnosticProbeManifestResponse>(false)));
    runSync(controller->dispatch(DesktopTrayMenuAction::sendDiagnostics));
    EXPECT_TRUE(log.has(
        "⚠️ Tray diagnostics failed: DebugReportUploadException: Diagnostic probe manifest request failed"));
    EXPECT_TRUE(log.has("📍 Stack trace: "));
    EXPECT_EQ(callsTo(server, kUpload), 1u);
    EXPECT_FALSE(state.trayDiagnosticsBusy());

    state.dispose();
    DebugReportService::installProcessWide(nullptr);
    clearSessionEntries(*keyring);
    runSync(AppearanceSettings::instance().setLocale(std::nullopt));
}

} // namespace
} // namespace tavin
