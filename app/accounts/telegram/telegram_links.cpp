/*
 * Turns Telegram link texts into QUrl values and builds links from their parts. A bot name and a
 * 64-digit login payload are taken out of a deep link or bot message, and telegramLaunchLinks
 * combines them into an ordered list of native and web links to try. Text input goes through one
 * tolerant parsing step that drops blank or invalid text, and the builders percent-encode each
 * part before joining, so a value cannot break out of its place. The proxy functions recognise a
 * proxy link, find one in a page and work out where a redirect leads. Apart from constants, no
 * state is kept between calls.
 */
#include "accounts/telegram/telegram_links.h"

#include "accounts/accounts_build_settings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

namespace tavin {

namespace {

// Built during static initialization, so the functions that read it must not be called from
// another source file's static initializers.
const QString kWebHost = QString::fromLatin1(kTelegramWebHost);

std::optional<QUrl> parsed(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // TolerantMode lets QUrl repair common slips, such as a bare percent sign, instead of
    // rejecting the text.
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The path's segments: "/a/b" -> ["a", "b"]; "" and "/" give none.
QStringList pathSegments(const QUrl &url)
{
    // Decoding comes before the split, so an encoded slash separates too: "/a%2Fb" gives two
    // segments. A trailing slash leaves an empty last segment.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    return path.split(u'/');
}

bool isWebHost(const QUrl &url) { return url.host().toLower() == kWebHost; }

// Percent-encoding leaves pure ASCII, so the Latin-1 conversion loses nothing.
QString encodedComponent(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QUrl nativeLink(const QString &host, const QueryItems &query)
{
    QUrl url;
    url.setScheme(QStringLiteral("tg"));
    url.setHost(host);
    QStringList parts;
    for (const auto &[key, value] : query)
        parts.append(encodedComponent(key) + u'=' + encodedComponent(value));
    // The parts are already encoded and StrictMode takes them as they are. A value "a&b" arrives
    // as "a%26b" and cannot start a second query item.
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return url;
}

} // namespace

QString defaultTelegramBotName() { return QString::fromUtf8(accounts_build::telegramBotName); }

QUrl freeProxyShortLink()
{
    return QUrl(QStringLiteral("https://") + QString::fromUtf8(accounts_build::freeProxyShortLinkHost)
                + QStringLiteral("/r/tgproxy"));
}

QString queryValueOf(const QUrl &link, const QString &key)
{
    return QUrlQuery(link).queryItemValue(key, QUrl::FullyDecoded);
}

bool isTelegramLoginPayload(const QString &text)
{
    // The trimming matters for more than spaces: "$" also matches before a final line break.
    static const QRegularExpression payload(QStringLiteral("^[a-fA-F0-9]{64}$"));
    return payload.match(text.trimmed()).hasMatch();
}

std::optional<QString> telegramLoginPayloadFromMessage(const QString &text)
{
    // The command must stand alone and the digits must end at whitespace or the end of the text,
    // so a run of 65 digits does not match instead of being cut to 64.
    static const QRegularExpression login(QStringLiteral("(?:^|\\s)/login\\s+([a-fA-F0-9]{64})(?:\\s|$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto match = login.match(trimmed);
    if (!match.hasMatch() || !isTelegramLoginPayload(match.captured(1)))
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> telegramLoginPayloadFromLink(const QString &text)
{
    const auto url = parsed(text);
    if (!url)
        return std::nullopt;
    // A payload in "start" wins. Otherwise "text" is read as a chat message, so "text=%2Flogin%20"
    // followed by 64 digits works. QUrlQuery does not turn "+" into a space, so a plus sign
    // between the command and the digits does not match.
    const QString start = queryValueOf(*url, QStringLiteral("start")).trimmed();
    if (isTelegramLoginPayload(start))
        return start;
    return telegramLoginPayloadFromMessage(queryValueOf(*url, QStringLiteral("text")).trimmed());
}

QString normalizeTelegramUsername(const QString &text)
{
    static const QRegularExpression webAddress(QStringLiteral("^https?://t\\.me/"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression webHost(QStringLiteral("^t\\.me/"), QRegularExpression::CaseInsensitiveOption);
    QString name = text.trimmed();
    if (name.isEmpty())
        return QString();
    while (name.startsWith(u'@'))
        name.remove(0, 1);
    name.remove(webAddress);
    name.remove(webHost);
    name = name.section(u'/', 0, 0);
    name = name.section(u'?', 0, 0);
    return name.trimmed();
}

QString telegramBotFromLink(const QString &text)
{
    const auto url = parsed(text);
    if (!url)
        return QString();
    const QString scheme = url->scheme().toLower();
    // A native link names the bot in its query, a web link in its first path segment. The name is
    // returned as found; telegramLaunchLinks normalizes it afterwards.
    if (scheme == QLatin1String("tg") && url->host().toLower() == QLatin1String("resolve"))
        return queryValueOf(*url, QStringLiteral("domain"));
    const QStringList segments = pathSegments(*url);
    if (scheme.startsWith(QLatin1String("http")) && isWebHost(*url) && !segments.isEmpty())
        return segments.first();
    return QString();
}

std::optional<QUrl> asTelegramLink(const QString &text)
{
    const auto url = parsed(text);
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    // Stricter than telegramBotFromLink, which also reads plain http: such a link can supply the
    // bot's name but is not itself offered for opening.
    if (scheme == QLatin1String("tg") || (scheme == QLatin1String("https") && isWebHost(*url)))
        return url;
    return std::nullopt;
}

QList<QUrl> dedupeLinks(const QList<QUrl> &links)
{
    QList<QUrl> kept;
    QStringList seen;
    for (const QUrl &link : links) {
        // Links are compared as encoded text, so the same query items in another order count as a
        // different link.
        const QString text = link.toString(QUrl::FullyEncoded);
        if (seen.contains(text))
            continue;
        seen.append(text);
        kept.append(link);
    }
    return kept;
}

QUrl buildTelegramWebUri(const QString &path, const std::optional<QueryItems> &query)
{
    QStringList segments;
    // Segments are encoded one by one so that the slashes survive. "/bot" splits into "" and
    // "bot", and the empty first part restores the leading slash, which a QUrl with a host needs
    // to stay valid.
    for (const QString &segment : path.split(u'/'))
        segments.append(encodedComponent(segment));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(kWebHost);
    url.setPath(segments.join(u'/'), QUrl::StrictMode);
    if (query) {
        QStringList parts;
        for (const auto &[key, value] : *query)
            parts.append(encodedComponent(key) + u'=' + encodedComponent(value));
        url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    }
    return url;
}

QList<QUrl> telegramLaunchLinks(const QString &deepLinkUrl, const QString &botMessage, const QString &botUsername)
{
    QString bot = botUsername.trimmed();
    if (bot.isEmpty())
        bot = telegramBotFromLink(deepLinkUrl);
    bot = normalizeTelegramUsername(bot);
    // A payload in the bot message takes precedence over one in the deep link.
    QString payload = telegramLoginPayloadFromMessage(botMessage)
                          .value_or(telegramLoginPayloadFromLink(deepLinkUrl).value_or(QString()));

    QList<QUrl> links;
    if (!bot.isEmpty()) {
        if (!payload.isEmpty()) {
            links.append(nativeLink(QStringLiteral("resolve"),
                                    {{QStringLiteral("domain"), bot}, {QStringLiteral("start"), payload}}));
            links.append(buildTelegramWebUri(u'/' + bot, QueryItems{{QStringLiteral("start"), payload}}));
        }
        links.append(nativeLink(QStringLiteral("resolve"), {{QStringLiteral("domain"), bot}}));
        links.append(buildTelegramWebUri(u'/' + bot));
    }
    // The given deep link comes last. It is the only entry when no bot name was found, and is
    // dropped below when it equals a link built above.
    if (const auto own = asTelegramLink(deepLinkUrl))
        links.append(*own);
    return dedupeLinks(links);
}

std::optional<QUrl> telegramWebLinkToNative(const QUrl &link)
{
    if (link.scheme() == QLatin1String("tg"))
        return link;
    QStringList hosts{kWebHost};
    for (const char *host : kTelegramAlternativeWebHosts)
        hosts.append(QString::fromLatin1(host));
    const QString host = link.host().toLower();
    bool accepted = false;
    for (const QString &candidate : hosts)
        accepted = accepted || host == candidate || host == QStringLiteral("www.") + candidate;
    if (!accepted)
        return std::nullopt;

    const QStringList segments = pathSegments(link);
    const QString first = segments.isEmpty() ? QString() : segments.first().trimmed();
    QString slug;
    if (first.startsWith(u'$') && first.size() > 1)
        slug = first.mid(1);
    else if (first.toLower() == QLatin1String("invoice") && segments.size() > 1)
        slug = segments[1].trimmed();
    if (!slug.isEmpty())
        return nativeLink(QStringLiteral("invoice"), {{QStringLiteral("slug"), slug}});
    if (first.isEmpty())
        return std::nullopt;

    // The path's name goes first and the link's query items follow. A repeated key keeps its first
    // position but takes the last value, so "a=1&b=2&a=3" ends as a=3, b=2.
    QueryItems query{{QStringLiteral("domain"), first}};
    for (const auto &[key, value] : QUrlQuery(link).queryItems(QUrl::FullyDecoded)) {
        auto existing =
            std::find_if(query.begin(), query.end(), [&key](const auto &item) { return item.first == key; });
        if (existing != query.end())
            existing->second = value;
        else
            query.append({key, value});
    }
    return nativeLink(QStringLiteral("resolve"), query);
}

bool isTelegramProxyLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    const bool native = scheme == QLatin1String("tg") && link.host().toLower() == QLatin1String("proxy");
    const bool web = scheme == QLatin1String("https") && isWebHost(link) && link.path() == QLatin1String("/proxy");
    if (!native && !web)
        return false;
    for (const char *key : {"server", "port", "secret"}) {
        if (queryValueOf(link, QString::fromLatin1(key)).trimmed().isEmpty())
            return false;
    }
    return true;
}

std::optional<QUrl> findProxyLinkInPage(const QString &page)
{
    // A match stops at a quote, an angle bracket or whitespace, which is where a link inside an
    // HTML attribute or tag text ends.
    static const QRegularExpression candidate(QStringLiteral("(?:tg://proxy\\?|https://t\\.me/proxy\\?)[^\"'<>\\s]+"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString text = page;
    // HTML writes "&" as "&amp;". Left as it is, "server=a&amp;port=1" would give a key
    // "amp;port", and the check for a port would fail.
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const auto match = candidate.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto link = parsed(match.captured(0));
    if (!link || !isTelegramProxyLink(*link))
        return std::nullopt;
    return link;
}

std::optional<QUrl> redirectTarget(const QUrl &current, int statusCode, const QString &location)
{
    if (statusCode < 300 || statusCode > 399)
        return std::nullopt;
    QString target = location.trimmed();
    if (target.isEmpty())
        return std::nullopt;
    target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    const QUrl relative(target, QUrl::TolerantMode);
    if (!relative.isValid())
        return std::nullopt;
    // A relative location such as "/y" takes scheme and host from the current link; an absolute
    // one replaces it entirely.
    return current.resolved(relative);
}

} // namespace tavin
