// The update button's state: what it shows while busy, and what a press
// leads to for a web page, a manifest that falls back and a run that starts.
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"
#include "test_https_server.h"

#include "support/update/desktop_update_action_state.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

using Phase = DesktopSelfUpdateProgressPhase;

struct Action {
    ScriptedUiHost ui;
    QStringList opened;
    bool openResult = true;
    std::unique_ptr<DesktopUpdateActionState> state;

    Action(const QString &link, bool compact, DesktopSelfUpdatePlatform platform = {})
    {
        DesktopUpdateActionInputs inputs;
        inputs.updateUrl = link;
        inputs.compact = compact;
        inputs.label = QStringLiteral("Update");
        inputs.ui = &ui;
        inputs.platform = std::move(platform);
        inputs.openLink = [this](QString url) -> QCoro::Task<bool> {
            opened << url;
            co_return openResult;
        };
        state = std::make_unique<DesktopUpdateActionState>(std::move(inputs));
    }
};

// A platform whose manifest fetch reports the given progress to the button
// through the real run: the manifest names an artifact off https, so the run
// falls back after fetching.
DesktopSelfUpdatePlatform fallingBackPlatform()
{
    DesktopSelfUpdatePlatform platform;
    platform.fetchManifest = [](QUrl) -> QCoro::Task<QString> {
        co_return QStringLiteral(R"({"url":"http://h/a.deb","sha256":"%1"})").arg(QString(64, QLatin1Char('0')));
    };
    platform.startInstaller = [](InstallerLaunchPlan) -> QCoro::Task<> { co_return; };
    return platform;
}

} // namespace

TEST(DesktopUpdateAction, ProgressLabels)
{
    struct Row {
        bool compact;
        std::optional<DesktopSelfUpdateProgress> progress;
        const char *text;
    };
    const std::vector<Row> rows{
        {false, DesktopSelfUpdateProgress{Phase::downloadingArtifact, 512, 1024, "a"}, "Downloading... 50%"},
        {true, DesktopSelfUpdateProgress{Phase::downloadingArtifact, 512, 1024, "a"}, "50%"},
        {false, DesktopSelfUpdateProgress{Phase::downloadingArtifact, 512, std::nullopt, "a"}, "Downloading..."},
        {true, DesktopSelfUpdateProgress{Phase::downloadingArtifact, 512, std::nullopt, "a"}, "Preparing..."},
        {false, DesktopSelfUpdateProgress{Phase::verifyingArtifact, 5, 1000, "a"}, "Verifying... 1%"},
        {false, DesktopSelfUpdateProgress{Phase::downloadingArtifact, 2000, 1000, "a"}, "Downloading... 100%"},
        {false, DesktopSelfUpdateProgress{Phase::fetchingManifest, 0, std::nullopt, ""}, "Checking update..."},
        {false, std::nullopt, "Preparing..."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(desktopUpdateProgressLabel(row.compact, row.progress), row.text) << row.text;
}

TEST(DesktopUpdateAction, PressesEndIdleWithTheRightMessages)
{
    // Blank link: disabled, a press does nothing.
    Action blank(QStringLiteral("  "), false);
    EXPECT_FALSE(blank.state->enabled());
    runSync(blank.state->start());
    EXPECT_TRUE(blank.opened.isEmpty());

    // A web page opens in the browser without the fallback message.
    Action page(QStringLiteral(" https://tavinvpn.com/download "), false);
    runSync(page.state->start());
    EXPECT_EQ(page.opened, QStringList{"https://tavinvpn.com/download"});
    EXPECT_TRUE(page.ui.snackTexts().isEmpty());
    EXPECT_FALSE(page.state->busy());
    EXPECT_TRUE(page.state->enabled());

    // A manifest that falls back: the message, then the browser; a failed open says so.
    Action manifest(QStringLiteral("https://h/desktop-update.json"), true, fallingBackPlatform());
    manifest.openResult = false;
    runSync(manifest.state->start());
    EXPECT_EQ(manifest.opened, QStringList{"https://h/desktop-update.json"});
    EXPECT_EQ(
        manifest.ui.snackTexts(),
        (QStringList{"Opening the download page for manual update.", "Could not prepare the update. Try again."}));
    EXPECT_EQ(manifest.ui.snacks[0].options.duration, std::chrono::milliseconds(4000));
    EXPECT_FALSE(manifest.state->busy());
    EXPECT_FALSE(manifest.state->progress().has_value());
}

// A self-update that runs to its end: the installer starting is told, a
// failed run says so without the browser and without the run's own message
// (here the digest mismatch's), and the button is usable again either way.
TEST(DesktopUpdateAction, AStartedAndAFailedSelfUpdateAreTold)
{
    struct Row {
        const char *name;
        bool digestMatches;
        bool installerStarts;
        const char *snack;
    };
    const Row rows[] = {
        {"installer starts", true, true, "The update installer is opening."},
        {"digest mismatch", false, true, "Could not prepare the update. Try again."},
        {"installer fails to start", true, false, "Could not prepare the update. Try again."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestHttpsServer server;
        const QByteArray body("package bytes");
        const QByteArray digest =
            QCryptographicHash::hash(row.digestMatches ? body : QByteArray("other"), QCryptographicHash::Sha256)
                .toHex();
        server.setReply("/a.deb", HttpsReply::page(body));
        server.setReply(
            "/desktop-update.json",
            HttpsReply::page(R"({"url":")" + server.url("/a.deb").toEncoded() + R"(","sha256":")" + digest + R"("})"));
        DesktopSelfUpdatePlatform platform;
        platform.opener = QStringLiteral("/usr/bin/xdg-open");
        platform.fetchManifest = [](QUrl url) { return fetchUpdateManifest(std::move(url), {}); };
        int starts = 0;
        platform.startInstaller = [&starts, ok = row.installerStarts](InstallerLaunchPlan plan) -> QCoro::Task<> {
            ++starts;
            EXPECT_EQ(plan.executable, "/usr/bin/xdg-open");
            if (!ok)
                throw StateError(QStringLiteral("Could not start the update installer."));
            co_return;
        };
        Action action(server.url("/desktop-update.json").toString(), false, platform);
        runSync(action.state->start());
        EXPECT_EQ(action.ui.snackTexts(), QStringList{QString::fromLatin1(row.snack)});
        EXPECT_EQ(action.ui.snacks[0].options.duration, std::chrono::milliseconds(4000));
        EXPECT_TRUE(action.opened.isEmpty());
        EXPECT_EQ(starts, row.digestMatches ? 1 : 0);
        EXPECT_FALSE(action.state->busy());
        EXPECT_TRUE(action.state->enabled());
        EXPECT_FALSE(action.state->progress().has_value());
        EXPECT_EQ(action.state->buttonText(), "Update");
    }
}
