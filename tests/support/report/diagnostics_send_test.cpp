// Sending a diagnostics report against the TLS backend test server, signed in
// through the harness keyring: progress, refusals, transport errors, the
// re-scan barrier and Cancel at each wait, through the settings screen's run.

#include "common/private_keyring.h"
#include "common/qt_printers.h"
#include "common/report_fixtures.h"
#include "common/scripted_ui_host.h"
#include "common/wait_until.h"

#include "common/session_test_support.h"

#include "support/report/bug_report_service.h"
#include "support/report/diagnostics_send_state.h"
#include "support/support_routes.h"

#include "settings/secure_storage.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

// Runs the report send from the screen's state object down to a local test server:
// DiagnosticsSendState starts DebugReportService, which fetches the probe manifest, builds the
// report and uploads it through BackendApi. Answers are queued per method path, and a held answer
// freezes a run at a chosen wait so that a test can cancel, start again or leave the screen right
// there. The outcome is read from the calls the server recorded and from the snack texts of the
// scripted UI host. Bug reports use the same service and server, but fetch no manifest.
const std::string kManifest = "/usermanager.UserManager/GetDiagnosticProbeManifest";
const std::string kUpload = "/usermanager.UserManager/UploadDiagnosticReport";
// Shown alone, or followed by a space and a message when there is one to add.
const QString kFailed = QStringLiteral("Could not send the report. Try again later.");

// Names no targets, so a run gets past this step with no manifest host to probe. With success
// false it is a refusal without a message.
usermanager::GetDiagnosticProbeManifestResponse manifest(bool success = true)
{
    usermanager::GetDiagnosticProbeManifestResponse m;
    m.set_success(success);
    m.set_manifest_schema("probe-manifest/v1");
    return m;
}

usermanager::UploadDiagnosticReportResponse uploaded(bool success = true, const std::string &message = {},
                                                     const std::string &code = {})
{
    usermanager::UploadDiagnosticReportResponse r;
    r.set_success(success);
    r.set_message(message);
    r.set_error_code(code);
    return r;
}

class SendDiagnostics : public ::testing::Test {
protected:
    // The session is written once for the whole suite. The access token comes back in the upload's
    // header as "Bearer diag-access".
    static void SetUpTestSuite()
    {
        auto keyring = privateKeyring();
        runSync(keyring->write("grpc_access_token", "diag-access"));
        runSync(keyring->write("grpc_refresh_token", "diag-refresh"));
        runSync(keyring->write("grpc_user_id", "diag-user"));
        runSync(keyring->write("account_device_client_id", kDeviceId));
        s_keyring = keyring;
    }
    static void TearDownTestSuite()
    {
        // The entries are removed while the store is still held; after the reset there would be
        // nothing left to remove them through.
        clearSessionEntries(*s_keyring);
        s_keyring.reset();
    }

    // The options point at the fixture's own sources and api, so a test that uses another server
    // has to replace the backend in them.
    DebugReportServiceOptions options() { return quietReportOptions(&sources, &api); }

    // Asks with a zero timeout again and again, so that the client's coroutine can go on running
    // on this thread. A blocking wait would stall the very call it waits for.
    static bool reached(Hold &hold)
    {
        return runSync(eventually([&hold] { return hold.waitUntilReached(std::chrono::milliseconds(0)); }));
    }

    // Runs the settings screen's send to its end.
    void sendAndWait(DiagnosticsSendState &state) { runSync(state.sendTask()); }

    static inline std::shared_ptr<KeychainSecureStorage> s_keyring;
    // From here on the order of the members matters: api needs the server's endpoint, service
    // takes the addresses of sources and api, and state those of ui and service. Destruction runs
    // the other way, users first.
    EmptyReportSources sources;
    // Held by pointer so that a test can put a fresh server in its place. The api below keeps the
    // old endpoint, so such a test also needs a BackendApi of its own.
    std::unique_ptr<TestBackendServer> server = std::make_unique<TestBackendServer>();
    BackendApi api{server->endpoint(), defaultSecureValueStore()};
    DebugReportService service{options()};
    ScriptedUiHost ui;
    // The empty last argument means no callback for whether the screen is still shown;
    // LeavingTheScreenShowsNothing passes one.
    DiagnosticsSendState state{&ui, &service, {}};
};

} // namespace

TEST_F(SendDiagnostics, ProgressAndTheUploadedReport)
{
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    server->enqueue(kUpload, ScriptedAnswer::reply(uploaded()));
    QList<double> progress;
    QStringList stages;
    QObject::connect(&state, &DiagnosticsSendState::changed, [&] {
        // Values are noted only while a run is under way, so the notification that ends it adds
        // nothing to the lists.
        if (state.sending()) {
            progress << state.progress();
            stages << state.stageText();
        }
    });
    sendAndWait(state);
    EXPECT_EQ(progress, (QList<double>{0, 0.12, 0.24, 0.42, 0.58, 0.92, 1.0}));
    // Both lists grow together, so entries 3 to 5 are the stages at 0.42, 0.58 and 0.92.
    EXPECT_EQ(stages.mid(3, 3), (QStringList{"Checking connection", "Sending report", "Finishing"}));
    EXPECT_FALSE(state.sending());
    EXPECT_EQ(ui.snackTexts(), QStringList{"Report sent to support"});

    const auto calls = callsOf(*server, kUpload);
    // Settled before calls[0] is read, which would be out of range if nothing had been uploaded.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("authorization"), "Bearer diag-access");
    const auto request = calls[0].request<usermanager::UploadDiagnosticReportRequest>();
    EXPECT_EQ(request.schema(), "tavin-debug-report/v1");
    EXPECT_EQ(request.content_encoding(), "identity");
    const Json report = Json::parse(request.report_json());
    EXPECT_EQ(report["probeManifest"]["schema"], "probe-manifest/v1");
    // The contexts are there even though the manifest named no target.
    EXPECT_EQ(report["probeMatrix"]["contexts"].size(), 3u);
}

TEST_F(SendDiagnostics, RefusalsAndFailures)
{
    struct Case {
        const char *name;
        std::function<void(TestBackendServer &)> script;
        QString snack;
        // Whether the run must get as far as the upload; a refused manifest has to end it before
        // that.
        bool uploads;
    };
    // A server message is trimmed and added, so " Busy now " ends the snack as "Busy now". A blank
    // message adds nothing even when a code came with it, and a transport error keeps its "down"
    // to itself.
    const std::vector<Case> cases = {
        {"manifest refused without a message",
         [](TestBackendServer &s) { s.enqueue(kManifest, ScriptedAnswer::reply(manifest(false))); },
         kFailed + " Diagnostic probe manifest request failed", false},
        {"upload refused with a code and a blank message",
         [](TestBackendServer &s) {
             s.enqueue(kManifest, ScriptedAnswer::reply(manifest()));
             s.enqueue(kUpload, ScriptedAnswer::reply(uploaded(false, "   ", "diagnostics.too_large")));
         },
         kFailed, true},
        {"upload refused with a message",
         [](TestBackendServer &s) {
             s.enqueue(kManifest, ScriptedAnswer::reply(manifest()));
             s.enqueue(kUpload, ScriptedAnswer::reply(uploaded(false, " Busy now ")));
         },
         kFailed + " Busy now", true},
        {"upload unavailable",
         [](TestBackendServer &s) {
             s.enqueue(kManifest, ScriptedAnswer::reply(manifest()));
             s.enqueue(kUpload, ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"));
         },
         kFailed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row starts the call counts at zero and leaves no unused answers
        // from the row before.
        server = std::make_unique<TestBackendServer>();
        BackendApi caseApi{server->endpoint(), defaultSecureValueStore()};
        auto o = options();
        // Without this the service would go on talking to the fixture's api and so to the server
        // just replaced.
        o.backend = &caseApi;
        DebugReportService caseService(o);
        ScriptedUiHost caseUi;
        DiagnosticsSendState caseState(&caseUi, &caseService, {});
        c.script(*server);
        sendAndWait(caseState);
        EXPECT_EQ(caseUi.snackTexts(), QStringList{c.snack});
        // A refused or failed upload still counts as one call, which also shows that it is not
        // tried again.
        EXPECT_EQ(callsTo(*server, kUpload), c.uploads ? 1u : 0u);
        EXPECT_FALSE(caseState.sending());
    }

    // The printed form of the refusal carries its code.
    server = std::make_unique<TestBackendServer>();
    BackendApi refusedApi{server->endpoint(), defaultSecureValueStore()};
    auto o = options();
    o.backend = &refusedApi;
    DebugReportService refusing(o);
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    server->enqueue(kUpload, ScriptedAnswer::reply(uploaded(false, "", "rate_limited")));
    try {
        // Calls the service directly, because the state object turns the exception into a snack
        // and the code would be lost.
        runSync(refusing.sendReport());
        FAIL() << "no refusal";
    } catch (const DebugReportUploadException &e) {
        // The empty server message gives way to a default text, while the code "rate_limited"
        // appears in the parentheses.
        EXPECT_EQ(e.textForm(), "DebugReportUploadException(rate_limited): Diagnostic report upload failed");
    }
}

TEST_F(SendDiagnostics, SensitiveKeyRefusesTheUpload)
{
    KeyedReportService keyed(options());
    // The manifest is answered normally, so the refusal can only come later, from the check of the
    // finished report.
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    try {
        runSync(keyed.sendReport());
        FAIL() << "no refusal";
    } catch (const DebugReportUploadException &e) {
        EXPECT_EQ(e.code(), "diagnostics.payload_sensitive_data");
    }
    // No upload was made, so the code above comes from this side and not from a server answer.
    EXPECT_EQ(callsTo(*server, kUpload), 0u);
}

TEST_F(SendDiagnostics, CancelDuringTheManifestUploadsNothing)
{
    auto hold = std::make_shared<Hold>();
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()).heldBy(hold));
    // The task starts running at once and is not awaited yet, which lets the test act while the
    // run waits for its answer.
    auto run = state.sendTask();
    ASSERT_TRUE(reached(*hold));
    state.cancel();
    // The state stops sending as soon as Cancel is called, although the answer is still held and
    // the run has not ended.
    EXPECT_FALSE(state.sending());
    hold->release();
    // The resumed run must be driven to its end before the fixture goes, since it still uses the
    // fixture's objects.
    runSync(std::move(run));
    EXPECT_EQ(callsTo(*server, kUpload), 0u);
    // Exactly one text: the run must not report the cancellation a second time when it resumes.
    EXPECT_EQ(ui.snackTexts(), QStringList{"Report collection cancelled"});
}

TEST_F(SendDiagnostics, CancelDuringTheUploadShowsNoSuccess)
{
    auto hold = std::make_shared<Hold>();
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    // By the time this answer is held the request has already arrived, so Cancel can no longer
    // prevent the upload, only the message of success.
    server->enqueue(kUpload, ScriptedAnswer::reply(uploaded()).heldBy(hold));
    auto run = state.sendTask();
    ASSERT_TRUE(reached(*hold));
    state.cancel();
    hold->release();
    runSync(std::move(run));
    // The server counts a call finished just after its answer has left.
    EXPECT_TRUE(waitUntil([&] { return server->finishedCalls() == 2; }, 5000));
    EXPECT_EQ(callsTo(*server, kUpload), 1u);
    EXPECT_EQ(ui.snackTexts(), QStringList{"Report collection cancelled"});
}

// The cancelled run keeps its own token: it does not go on under the next
// run's cleared flag, so only the new run uploads.
TEST_F(SendDiagnostics, CancelThenSendUploadsOnce)
{
    auto hold = std::make_shared<Hold>();
    // Answers are handed out in the order they were queued: the first run gets the held one, the
    // second gets the next at once.
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()).heldBy(hold));
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    // A fallback answers any number of uploads, so a wrong second one would be accepted and show
    // up in the count below.
    server->setFallback(kUpload, ScriptedAnswer::reply(uploaded()));
    auto first = state.sendTask();
    ASSERT_TRUE(reached(*hold));
    state.cancel();
    auto second = state.sendTask();
    // The first answer is released only after the second run has made its own call, so that both
    // runs are alive together.
    ASSERT_TRUE(runSync(eventually([&] { return callsTo(*server, kManifest) == 2; })));
    hold->release();
    runSync(std::move(first));
    runSync(std::move(second));
    EXPECT_EQ(callsTo(*server, kUpload), 1u);
    EXPECT_EQ(ui.snackTexts(), (QStringList{"Report collection cancelled", "Report sent to support"}));
    EXPECT_FALSE(state.sending());
}

// The overlay is a page route bound to the run: dismissed (Escape), it cancels
// the run as Cancel does; a run that ends closes it with a value.
TEST_F(SendDiagnostics, TheOverlayRouteGoesWithTheRun)
{
    // Keeps the route open until the test completes it or the run closes it; without this there
    // would be no overlay to dismiss.
    ui.hold(support_routes::diagnosticReport);
    auto hold = std::make_shared<Hold>();
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()).heldBy(hold));
    auto dismissed = state.sendTask();
    ASSERT_TRUE(reached(*hold));
    ASSERT_EQ(ui.openCount(), 1);
    const auto &opened = ui.opened.back();
    EXPECT_EQ(opened.name, support_routes::diagnosticReport);
    EXPECT_EQ(opened.options.kind, RouteKind::page);
    EXPECT_EQ(opened.properties.value("run").value<QObject *>(), &state);
    // No value stands for a dismissal by the user, which is what must lead to a cancel.
    ASSERT_TRUE(ui.completeHeld(support_routes::diagnosticReport, std::nullopt));
    // The run reacts to the closed route through the event loop, so this has to wait instead of
    // checking at once.
    ASSERT_TRUE(runSync(eventually([&] { return !state.sending(); })));
    EXPECT_TRUE(state.cancelRequested());
    hold->release();
    runSync(std::move(dismissed));
    EXPECT_EQ(callsTo(*server, kUpload), 0u);
    EXPECT_EQ(ui.snackTexts(), QStringList{"Report collection cancelled"});

    // The second run uses the same state object, so the cancel request of the first must not carry
    // over to it.
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    server->enqueue(kUpload, ScriptedAnswer::reply(uploaded()));
    sendAndWait(state);
    // The test completes nothing this time, so the run itself must have closed the route.
    EXPECT_EQ(ui.openCount(), 0);
    EXPECT_EQ(ui.snackTexts().last(), "Report sent to support");
    EXPECT_EQ(callsTo(*server, kUpload), 1u);
}

TEST_F(SendDiagnostics, LeavingTheScreenShowsNothing)
{
    bool shown = true;
    // The callback reads the flag when it is asked, so the screen can go away while the run is
    // still waiting.
    DiagnosticsSendState leaving(&ui, &service, [&shown] { return shown; });
    server->enqueue(kManifest, ScriptedAnswer::reply(manifest()));
    auto hold = std::make_shared<Hold>();
    server->enqueue(kUpload, ScriptedAnswer::reply(uploaded()).heldBy(hold));
    auto run = leaving.sendTask();
    ASSERT_TRUE(reached(*hold));
    // This is not a cancel: the upload in flight is let through and counted, and just the message
    // is held back.
    shown = false;
    hold->release();
    runSync(std::move(run));
    EXPECT_EQ(callsTo(*server, kUpload), 1u);
    EXPECT_TRUE(ui.snackTexts().isEmpty());
}

namespace {
const std::string kBugReport = "/usermanager.UserManager/CreateBugReport";
}

TEST_F(SendDiagnostics, BugReportRequestAndPayload)
{
    usermanager::CreateBugReportResponse filed;
    filed.set_success(true);
    filed.set_bug_ticket_id("12345");
    server->enqueue(kBugReport, ScriptedAnswer::reply(filed));
    BugReportService bugs(&service, &api);
    // The arguments are category, description and title. Runs of white space shrink to one space
    // and the ends are trimmed, so the title becomes "The app froze"; the category is also put in
    // lower case and joined with an underscore, "two_words".
    const auto receipt = runSync(bugs.submit(" Two Words ", "It\n  broke", "  The   app\n froze  "));
    EXPECT_EQ(receipt.bugTicketId, "12345");
    // The answer set no key, and that is passed on as an empty text and not as an error.
    EXPECT_TRUE(receipt.ticketKey.isEmpty());
    EXPECT_EQ(callsTo(*server, kManifest), 0u);

    const auto calls = callsOf(*server, kBugReport);
    ASSERT_EQ(calls.size(), 1u);
    const auto request = calls[0].request<usermanager::CreateBugReportRequest>();
    EXPECT_EQ(request.title(), "The app froze");
    EXPECT_EQ(request.description(), "It broke");
    EXPECT_EQ(request.category(), "two_words");
    EXPECT_EQ(request.platform(), "linux");
    EXPECT_EQ(request.app_version(), "0.1.0");
    EXPECT_EQ(request.build_number(), "1");
    EXPECT_FALSE(request.has_locale());
    const Json payload = Json::parse(request.diagnostics_json());
    // The JSON keeps the order of insertion, so this shows that bugReport is added at the end and
    // the report's own keys stay in front.
    EXPECT_EQ(payload.items().begin().key(), "schema");
    EXPECT_EQ((--payload.end()).key(), "bugReport");
    EXPECT_EQ(payload["bugReport"].dump(), R"({"category":"two_words","submittedFrom":"settings"})");
    // A bug report is built without fetching a manifest or running probes, so both parts are null.
    EXPECT_TRUE(payload["probeManifest"].is_null());
    EXPECT_TRUE(payload["probeMatrix"].is_null());
}

TEST_F(SendDiagnostics, BugReportRefusals)
{
    usermanager::CreateBugReportResponse refused;
    refused.set_success(false);
    refused.set_error_code("rate_limited");
    server->enqueue(kBugReport, ScriptedAnswer::reply(refused));
    BugReportService bugs(&service, &api);
    try {
        runSync(bugs.submit("", "d", "t"));
        FAIL() << "no refusal";
    } catch (const BugReportSubmissionException &e) {
        // As with uploads, a refusal without a message gets a default text and keeps its code.
        EXPECT_EQ(e.textForm(), "BugReportSubmissionException(rate_limited): Bug report submission failed");
    }
    // A title of nothing but white space is refused before any call is made.
    EXPECT_THROW(runSync(bugs.submit("", "d", " \n ")), BugReportSubmissionException);

    // A payload the scan still flags is never sent.
    KeyedReportService keyed(options());
    BugReportService flagged(&keyed, &api);
    try {
        runSync(flagged.submit("ui", "d", "t"));
        FAIL() << "no refusal";
    } catch (const BugReportSubmissionException &e) {
        EXPECT_EQ(e.message(), "Bug report diagnostics still contain sensitive data after redaction");
        EXPECT_EQ(e.code(), "diagnostics.payload_sensitive_data");
    }
    // Of the three submissions only the first reached the server; the blank title and the flagged
    // payload were stopped on this side.
    EXPECT_EQ(callsTo(*server, kBugReport), 1u);
}
