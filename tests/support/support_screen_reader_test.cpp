// What a screen reader hears of the support area on the session's
// accessibility bus (common/screen_reader.h), in en, ru, zh and ar: the chat
// against its TLS WebSocket peer (its name as it opens, typed characters, the
// keys back in the composer and the sent message not read back, a message from support
// once and never the history, a failure), the diagnostics overlay over the
// TLS backend test server (a dialog with a progress bar named by its stage
// and valued by its percent, each stage without the dialog read again,
// Escape cancelling the upload) and
// the contacts' unavailable line.
#include "common/focus_checks.h"
#include "common/language_window.h"
#include "common/report_fixtures.h"
#include "common/screen_reader.h"
#include "common/session_test_support.h"
#include "support/chat/chat_window_rig.h"
#include "test_https_server.h"

#include "support/report/diagnostics_send_state.h"
#include "support/report/diagnostics_texts.h"
#include "support/support_routes.h"
#include "support/support_texts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

namespace tavin {
namespace {

using namespace test;

class SupportReader : public LanguageWindow {
protected:
    static void SetUpTestSuite()
    {
        TestHttpsServer::trustTestCaByDefault();
        registerSupportRoutes();
    }

    void SetUp() override
    {
        openWindow(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml"));
        view->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        ASSERT_TRUE(reader.start());
    }

    ScreenReader reader;
};

class ChatReader : public SupportReader {
protected:
    ChatWindowRig rig;
};

TEST_P(ChatReader, OpeningTypingSendingAnArrivalAndAFailureAreHeard)
{
    const QString field = support_texts::messageHint.current();
    const QString fieldHeard = field + " text";
    rig.server.onJoin = {chatSnapshot({chatMessage("m1", "support", "Hello"), chatMessage("m2", "user", "Hi there")})};
    rig.acknowledgeEveryMessage();
    SupportChatScreenState *chat = rig.open(*host);
    ASSERT_NE(chat, nullptr);
    // The page's name, then the composer that has the keys.
    EXPECT_TRUE(reader.expectSpoken(support_texts::chatTitle.current() + " form"));
    EXPECT_TRUE(reader.expectSpoken(fieldHeard));
    ASSERT_TRUE(waitUntil([&] { return chat->mode() == "list"; }, 5000));
    // The history is there to read, never announced.
    EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("notification")));
    // The scroll bars move with their views: no node a tool could focus.
    for (const BusNode &node : reader.tree()) {
        if (node.role == QLatin1String("scroll bar")) {
            EXPECT_FALSE(node.has("focusable")) << node.describe();
        }
    }

    // Each typed character is echoed after the composer's name.
    ASSERT_TRUE(reader.type(view.get(), QStringLiteral("Thanks")));
    QQuickItem *input = find("supportChatInput");
    ASSERT_EQ(input->property("text").toString(), QStringLiteral("Thanks"));
    ASSERT_TRUE(reader.waitFor(
        [](const BusEvent &event) { return event.is("object:text-changed:insert") && event.text == "s"; },
        "inserting \"s\""));
    const QStringList said = reader.spoken();
    EXPECT_EQ(said.mid(said.lastIndexOf(fieldHeard) + 1), QStringList({"T", "h", "a", "n", "k", "s"}));

    // Send: the keys are back in the composer, and the message the server took is not read back.
    ASSERT_TRUE(reader.forget());
    keyFocus(find("supportChatSend"));
    ASSERT_TRUE(reader.expectSpoken(support_texts::send.current() + " push button"));
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Space));
    EXPECT_TRUE(reader.expectSpoken(fieldHeard));
    ASSERT_TRUE(waitUntil([&] { return input->property("text").toString().isEmpty() && !chat->sending(); }));
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex last = chat->messages()->index(chat->messages()->rowCount() - 1, 0);
        return last.data(SupportChatMessageModel::BodyRole).toString() == "Thanks";
    }));
    // An announcement the merge made would be set by now and shown once settled.
    ASSERT_TRUE(reader.sync());
    ASSERT_TRUE(waitUntil([&] { return !announcementPending(view->contentItem()); }));
    EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("notification")));
    EXPECT_EQ(view->activeFocusItem(), input);
    EXPECT_EQ(reader.focusedNodes(), QStringList({QStringLiteral("text '%1'").arg(field)}));

    // A message from support: heard once; the same message changed in place is not heard again.
    ASSERT_TRUE(reader.forget());
    const QString answer = support_texts::messageFromSupport.current().arg("How can we help?");
    rig.pushLive("s1", "support", "How can we help?");
    EXPECT_TRUE(reader.expectSpoken("notification " + answer));
    rig.pushLive("s1", "support", "How can we help today?");
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex last = chat->messages()->index(chat->messages()->rowCount() - 1, 0);
        return last.data(SupportChatMessageModel::BodyRole).toString() == "How can we help today?";
    }));
    EXPECT_EQ(reader.timesSpoken(answer), 1) << reader.spokenLines();
    EXPECT_TRUE(reader.expectNeverSpoken(QStringLiteral("today")));

    // A failure beside the composer.
    rig.server.push(R"({"type":"error","message":"Support is offline right now"})");
    EXPECT_TRUE(reader.expectSpoken(QStringLiteral("notification Support is offline right now")));
}

INSTANTIATE_TEST_SUITE_P(Languages, ChatReader, ::testing::Values("en", "ru", "zh", "ar"));

const std::string kManifest = "/usermanager.UserManager/GetDiagnosticProbeManifest";
const std::string kUpload = "/usermanager.UserManager/UploadDiagnosticReport";

class DiagnosticsReader : public SupportReader {
protected:
    void SetUp() override
    {
        SupportReader::SetUp();
        run = std::make_unique<DiagnosticsSendState>(host, &reports, std::function<bool()>());
    }

    void TearDown() override
    {
        manifestHold->release();
        uploadHold->release();
        run.reset();
        SupportReader::TearDown();
    }

    // The overlay's progress bar as an assistive tool reads it in process: its value and maximum.
    std::pair<QVariant, QVariant> barValue()
    {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(find("diagnosticReportBar"));
        QAccessibleValueInterface *value = node ? node->valueInterface() : nullptr;
        if (!value)
            return {};
        return {value->currentValue(), value->maximumValue()};
    }

    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    EmptyReportSources sources;
    DebugReportService reports{quietReportOptions(&sources, &api)};
    std::unique_ptr<DiagnosticsSendState> run;
    std::shared_ptr<Hold> manifestHold = std::make_shared<Hold>();
    std::shared_ptr<Hold> uploadHold = std::make_shared<Hold>();
};

TEST_P(DiagnosticsReader, TheOverlayItsProgressAndEscapeAreHeard)
{
    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    manifest.set_manifest_schema("probe-manifest/v1");
    usermanager::UploadDiagnosticReportResponse uploaded;
    uploaded.set_success(true);
    server.enqueue(kManifest, ScriptedAnswer::reply(manifest).heldBy(manifestHold));
    server.enqueue(kUpload, ScriptedAnswer::reply(uploaded).heldBy(uploadHold));
    const QString checking = diagnostics_texts::stageChecking.current();
    const QString sending = diagnostics_texts::stageSending.current();

    run->send();
    // A dialog named by its title, and the stage it starts in, which does not read the dialog again.
    const QString overlay = diagnostics_texts::preparingReport.current() + " dialog";
    EXPECT_TRUE(reader.expectSpoken(overlay));
    EXPECT_TRUE(reader.expectSpoken("notification " + checking));
    EXPECT_EQ(reader.timesSpoken(overlay), 1) << reader.spokenLines();
    ASSERT_TRUE(manifestHold->waitUntilReached(std::chrono::seconds(5)));
    // A progress bar named by its stage, valued by its percent.
    {
        const std::vector<BusNode> tree = reader.tree();
        const bool shown = std::any_of(tree.begin(), tree.end(), [&](const BusNode &node) {
            return node.role == QLatin1String("progress bar") && node.name == checking;
        });
        EXPECT_TRUE(shown) << "no progress bar named \"" << checking.toStdString() << "\"";
        EXPECT_EQ(barValue(), std::pair(QVariant(qRound(run->progress() * 100)), QVariant(100)));
    }

    // The next stage is announced, and the bar's new value is sent.
    ASSERT_TRUE(reader.forget());
    manifestHold->release();
    EXPECT_TRUE(reader.expectSpoken("notification " + sending, 10000));
    EXPECT_EQ(reader.timesSpoken(overlay), 0) << reader.spokenLines();
    EXPECT_TRUE(reader.waitFor(
        [](const BusEvent &event) {
            return event.is("object:property-change:accessible-value") && event.source.role == "progress bar";
        },
        "a value change of the progress bar"));
    ASSERT_TRUE(uploadHold->waitUntilReached(std::chrono::seconds(10)));
    EXPECT_EQ(barValue(), std::pair(QVariant(qRound(run->progress() * 100)), QVariant(100)));

    // Escape cancels the upload: the overlay goes and the snack says so.
    ASSERT_TRUE(reader.keyClick(view.get(), Qt::Key_Escape));
    EXPECT_TRUE(reader.expectSpoken("notification " + diagnostics_texts::reportCancelled.current(), 5000));
    EXPECT_TRUE(run->cancelRequested());
    EXPECT_EQ(host->routeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, DiagnosticsReader, ::testing::Values("en", "ru", "zh", "ar"));

// The contacts panel's line for contacts that could not be loaded, heard
// each time it shows: once more after another load.
TEST_P(SupportReader, UnavailableContactsAreHeard)
{
    const QString line = "notification " + support_texts::contactsUnavailable.current();
    QQuickItem *shown = find("supportContactsUnavailable");
    ASSERT_NE(shown, nullptr);
    for (int load = 1; load <= 2; ++load) {
        root()->setProperty("loading", true);
        ASSERT_TRUE(waitUntil([&] { return !shown->isVisible(); }, 2000));
        ASSERT_TRUE(reader.forget());
        root()->setProperty("loading", false);
        EXPECT_TRUE(reader.expectSpoken(line)) << "load " << load;
        EXPECT_EQ(reader.timesSpoken(line), 1) << reader.spokenLines();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SupportReader, ::testing::Values("en", "ru", "zh", "ar"));

} // namespace
} // namespace tavin
