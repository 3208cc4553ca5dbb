// Filing a bug report from the settings screen's report actions over the local TLS backend:
// the sheet opens with the kept draft, the draft survives closing it and is
// reset after a report was filed, and every failure reaches the form as the
// text it shows while the draft stays.
#include "common/session_test_support.h"
#include "common/report_fixtures.h"
#include "common/scripted_ui_host.h"
#include "common/settings_report_rig.h"

#include "settings/appearance_settings.h"
#include "support/report/support_reports_state.h"
#include "support/report/bug_report_texts.h"
#include "support/support_routes.h"

using namespace tavin;
using namespace tavin::test;

namespace {

const std::string kBugReport = "/usermanager.UserManager/CreateBugReport";
const std::string kManifest = "/usermanager.UserManager/GetDiagnosticProbeManifest";

// Only a successful answer carries a ticket id, and the ticket key stays unset, so the snack bar
// has to fall back to "12345". A test that wants the key sets it on the returned message.
usermanager::CreateBugReportResponse answer(bool success, const std::string &message = {}, const std::string &code = {})
{
    usermanager::CreateBugReportResponse r;
    r.set_success(success);
    r.set_message(message);
    r.set_error_code(code);
    if (success)
        r.set_bug_ticket_id("12345");
    return r;
}

// Fixture that puts a fresh reports state over the rig's services and a scripted UI. Tests drive
// the state and the form it hands to the route, then compare the form, the kept draft, the snacks
// and the server's calls.
class BugReportSheet : public ::testing::Test, protected SettingsReportRig {
protected:
    void SetUp() override
    {
        // The expected texts are English literals, so the language is fixed before the state
        // exists. The setting is a shared instance, which is why TearDown clears it again.
        AppearanceSettings::instance().publishLocale(AppLanguage::en);
        ui.hold(support_routes::bugReport);
        SupportReportsServices s;
        s.ui = &ui;
        s.reports = &reports;
        s.bugReports = &bugs;
        state = std::make_unique<SupportReportsState>(s);
    }
    void TearDown() override { AppearanceSettings::instance().publishLocale(std::nullopt); }

    // Opens the sheet; its form, as the route got it.
    BugReportFormState *open()
    {
        // Comparing the count before and after keeps a press that opened nothing from returning
        // the form of an earlier sheet, which would still be the last entry.
        const size_t before = ui.opened.size();
        state->openBugReport();
        if (ui.opened.size() != before + 1)
            return nullptr;
        const auto &route = ui.opened.back();
        EXPECT_EQ(route.name, support_routes::bugReport);
        EXPECT_EQ(route.options.kind, RouteKind::sheet);
        // The cast gives null for a missing or differently typed form, so callers assert on the
        // result before using it.
        return qobject_cast<BugReportFormState *>(route.properties.value("form").value<QObject *>());
    }

    // Reads the draft from the state, not from a form, so it also works once the sheet is gone.
    BugReportDraft draft() const
    {
        return {state->bugReportDraftTitle(), state->bugReportDraftDescription(), state->bugReportDraftCategory()};
    }

    ScriptedUiHost ui;
    // Declared after the UI host it points to, so it is destroyed first.
    std::unique_ptr<SupportReportsState> state;
};

} // namespace

namespace tavin {
// Lives in the draft's namespace so that googletest finds it by argument-dependent lookup. A
// failed comparison then prints, for example, {App froze | After connect | payment}.
void PrintTo(const BugReportDraft &d, std::ostream *os)
{
    *os << '{' << d.title.toStdString() << " | " << d.description.toStdString() << " | " << d.category.toStdString()
        << '}';
}
} // namespace tavin

TEST_F(BugReportSheet, TheDraftSurvivesClosingAndIsResetAfterAReportWasFiled)
{
    BugReportFormState *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->initialTitle(), "");
    EXPECT_EQ(form->category(), "connection");
    // The trailing space matters: the draft and the reopened form keep "App froze " as typed,
    // while the request below carries the trimmed "App froze".
    form->inputChanged(QStringLiteral("App froze "), QStringLiteral("After connect"));
    form->chooseCategory(QStringLiteral("payment"));
    EXPECT_EQ(draft(), (BugReportDraft{"App froze ", "After connect", "payment"}));

    // Cancel: the next sheet starts from the typed draft.
    ui.removeRoute(ui.opened.back().handle);
    EXPECT_TRUE(waitUntil([&] { return state->bugReportForm() == nullptr; }, 3000));
    form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->initialTitle(), "App froze ");
    EXPECT_EQ(form->initialDescription(), "After connect");
    EXPECT_EQ(form->category(), "payment");

    server.enqueue(kBugReport, ScriptedAnswer::reply(answer(true)));
    runSync(form->submitTask());
    const auto calls = callsOf(server, kBugReport);
    ASSERT_EQ(calls.size(), 1u);
    const auto request = calls[0].request<usermanager::CreateBugReportRequest>();
    EXPECT_EQ(request.title(), "App froze");
    EXPECT_EQ(request.category(), "payment");
    EXPECT_EQ(request.app_version(), "0.1.0");
    EXPECT_EQ(request.build_number(), "1");
    // The locale field stays unset although SetUp published English.
    EXPECT_FALSE(request.has_locale());
    EXPECT_EQ(callsTo(server, kManifest), 0u);
    const Json payload = Json::parse(request.diagnostics_json());
    // Stepping back from the end reaches the last entry, so this checks the position of the key as
    // well as its presence.
    EXPECT_EQ((--payload.end()).key(), "bugReport");
    EXPECT_EQ(payload["bugReport"]["category"], "payment");

    // Filed: the sheet closed, the key (empty here) or else the id in the snack bar.
    EXPECT_TRUE(ui.opened.back().handle.isFinished());
    EXPECT_EQ(ui.snackTexts(), QStringList{"Bug report created: " + isolated("12345")});
    EXPECT_FALSE(state->bugReportSending());
    EXPECT_EQ(draft(), (BugReportDraft{"", "", "connection"}));
    // The fields clear their selection as the sheet goes: nothing reaches the reset draft.
    form->inputChanged(QStringLiteral("App froze"), QStringLiteral("After connect"));
    EXPECT_EQ(draft(), (BugReportDraft{"", "", "connection"}));

    // Events are drained only after the last use of the old form pointer. The sheet opened next
    // must start from the reset draft.
    drainEvents();
    form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->initialTitle(), "");
    EXPECT_EQ(form->category(), "connection");
}

TEST_F(BugReportSheet, FailuresShowInTheFormAndKeepTheDraft)
{
    struct Case {
        const char *name;
        QString title;
        QString description;
        std::optional<ScriptedAnswer> answer;
        QString shown;
    };
    // An empty answer marks input that the form rejects before any call. For refusals the trimmed
    // server message is shown, and without one a general text replaces it; the code "rate_limited"
    // does not appear.
    const std::vector<Case> cases{
        {"blank title", "   ", "d", std::nullopt, "Add a short title."},
        {"no description", "t", " \n ", std::nullopt, "Describe what happened."},
        {"refused without a message", "t", "d", ScriptedAnswer::reply(answer(false, "", "rate_limited")),
         "Bug report submission failed"},
        {"refused with a message", "t", "d", ScriptedAnswer::reply(answer(false, "  Too many reports  ")),
         "Too many reports"},
        {"transport", "t", "d", ScriptedAnswer::fail(grpc::StatusCode::UNAVAILABLE, "down"),
         "Could not send the bug report. Try again."},
    };
    // Running total over all cases, because the server's count is not reset between them: 0, 0, 1,
    // 2, 3.
    size_t requests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BugReportFormState *form = open();
        ASSERT_NE(form, nullptr);
        form->inputChanged(c.title, c.description);
        if (c.answer) {
            server.enqueue(kBugReport, *c.answer);
            ++requests;
        }
        runSync(form->submitTask());
        EXPECT_EQ(callsTo(server, kBugReport), requests);
        EXPECT_EQ(form->errorText(), c.shown);
        EXPECT_FALSE(form->sending());
        EXPECT_FALSE(state->bugReportSending());
        EXPECT_FALSE(ui.opened.back().handle.isFinished());
        // The draft holds the raw input, so even the title of three spaces is kept. No case picks
        // a category, so it stays at "connection".
        EXPECT_EQ(draft(), (BugReportDraft{c.title, c.description, "connection"}));
        EXPECT_TRUE(ui.snackTexts().isEmpty());
        // A failure leaves the sheet open, so each case closes its own before the next one opens.
        ui.removeRoute(ui.opened.back().handle);
        drainEvents();
    }
}

TEST_F(BugReportSheet, APayloadTheScanFlagsIsNeverSent)
{
    KeyedReportService flagged(reportOptions());
    BugReportService flaggedBugs(&flagged, &api);
    SupportReportsServices s;
    s.ui = &ui;
    s.reports = &flagged;
    s.bugReports = &flaggedBugs;
    // Replaces the state from SetUp before the sheet opens, so the form submits through the
    // flagged services.
    state = std::make_unique<SupportReportsState>(s);
    BugReportFormState *form = open();
    ASSERT_NE(form, nullptr);
    form->inputChanged(QStringLiteral("t"), QStringLiteral("d"));
    runSync(form->submitTask());
    EXPECT_EQ(form->errorText(), "Bug report diagnostics still contain sensitive data after redaction");
    EXPECT_EQ(callsTo(server, kBugReport), 0u);
}

// One submission at a time; one that outlives its dismissed sheet still reports.
TEST_F(BugReportSheet, ASubmissionGoesOnAfterTheSheetIsDismissed)
{
    BugReportFormState *form = open();
    ASSERT_NE(form, nullptr);
    form->inputChanged(QStringLiteral("t"), QStringLiteral("d"));
    auto hold = std::make_shared<Hold>();
    usermanager::CreateBugReportResponse filed = answer(true);
    filed.set_ticket_key("BUG-7");
    server.enqueue(kBugReport, ScriptedAnswer::reply(filed).heldBy(hold));
    // Started without waiting for the task: the reply is held until the release further down, so a
    // synchronous run here would not finish.
    form->submit();
    // A zero wait only polls, so this thread is not blocked while the request travels to the
    // server.
    ASSERT_TRUE(runSync(eventually([&] { return hold->waitUntilReached(std::chrono::milliseconds(0)); })));
    EXPECT_TRUE(form->sending());
    EXPECT_TRUE(state->bugReportSending());
    const size_t opened = ui.opened.size();
    // Called directly because the open() helper expects a new sheet; here the unchanged count is
    // the result being tested.
    state->openBugReport();
    EXPECT_EQ(ui.opened.size(), opened);

    // The sheet goes before the reply is released, so the answer arrives with no sheet left. From
    // here on the test watches the state, not the form.
    ui.removeRoute(ui.opened.back().handle);
    hold->release();
    ASSERT_TRUE(runSync(eventually([&] { return !state->bugReportSending(); })));
    // The answer has both the id "12345" and a key, and the key wins.
    EXPECT_EQ(ui.snackTexts(), QStringList{"Bug report created: " + isolated("BUG-7")});
    EXPECT_EQ(draft(), (BugReportDraft{"", "", "connection"}));
}
