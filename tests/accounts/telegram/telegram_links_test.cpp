// Telegram launch links, web and native links, and the free-proxy resolver
// against a local HTTPS server.
#include "common/run_sync.h"
#include "test_https_server.h"
#include "test_pki.h"

#include "accounts/telegram/telegram_links.h"
#include "accounts/telegram/telegram_proxy_link_resolver.h"
#include "core/async.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

// The second of its four groups of 16 digits is in upper case, so a link that changed the case of
// the payload would not match.
const QString kPayload = QStringLiteral("0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef");

// Fully encoded text keeps escapes such as %2F visible; a prettier form could hide a difference in
// encoding.
QStringList texts(const QList<QUrl> &links)
{
    QStringList out;
    for (const QUrl &link : links)
        out.append(link.toString(QUrl::FullyEncoded));
    return out;
}

// Writes a missing link as "none", so that tables can list links and refusals in one column.
QString nativeText(const std::optional<QUrl> &link)
{
    return link ? link->toString(QUrl::FullyEncoded) : QStringLiteral("none");
}

} // namespace

// The order of the list is part of the expectation: the native link with the payload, the web link
// with it, the same two without it, and last the given deep link if it is a Telegram link not yet
// listed. Without a payload the first two fall away.
TEST(TelegramLinks, LaunchLinks)
{
    struct Row {
        const char *name;
        QString deepLink;
        QString message;
        QString bot;
        QStringList expected;
    };
    const QString start = QStringLiteral("?domain=TavinBot&start=") + kPayload;
    // In the row with the text parameter the bot argument is empty, so the name comes from the
    // domain of the deep link. Its text decodes to "/login " and the 64 digits, which gives the
    // payload. In the row with joined text a whole link is passed as the bot, and its further path
    // and query are dropped.
    const std::vector<Row> rows = {
        {"at signs, payload in the deep link, no message",
         QStringLiteral("https://t.me/TavinBot?start=") + kPayload,
         QString(),
         QStringLiteral("@@TavinBot"),
         {QStringLiteral("tg://resolve") + start, QStringLiteral("https://t.me/TavinBot?start=") + kPayload,
          QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot")}},
        {"payload in the message wins; a deep link on another host is not added",
         QStringLiteral("https://example.org/TavinBot"),
         QStringLiteral("Send this: /login ") + kPayload + u'\n',
         QStringLiteral("TavinBot"),
         {QStringLiteral("tg://resolve") + start, QStringLiteral("https://t.me/TavinBot?start=") + kPayload,
          QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot")}},
        {"63 digits: no payload; the tg deep link comes last",
         QStringLiteral("tg://resolve?domain=TavinBot&x=1"),
         QStringLiteral("/login ") + kPayload.left(63),
         QString(),
         {QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot"),
          QStringLiteral("tg://resolve?domain=TavinBot&x=1")}},
        {"joined to other text: no payload",
         QString(),
         QStringLiteral("x/login ") + kPayload + QStringLiteral("y"),
         QStringLiteral("https://t.me/TavinBot/extra?q=1"),
         {QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot")}},
        {"a deep link equal to a built one is listed once",
         QStringLiteral("https://t.me/TavinBot"),
         QString(),
         QStringLiteral("TavinBot"),
         {QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot")}},
        {"payload in the text parameter",
         QStringLiteral("tg://resolve?domain=TavinBot&text=%2Flogin%20") + kPayload,
         QString(),
         QString(),
         {QStringLiteral("tg://resolve") + start, QStringLiteral("https://t.me/TavinBot?start=") + kPayload,
          QStringLiteral("tg://resolve?domain=TavinBot"), QStringLiteral("https://t.me/TavinBot"),
          QStringLiteral("tg://resolve?domain=TavinBot&text=%2Flogin%20") + kPayload}},
        {"nothing usable", QString(), QString(), QStringLiteral("  "), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texts(telegramLaunchLinks(row.deepLink, row.message, row.bot)), row.expected);
    }
}

TEST(TelegramLinks, Parsers)
{
    // Blanks and both at signs go first, then scheme and host in whatever case. Of the remaining
    // path only the first segment is kept, so "TavinBot/x?y" gives "TavinBot".
    EXPECT_EQ(normalizeTelegramUsername(QStringLiteral(" @@HTTPS://T.ME/TavinBot/x?y ")), QString("TavinBot"));
    EXPECT_EQ(normalizeTelegramUsername(QStringLiteral("t.me/TavinBot?start=1")), QString("TavinBot"));
    // This parser accepts plain http and a host in mixed case, but of the hosts tried here only
    // the short one; asTelegramLink below refuses http.
    EXPECT_EQ(telegramBotFromLink(QStringLiteral("http://T.me/TavinBot")), QString("TavinBot"));
    EXPECT_EQ(telegramBotFromLink(QStringLiteral("https://t.me/")), QString());
    EXPECT_EQ(telegramBotFromLink(QStringLiteral("https://telegram.me/TavinBot")), QString());
    // Blanks around the payload are tolerated, but the length is exact: 65 digits are refused just
    // as 63 are.
    EXPECT_TRUE(isTelegramLoginPayload(QStringLiteral(" ") + kPayload));
    EXPECT_FALSE(isTelegramLoginPayload(kPayload + u'0'));
    // The message holds two payloads that differ in case. The first one is returned, as it was
    // written, and more than one blank may stand before it.
    EXPECT_EQ(telegramLoginPayloadFromMessage(QStringLiteral("/login  ") + kPayload + QStringLiteral(" /login ")
                                              + kPayload.toLower()),
              kPayload);
    EXPECT_FALSE(asTelegramLink(QStringLiteral("http://t.me/TavinBot")));
    // The first occurrence keeps its place and the later copy is dropped, so the order of
    // preference survives.
    EXPECT_EQ(texts(dedupeLinks({QUrl("tg://a"), QUrl("tg://b"), QUrl("tg://a")})), (QStringList{"tg://a", "tg://b"}));
    // The leading slash of the path is not doubled, and "&" and "=" inside the value are escaped.
    // Unescaped, "b&c=d" would turn into a parameter of its own.
    EXPECT_EQ(buildTelegramWebUri(QStringLiteral("/Support Bot"), QueryItems{{"start", "a b&c=d"}})
                  .toString(QUrl::FullyEncoded),
              QString("https://t.me/Support%20Bot?start=a%20b%26c%3Dd"));
}

TEST(TelegramLinks, WebLinkToNative)
{
    // A domain in the query wins over the name in the path and is moved to the front. A lone "$"
    // and "invoice" without a slug are no invoices, so they are taken as names. The host has to
    // match as a whole: one that merely contains a known host gives no link.
    const std::vector<std::pair<QString, QString>> rows = {
        {"tg://invoice?slug=abc", "tg://invoice?slug=abc"},
        {"https://t.me/$abc123", "tg://invoice?slug=abc123"},
        {"https://WWW.Telegram.Dog/invoice/ xyz ", "tg://invoice?slug=xyz"},
        {"https://telegram.me/Invoice/slug9", "tg://invoice?slug=slug9"},
        {"https://www.t.me/TavinBot?start=go&domain=Other", "tg://resolve?domain=Other&start=go"},
        {"https://t.me/TavinBot?start=go", "tg://resolve?domain=TavinBot&start=go"},
        {"https://t.me/$", "tg://resolve?domain=%24"},
        {"https://t.me/invoice", "tg://resolve?domain=invoice"},
        {"https://t.me/", "none"},
        {"https://telegram.org/TavinBot", "none"},
        {"https://evil.t.me.example/TavinBot", "none"},
    };
    for (const auto &[link, expected] : rows) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_EQ(nativeText(telegramWebLinkToNative(QUrl(link))), expected);
    }
}

TEST(TelegramLinks, ProxyLinks)
{
    // Scheme and host are compared without regard to case, and server, port and secret must all be
    // there. A port holding just an encoded blank counts as missing. A web link must use https and
    // have exactly the proxy path.
    EXPECT_TRUE(isTelegramProxyLink(QUrl("tg://proxy?server=1.2.3.4&port=443&secret=ee00")));
    EXPECT_TRUE(isTelegramProxyLink(QUrl("TG://PROXY?server=a&port=1&secret=b")));
    EXPECT_TRUE(isTelegramProxyLink(QUrl("https://t.me/proxy?server=a&port=1&secret=b")));
    EXPECT_FALSE(isTelegramProxyLink(QUrl("https://t.me/proxy/x?server=a&port=1&secret=b")));
    EXPECT_FALSE(isTelegramProxyLink(QUrl("http://t.me/proxy?server=a&port=1&secret=b")));
    EXPECT_FALSE(isTelegramProxyLink(QUrl("tg://proxy?server=a&port=%20&secret=b")));
    EXPECT_FALSE(isTelegramProxyLink(QUrl("tg://socks?server=a&port=1&secret=b")));

    // The quote ends the first link and "&amp;" is decoded, so all three parameters are found. The
    // second link in the text is not looked at.
    EXPECT_EQ(nativeText(findProxyLinkInPage(
                  QStringLiteral("<a href=\"TG://proxy?server=a&amp;port=1&amp;secret=b\">x</a> tg://proxy?server=c"))),
              QString("tg://proxy?server=a&port=1&secret=b"));
    // Only the first candidate counts.
    EXPECT_EQ(nativeText(findProxyLinkInPage(
                  QStringLiteral("tg://proxy?server=a 'https://t.me/proxy?server=a&port=1&secret=b'"))),
              QString("none"));
    EXPECT_EQ(nativeText(findProxyLinkInPage(QStringLiteral("nothing here"))), QString("none"));

    const QUrl current("https://go.example/r/tgproxy");
    // Blanks are trimmed and "&amp;" is decoded before the location is resolved against the
    // current address, which supplies scheme and host.
    EXPECT_EQ(nativeText(redirectTarget(current, 302, QStringLiteral(" /next?a=1&amp;b=2 "))),
              QString("https://go.example/next?a=1&b=2"));
    EXPECT_EQ(nativeText(redirectTarget(current, 301, QStringLiteral("  "))), QString("none"));
    EXPECT_EQ(nativeText(redirectTarget(current, 200, QStringLiteral("/next"))), QString("none"));
    // 399 still counts as a redirect, while 200 does not even with a location. The target is
    // returned although it lacks a port and a secret: checking for a proxy link is a separate
    // step.
    EXPECT_EQ(nativeText(redirectTarget(current, 399, QStringLiteral("tg://proxy?server=a"))),
              QString("tg://proxy?server=a"));
}

// ---- The resolver against the local HTTPS server ----

namespace {

// Differs from the default limits only by the test CA, which the local server's certificate needs.
ProxyLinkResolverLimits testLimits()
{
    ProxyLinkResolverLimits limits;
    limits.extraCaCertificates = TestHttpsServer::caCertificates();
    return limits;
}

// "ok: <link>", "format: <message>", "timeout" or "error".
std::string resolveOutcome(const QUrl &link, ProxyLinkResolverLimits limits = testLimits())
{
    // The handlers are tried in order, so the general AppException comes last and cannot hide a
    // timeout or a format error. An exception of another type leaves the function and fails the
    // test.
    try {
        return "ok: "
            + runSync(resolveFreeProxyLink(link, std::move(limits))).toString(QUrl::FullyEncoded).toStdString();
    } catch (const TimeoutException &) {
        return "timeout";
    } catch (const FormatException &error) {
        return "format: " + error.message().toStdString();
    } catch (const AppException &) {
        return "error";
    }
}

// The outcome expected when the search ends without a proxy link. Comparing the whole text tells
// it apart from other format errors.
const std::string kNotFound = "format: " + proxyLinkNotFoundText().toStdString();

} // namespace

TEST(ProxyLinkResolver, FollowsRedirectsToTheProxyLink)
{
    TestHttpsServer server;
    server.setReply("/r/tgproxy", HttpsReply::redirect(server.url("/hop").toEncoded()));
    server.setReply("/hop", HttpsReply::redirect("tg://proxy?server=proxy.example&port=443&secret=ee11"));
    EXPECT_EQ(resolveOutcome(server.url("/r/tgproxy")), "ok: tg://proxy?server=proxy.example&port=443&secret=ee11");
    // The tg link ends the chain, so just the two hops were requested.
    EXPECT_EQ(server.requests(), (QStringList{"/r/tgproxy", "/hop"}));

    // A relative location with "&amp;", then a page naming the link.
    server.setReply("/relative", HttpsReply::redirect("page?x=1&amp;y=2", 307));
    // The reply is found by path and query together. The relative "page" replaces the last path
    // segment and "&amp;" becomes "&", so a location that was not decoded would ask for a
    // different path and miss this page.
    server.setReply("/page?x=1&y=2",
                    HttpsReply::page("<a href='https://t.me/proxy?server=s&amp;port=1&amp;secret=k'>"));
    EXPECT_EQ(resolveOutcome(server.url("/relative")), "ok: https://t.me/proxy?server=s&port=1&secret=k");

    // A redirect to a web proxy link ends the chain too.
    server.setReply("/web", HttpsReply::redirect("https://t.me/proxy?server=s&port=2&secret=k"));
    EXPECT_EQ(resolveOutcome(server.url("/web")), "ok: https://t.me/proxy?server=s&port=2&secret=k");
}

TEST(ProxyLinkResolver, Failures)
{
    TestHttpsServer server;
    // Eight redirects without a proxy link.
    for (int i = 0; i < 9; ++i)
        server.setReply(QStringLiteral("/loop%1").arg(i),
                        HttpsReply::redirect(QStringLiteral("/loop%1").arg(i + 1).toUtf8()));
    EXPECT_EQ(resolveOutcome(server.url("/loop0")), "format: " + proxyLinkTooManyRedirectsText().toStdString());
    // The requests are loop0 to loop7; the eighth redirect ends the attempt. A reply for loop8
    // exists as well, so going one step too far would show up here as a ninth request.
    EXPECT_EQ(server.requests().size(), 8);

    server.setReply("/empty", HttpsReply::page("<html>no proxy here</html>"));
    EXPECT_EQ(resolveOutcome(server.url("/empty")), kNotFound);

    // A redirect to a file holding a valid proxy link: never read.
    QTemporaryDir dir;
    const QString local = dir.filePath("proxy.html");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid link on purpose: if the file were opened, the outcome would be "ok" and not the
    // missing link.
    file.write("tg://proxy?server=a&port=1&secret=b");
    file.close();
    server.setReply("/to-file", HttpsReply::redirect(QUrl::fromLocalFile(local).toEncoded()));
    EXPECT_EQ(resolveOutcome(server.url("/to-file")), kNotFound);
    // The body of the data URL would decode to a complete proxy link, %26 being "&". The outcome
    // below shows that it is not searched.
    server.setReply("/to-data", HttpsReply::redirect("data:text/plain,tg://proxy?server=a%26port=1%26secret=b"));
    EXPECT_EQ(resolveOutcome(server.url("/to-data")), kNotFound);

    // The byte e9 followed by a blank is not valid UTF-8, so the page is refused although its link
    // is complete.
    server.setReply("/latin1", HttpsReply::page("caf\xe9 tg://proxy?server=a&port=1&secret=b"));
    // rfind with position 0 tests the beginning of the text. Together with the next check it asks
    // for a format error other than the one for a missing link.
    EXPECT_EQ(resolveOutcome(server.url("/latin1")).rfind("format: ", 0), 0u);
    EXPECT_NE(resolveOutcome(server.url("/latin1")), kNotFound);

    // Bodies past the cap are not read.
    auto small = testLimits();
    small.maxBodyBytes = 64;
    // 100 bytes of filler put the link behind the cap of 64, so finding it would mean that too
    // much was read.
    server.setReply("/big", HttpsReply::page(QByteArray(100, 'x') + "tg://proxy?server=a&port=1&secret=b"));
    EXPECT_EQ(resolveOutcome(server.url("/big"), small), kNotFound);

    // The system's roots only: the test CA is not trusted.
    EXPECT_EQ(resolveOutcome(server.url("/empty"), ProxyLinkResolverLimits{}), "error");
}

TEST(ProxyLinkResolver, StallsTimeOut)
{
    TestHttpsServer server;
    server.setReply("/stall", HttpsReply{200, {}, {}, true});
    auto limits = testLimits();
    // Ends the wait after 300 ms. The bound of 3000 ms checked below leaves room for a slow
    // machine.
    limits.responseTimeout = 300ms;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(resolveOutcome(server.url("/stall"), limits), "timeout");
    EXPECT_LT(elapsed.elapsed(), 3000);

    // A peer that accepts and never completes the handshake hits the connect limit.
    auto connectLimited = testLimits();
    // The two limits lie far apart, so the elapsed time shows which one applied: an end before 5
    // seconds cannot come from the response limit of 20 seconds.
    connectLimited.connectTimeout = 300ms;
    connectLimited.responseTimeout = 20s;
    // The same timer served the first case, so it is reset to measure this one alone.
    elapsed.restart();
    EXPECT_EQ(resolveOutcome(QUrl(QStringLiteral("https://localhost:%1/r").arg(server.silentPort())), connectLimited),
              "timeout");
    EXPECT_LT(elapsed.elapsed(), 5000);
}
