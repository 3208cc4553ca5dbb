/*
 * Tests three process-wide pieces: the test-binding flag, the analytics start-up and the opening
 * of external links. Coroutines are driven to completion with runSync, so each result can be
 * checked in plain sequential code. The link tests first put a counting lambda in place of the
 * launcher to check which links get through, then clear it and go through a desktop handler
 * registered on disk. Since the flag and the launcher outlive a single test, the tests that change
 * them set them back at the end.
 */
#include "settings/analytics_service.h"
#include "settings/test_binding.h"
#include "settings/link_launcher.h"

#include "frame/frame_test_support.h"
#include "common/run_sync.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tavin;
using tavin::test::runSync;

TEST(TestBinding, IsAProcessFlagOffByDefault)
{
    EXPECT_FALSE(isTestBinding());
    markTestBinding();
    EXPECT_TRUE(isTestBinding());
    markTestBinding(false);
    EXPECT_FALSE(isTestBinding());
}

TEST(AnalyticsService, InitializationIsSingleFlight)
{
    auto &analytics = AnalyticsService::instance();
    EXPECT_FALSE(analytics.initializing());
    bool firstDone = false, secondDone = false;
    // The flag's address is a parameter, so it is copied into the coroutine frame; both bools must
    // outlive the runSync calls below.
    auto wait = [](bool *done) -> QCoro::Task<> {
        co_await AnalyticsService::instance().initialize();
        *done = true;
    };
    // A QCoro task starts running when called, not when awaited, so initializing() is already true
    // before runSync.
    auto first = wait(&firstDone);
    EXPECT_TRUE(analytics.initializing());
    auto second = wait(&secondDone);
    runSync(std::move(first));
    runSync(std::move(second));
    EXPECT_TRUE(firstDone && secondDone);
    EXPECT_FALSE(analytics.initializing());
    // A later call starts a new one.
    auto third = analytics.initialize();
    EXPECT_TRUE(analytics.initializing());
    runSync(std::move(third));
}

TEST(LinkLauncher, RefusesWhatIsNoAllowedAbsoluteLink)
{
    int launched = 0;
    // The comma expression counts the call and then returns true, reporting success. The lambda
    // holds a reference to the local counter, so it must be replaced before this test returns.
    setExternalLauncher([&](const QString &) { return ++launched, true; });
    for (const char *link :
         {"file:///etc/passwd", "example.com", "www.example.com/path", "javascript:alert(1)", "", "   ", "http://",
          "https:///nohost", "ftp://example.com/", "/usr/bin/xterm", "smb://host/share", "mailto:", "tg:"}) {
        EXPECT_FALSE(runSync(openUrlExternally(QString::fromLatin1(link)))) << link;
    }
    EXPECT_EQ(launched, 0);
    // Surrounding spaces and an upper-case scheme are accepted. All five links reach the launcher,
    // taking the count from 0 to 5.
    for (const char *link : {" https://example.com/a?b=c ", "http://example.com", "mailto:support@example.com",
                             "tg://resolve?domain=tavin_bot", "HTTPS://EXAMPLE.COM/"}) {
        EXPECT_TRUE(runSync(openUrlExternally(QString::fromLatin1(link)))) << link;
    }
    EXPECT_EQ(launched, 5);
    // Payment pages: https and tg only.
    EXPECT_FALSE(runSync(openUriExternally(QUrl("http://pay.example.com/"), paymentLinkSchemes())));
    EXPECT_TRUE(runSync(openUriExternally(QUrl("https://pay.example.com/"), paymentLinkSchemes())));
    // A launcher that fails counts as not opened.
    setExternalLauncher([](const QString &) { return false; });
    EXPECT_FALSE(runSync(openUrlExternally("https://example.com/")));
    setExternalLauncher({});
}

TEST(LinkLauncher, OpensThroughTheDesktopHandlerOfTheScheme)
{
    TAVIN_REQUIRE_HARNESS();
    // A browser registered for https (and nothing for tg) in this process's
    // own XDG directories; it records its arguments.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString record = work.filePath("opened");
    const QString browser = work.filePath("browser.sh");
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the argument count, then one argument per line. The rename makes the record appear
    // only once complete, so waiting for its existence is enough.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(applications);
    QFile desktop(applications + "/tavin-test-browser.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write(("[Desktop Entry]\nType=Application\nName=Test Browser\nExec=" + browser
                   + " %u\nMimeType=x-scheme-handler/https;\n")
                      .toUtf8());
    desktop.close();
    QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/https=tavin-test-browser.desktop\n");
    mimeapps.close();

    const QString marker = work.filePath("pwned");
    // The quote, semicolons and $( ) have meaning to a shell, and %20 decodes to a space; the
    // marker file would reveal that a touch had run.
    const QString link = "https://example.com/path?q=';touch%20" + marker + ";'&x=$(touch%20" + marker + ")";
    EXPECT_TRUE(runSync(openUrlExternally("  " + link + "  ")));

    tavin::test::waitUntil([&] { return QFile::exists(record); });
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << "the handler did not run";
    // The output ends in a newline, so skipping empty parts leaves two lines: the count and the
    // link.
    const QStringList lines = QString::fromUtf8(opened.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(QUrl(lines[1]), QUrl(link));
    EXPECT_FALSE(QFile::exists(marker));

    // No handler for the scheme: not opened.
    EXPECT_FALSE(runSync(openUrlExternally("tg://resolve?domain=tavin_bot")));
}
