// The update button's state: what it shows while busy, and what a press
// leads to for a web page, a manifest that falls back and a run that starts.
#include "common/run_sync.h"
#include "common/scripted_ui_host.h"

#include "support/update/desktop_update_action_state.h"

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
    EXPECT_EQ(manifest.ui.snackTexts(), (QStringList{"Opening the download page for manual update.",
                                                     "Could not prepare the update. Try again."}));
    EXPECT_EQ(manifest.ui.snacks[0].options.duration, std::chrono::milliseconds(4000));
    EXPECT_FALSE(manifest.state->busy());
    EXPECT_FALSE(manifest.state->progress().has_value());
}
