// The Telegram sheet's links reach the desktop's handler of tg: a stand-in
// handler (desktop entry and mimeapps.list in this process's own XDG
// directories, a script that records its argument) gets the login link and,
// through the HTTPS fixture's short link, the free proxy link. Without a
// handler the sheet says Telegram could not be opened. Each case runs in a
// process of its own: GIO reads the handlers once.

#include "accounts/sign_in_flows_rig.h"

#include "test_https_server.h"

#include "accounts/telegram/telegram_texts.h"
#include "accounts/telegram/telegram_proxy_link_resolver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tavin::test {
namespace {

// A macro because GTEST_SKIP returns from the function it stands in. In a helper function it would
// leave only the helper, and the test would go on writing files.
#define REQUIRE_OWN_XDG_DIRS()                                                                                         \
    if (!qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER"))                                                             \
    GTEST_SKIP() << "needs the harness: it writes desktop entries into this process's XDG dirs"

// Only the process's own data directory holds desktop entries.
void isolateSystemEntries(const QTemporaryDir &work)
{
    // The system-wide search path now names an empty directory, so a Telegram client installed on
    // the machine is not found. This has to happen before the first link is opened, because the
    // handlers are read once.
    QDir().mkpath(work.filePath("system-data"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(work.filePath("system-data")));
}

// A missing file gives an empty list, so callers can poll before the handler has run for the first
// time. Each entry ends with a newline; skipping empty parts keeps one line from counting as two.
QStringList recordedArguments(const QString &record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(TelegramLaunch, TheHandlerOfTgGetsTheLoginLinkAndTheFreeProxyLink)
{
    REQUIRE_OWN_XDG_DIRS();
    QTemporaryDir work;
    isolateSystemEntries(work);
    const QString record = work.filePath("opened");
    const QString handler = work.filePath("telegram.sh");
    QFile script(handler);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Appends, so the second link becomes a second line. The link is an argument of printf and not
    // its format, so percent escapes in it are written as they are. Only %1 is replaced by arg();
    // %s and $1 are left for the shell.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    // Closing writes out the buffered text and ends the write access before the script is run.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(applications);
    QFile desktop(applications + "/tavin-test-telegram.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    // %u hands over the link as one argument, which the script sees as $1. The MimeType line
    // declares the entry as a handler of the tg scheme.
    desktop.write(("[Desktop Entry]\nType=Application\nName=Stand-in Telegram\nExec=" + handler
                   + " %u\nMimeType=x-scheme-handler/tg;\n")
                      .toUtf8());
    desktop.close();
    QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    // Must repeat the file name of the desktop entry written above, or the default points to
    // nothing.
    mimeapps.write("[Default Applications]\nx-scheme-handler/tg=tavin-test-telegram.desktop\n");
    mimeapps.close();

    TestHttpsServer proxyHost;
    // Two hops: the short link leads to /hop on the same host, and that leads to the tg link.
    proxyHost.setReply("/r/tgproxy", HttpsReply::redirect(proxyHost.url("/hop").toEncoded()));
    proxyHost.setReply("/hop", HttpsReply::redirect("tg://proxy?server=proxy.example&port=443&secret=ee11"));

    SheetRig rig;
    // Set before open(), which reads it. The sheet then keeps its own way of opening links.
    rig.scriptedLinks = false;
    rig.resolveFreeProxy = [](QUrl shortLink) {
        ProxyLinkResolverLimits limits;
        // The fixture's certificate comes from a test CA; without this the TLS connection to it
        // would fail.
        limits.extraCaCertificates = TestHttpsServer::caCertificates();
        return resolveFreeProxyLink(std::move(shortLink), limits);
    };
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    // The challenge stays pending at each poll, so it is not confirmed while the links are being
    // opened.
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    TelegramSheetOptions options;
    options.freeProxyShortLink = proxyHost.url("/r/tgproxy");
    rig.open(options);
    // The challenge arrives from the server asynchronously, and the login link is built from its
    // bot name and message.
    ASSERT_TRUE(waitUntil([&] { return rig.sheet()->challenge().has_value(); }, 5000));
    TelegramSignInSheetState *sheet = rig.sheet();

    runSync(sheet->openTelegram());
    EXPECT_TRUE(sheet->errorText().isEmpty()) << sheet->errorText().toStdString();
    // The handler is a process of its own and may write its line after openTelegram() has
    // finished, so the record is polled.
    ASSERT_TRUE(waitUntil([&] { return recordedArguments(record).size() == 1; }, 5000)) << "the handler did not run";
    // The domain is the bot name of the created challenge, and start is the payload taken from its
    // "/login" message.
    EXPECT_EQ(recordedArguments(record).at(0),
              QStringLiteral("tg://resolve?domain=TavinTestBot&start=") + QString::fromStdString(kPayload));

    runSync(sheet->openFreeProxy());
    EXPECT_EQ(sheet->infoText(), telegram_texts::tgInfoProxyOpened.current()) << sheet->errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return recordedArguments(record).size() == 2; }, 5000));
    // Compared as URLs, so a different but equal spelling of the link does not matter.
    EXPECT_EQ(QUrl(recordedArguments(record).at(1)), QUrl("tg://proxy?server=proxy.example&port=443&secret=ee11"));
    // Each hop was asked for once, in order. The tg link went to the handler and not to the
    // network.
    EXPECT_EQ(proxyHost.requests(), (QStringList{"/r/tgproxy", "/hop"}));

    // Closing the route ends the sheet while its challenge is still pending, so exactly one cancel
    // call is expected. Waiting for it and for the result lets the sheet finish before the rig is
    // destroyed.
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value() && rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
}

TEST(TelegramLaunch, WithoutAHandlerTheSheetSaysTelegramCouldNotOpen)
{
    REQUIRE_OWN_XDG_DIRS();
    QTemporaryDir work;
    // Here no desktop entry is written afterwards, so the tg scheme has no handler at all.
    isolateSystemEntries(work);
    SheetRig rig;
    rig.scriptedLinks = false;
    rig.h.server.enqueue(paths::createChallenge, ScriptedAnswer::reply(created("c-1")));
    rig.h.server.setFallback(paths::getChallenge,
                             ScriptedAnswer::reply(polled("c-1", usermanager::TELEGRAM_AUTH_CHALLENGE_STATUS_PENDING)));
    rig.open();
    ASSERT_TRUE(waitUntil([&] { return rig.sheet()->challenge().has_value(); }, 5000));
    runSync(rig.sheet()->openTelegram());
    // The web links are https: without any handler those fail as well.
    EXPECT_EQ(rig.sheet()->errorText(), telegram_texts::tgErrorNotOpened.current());
    // The busy flag must be cleared after a failure too, or the sheet would still count as opening
    // Telegram.
    EXPECT_FALSE(rig.sheet()->openingTelegram());
    rig.ui.removeRoute(rig.ui.opened.at(0).handle);
    ASSERT_TRUE(waitUntil([&] { return rig.result.has_value() && rig.h.calls(paths::cancelChallenge) == 1; }, 3000));
}

} // namespace
} // namespace tavin::test
