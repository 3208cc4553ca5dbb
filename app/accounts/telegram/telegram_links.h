#pragma once

// Links that open Telegram: the ordered list the sign-in sheet tries, the
// parsers behind it, web links, the native form of a web link and the
// recognition of proxy links. Pure functions that never fail: unparsable
// input gives none or the empty text.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace tavin {

using QueryItems = QList<std::pair<QString, QString>>;

// Telegram's main public web link host, and the two others that
// telegramWebLinkToNative also accepts (each also with "www.").
inline constexpr char kTelegramWebHost[] = "t.me";
inline constexpr char kTelegramAlternativeWebHosts[][13] = {"telegram.me", "telegram.dog"};

// The service's bot and the free-proxy short link (build settings).
QString defaultTelegramBotName();
QUrl freeProxyShortLink();

QList<QUrl> telegramLaunchLinks(const QString &deepLinkUrl, const QString &botMessage, const QString &botUsername);
// The first link of each text form, in order.
QList<QUrl> dedupeLinks(const QList<QUrl> &links);
// A tg link, or an https link on the web host; else none.
std::optional<QUrl> asTelegramLink(const QString &text);
QString telegramBotFromLink(const QString &text);
QString normalizeTelegramUsername(const QString &text);
std::optional<QString> telegramLoginPayloadFromLink(const QString &text);
std::optional<QString> telegramLoginPayloadFromMessage(const QString &text);
// Exactly 64 hexadecimal digits (trimmed), either case.
bool isTelegramLoginPayload(const QString &text);

// https://<web host><path>[?query]; query values encoded as query components.
QUrl buildTelegramWebUri(const QString &path, const std::optional<QueryItems> &query = std::nullopt);
// A tg link unchanged; a web link on an accepted host as tg://invoice or
// tg://resolve; anything else none.
std::optional<QUrl> telegramWebLinkToNative(const QUrl &link);

// The first native or web proxy link in a page (after "&amp;" -> "&") when it
// is a proxy link; later candidates are not tried.
std::optional<QUrl> findProxyLinkInPage(const QString &page);
// tg://proxy or https://<web host>/proxy with non-blank server, port and secret.
bool isTelegramProxyLink(const QUrl &link);
// For a 3xx answer with a non-blank Location: that location ("&amp;" -> "&")
// resolved against the current link.
std::optional<QUrl> redirectTarget(const QUrl &current, int statusCode, const QString &location);

// A query item of a link, fully decoded; empty when missing.
QString queryValueOf(const QUrl &link, const QString &key);

} // namespace tavin
