/*
 * Turns the backend's support replies into plain Qt values, and supplies built-in contacts in
 * English or Russian for use without a reply. BackendSupportRepository awaits a backend call, then
 * hands the reply to SupportInfo::fromResponse or supportTelegramLinkOf. A reply that reports no
 * success becomes a SupportRequestException carrying the server's message, so callers get either a
 * usable value or an exception. The repository does not turn to fallbackSupportInfo itself; that
 * choice is left to its caller.
 */
#include "support/support_info.h"

#include "accounts/accounts_build_settings.h"
#include "accounts/telegram/telegram_links.h"
#include "backend/backend_api.h"
#include "backend/user_manager_calls.h"
#include "support/support_build_settings.h"

#include <QVariantList>

namespace tavin {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

QString key(const char *name) { return QString::fromLatin1(name); }

} // namespace

// The strings go in by position and share one type, so a changed order would compile and mix up
// the fields. fromMap relies on the same order.
SupportContact SupportContact::fromLink(const usermanager::SupportInfoLink &link)
{
    return {qs(link.kind()), qs(link.label()), qs(link.value()), qs(link.url())};
}

QVariantMap SupportContact::toMap() const
{
    return {{key("kind"), kind}, {key("label"), label}, {key("value"), value}, {key("url"), url}};
}

// Reads back what toMap writes, so a key renamed in one must be renamed in the other. A missing
// key yields an empty string, not an error.
SupportContact SupportContact::fromMap(const QVariantMap &map)
{
    return {map.value(key("kind")).toString(), map.value(key("label")).toString(),
            map.value(key("value")).toString(), map.value(key("url")).toString()};
}

// Quick actions and contacts keep the order in which the server sent them.
SupportInfo SupportInfo::fromResponse(const usermanager::GetSupportInfoResponse &response)
{
    SupportInfo info{qs(response.title()), qs(response.description()), qs(response.working_hours()), {}, {}};
    for (const std::string &action : response.quick_actions())
        info.quickActions.append(qs(action));
    for (const auto &link : response.links())
        info.contacts.append(SupportContact::fromLink(link));
    return info;
}

// Contacts become nested maps, so the result holds nothing but standard Qt types.
QVariantMap SupportInfo::toMap() const
{
    QVariantList contactMaps;
    for (const SupportContact &contact : contacts)
        contactMaps.append(contact.toMap());
    return {{key("title"), title},
            {key("description"), description},
            {key("workingHours"), workingHours},
            {key("quickActions"), quickActions},
            {key("contacts"), contactMaps}};
}

// Ignores case, so "Telegram_Support_Bot" counts too. The built-in info lists its bot under the
// kind "telegram", so this answers false for it.
bool SupportInfo::hasSupportBot() const
{
    for (const SupportContact &contact : contacts) {
        if (contact.kind.toLower() == QLatin1String("telegram_support_bot"))
            return true;
    }
    return false;
}

SupportRequestException::SupportRequestException(QString message) : AppException(std::move(message)) {}

// A server may refuse without giving a reason; the fixed text then stands in for the empty
// message.
QString SupportRequestException::textForm() const
{
    return message().isEmpty() ? QStringLiteral("Support info request failed") : message();
}

SupportInfo fallbackSupportInfo(const QString &languageCode)
{
    // A prefix test on the lowered code: "ru", "RU" and "ru-RU" pick Russian, while "de" or an
    // empty code picks English.
    const bool ru = languageCode.toLower().startsWith(QLatin1String("ru"));
    const QString supportEmail = QString::fromUtf8(ru ? support_build::supportEmailRu : support_build::supportEmail);
    const QString cooperationEmail =
        QString::fromUtf8(ru ? support_build::cooperationEmailRu : support_build::cooperationEmail);
    const QUrl news(QString::fromUtf8(accounts_build::newsChannelUrl));
    const QString newsAddress = QString::fromLatin1(kTelegramWebHost) + news.path();
    const QString bot = QString::fromUtf8(support_build::supportBotName);

    SupportInfo info;
    if (ru) {
        info.title = QStringLiteral("Поддержка Тавин VPN");
        info.description = QStringLiteral(
            "Если VPN, подписка или вход работают нестабильно, напишите нам в приложении или через Telegram-бота "
            "поддержки. Сначала подскажем FAQ, а при необходимости подключим оператора.");
        info.workingHours = QStringLiteral("МСК: Пн-Пт 10:00-21:00, Сб-Вс 12:00-18:00");
        info.quickActions = {
            QStringLiteral("Для проблем с подключением приложите устройство, страну сервера и скриншот ошибки."),
            QStringLiteral("Для платежей укажите email аккаунта и дату оплаты."),
            QStringLiteral("После решения обращения можно поставить оценку поддержке."),
            QStringLiteral("По вопросам сотрудничества пишите на ") + cooperationEmail + QLatin1Char('.'),
        };
    } else {
        info.title = QStringLiteral("Tavin VPN Support");
        info.description = QStringLiteral(
            "If VPN, subscription, or sign-in is unstable, contact us in the app or through the Telegram support bot. "
            "We will offer FAQ steps first and escalate to an operator when needed.");
        info.workingHours = QStringLiteral("MSK: Mon-Fri 10:00-21:00, Sat-Sun 12:00-18:00");
        info.quickActions = {
            QStringLiteral("For connection issues, include device, server country, and an error screenshot."),
            QStringLiteral("For payments, include the account email and payment date."),
            QStringLiteral("You can rate support after the issue is resolved."),
            QStringLiteral("For cooperation, contact ") + cooperationEmail + QLatin1Char('.'),
        };
    }
    // Both languages get the same contacts in the same order; only labels and email addresses
    // differ. The mail subjects stay English and are already percent-encoded, since they are
    // joined into the URL as plain text.
    info.contacts = {
        {QStringLiteral("email"), ru ? QStringLiteral("Поддержка") : QStringLiteral("Support"), supportEmail,
         QStringLiteral("mailto:") + supportEmail + QStringLiteral("?subject=Tavin%20VPN%20support")},
        {QStringLiteral("email"), ru ? QStringLiteral("Сотрудничество") : QStringLiteral("Cooperation"),
         cooperationEmail, QStringLiteral("mailto:") + cooperationEmail + QStringLiteral("?subject=Tavin%20VPN%20cooperation")},
        {QStringLiteral("telegram"), ru ? QStringLiteral("Новости") : QStringLiteral("News"), newsAddress,
         QStringLiteral("https://") + newsAddress},
        {QStringLiteral("telegram"), ru ? QStringLiteral("Telegram-бот поддержки") : QStringLiteral("Telegram support bot"),
         QLatin1Char('@') + bot, buildTelegramWebUri(QLatin1Char('/') + bot).toString()},
    };
    return info;
}

// Prefers the server's complete link and builds one from bot name and token only when that link is
// unusable. Throws if the reply is a refusal or neither way gives a link.
QUrl supportTelegramLinkOf(const usermanager::CreateSupportTelegramLinkResponse &response)
{
    if (!response.success())
        throw SupportRequestException(qs(response.message()));
    const QString deepLink = qs(response.bot_deep_link_url()).trimmed();
    if (!deepLink.isEmpty()) {
        const QUrl url(deepLink, QUrl::StrictMode);
        // Text such as "helper/start" parses as a valid relative URL, so the scheme is checked as
        // well; without one the link could not be opened outside the app.
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    QString bot = qs(response.bot_username()).trimmed();
    const qsizetype at = bot.indexOf(QLatin1Char('@'));
    // Removes the first "@" so the name can serve as a URL path: "@helper" becomes "helper".
    if (at >= 0)
        bot.remove(at, 1);
    const QString token = qs(response.link_token()).trimmed();
    // Both parts are needed, since the token travels in the bot's start parameter. Bot "helper"
    // with token "abc" gives the path "/helper" and the query "start=abc".
    if (bot.isEmpty() || token.isEmpty())
        throw SupportRequestException(QStringLiteral("Telegram support bot link is missing"));
    return buildTelegramWebUri(QLatin1Char('/') + bot, QueryItems{{QStringLiteral("start"), token}});
}

BackendApi &BackendSupportRepository::api() const { return m_api ? *m_api : BackendApi::instance(); }

// The language code is taken by value, so the coroutine's own copy lasts while the request is
// suspended.
QCoro::Task<SupportInfo> BackendSupportRepository::getSupportInfo(QString languageCode)
{
    const usermanager::GetSupportInfoResponse response = co_await requestSupportInfo(api(), languageCode);
    if (!response.success())
        throw SupportRequestException(qs(response.message()));
    co_return SupportInfo::fromResponse(response);
}

QCoro::Task<QUrl> BackendSupportRepository::createSupportTelegramLink()
{
    const usermanager::CreateSupportTelegramLinkResponse response = co_await api().createSupportTelegramLink();
    // A refusal or an incomplete reply throws here and reaches whoever awaits this task.
    co_return supportTelegramLinkOf(response);
}

} // namespace tavin
