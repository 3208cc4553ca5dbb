/*
 * Turns the backend's answers about support into the values the settings section shows, and builds
 * those same values from build settings and fixed texts when no answer can be used. An answer is
 * first tested for success, and a refusal becomes a SupportRequestException carrying the backend's
 * message. A good one is then copied field by field into SupportInfo or resolved to a single bot
 * URL. Nothing is cached here, so each repository call makes its own request. The built-in info is
 * not substituted here: a caller that catches a failure has to ask for it.
 */
#include "support/contacts/support_info.h"

#include "accounts/accounts_build_settings.h"
#include "accounts/telegram/telegram_links.h"
#include "backend/backend_api.h"
#include "backend/user_manager_calls.h"
#include "support/support_build_settings.h"
#include "support/support_texts.h"

#include <QVariantList>

namespace tavin {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

QString key(const char *name) { return QString::fromLatin1(name); }

} // namespace

SupportContact SupportContact::fromLink(const usermanager::SupportInfoLink &link)
{
    // The initialisers are positional: kind, label, value, url, as the struct declares them.
    // Reordering those fields would swap texts silently, since all four are strings.
    return {qs(link.kind()), qs(link.label()), qs(link.value()), qs(link.url())};
}

QVariantMap SupportContact::toMap() const
{
    return {{key("kind"), kind}, {key("label"), label}, {key("value"), value}, {key("url"), url}};
}

SupportContact SupportContact::fromMap(const QVariantMap &map)
{
    return {map.value(key("kind")).toString(), map.value(key("label")).toString(), map.value(key("value")).toString(),
            map.value(key("url")).toString()};
}

SupportInfo SupportInfo::fromResponse(const usermanager::GetSupportInfoResponse &response)
{
    // The two empty braces stand for quickActions and contacts, which the loops below fill in the
    // backend's order.
    SupportInfo info{qs(response.title()), qs(response.description()), qs(response.working_hours()), {}, {}};
    for (const std::string &action : response.quick_actions())
        info.quickActions.append(qs(action));
    for (const auto &link : response.links())
        info.contacts.append(SupportContact::fromLink(link));
    return info;
}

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

bool SupportInfo::hasSupportBot() const
{
    for (const SupportContact &contact : contacts) {
        // Only the comparison is lower-cased; the stored kind keeps the case it came with, so
        // "Telegram_Support_Bot" matches here but would fail a plain comparison elsewhere.
        if (contact.kind.toLower() == QLatin1String("telegram_support_bot"))
            return true;
    }
    return false;
}

SupportRequestException::SupportRequestException(QString message) : AppException(std::move(message)) {}

QString SupportRequestException::textForm() const
{
    return message().isEmpty() ? QStringLiteral("Support info request failed") : message();
}

SupportInfo fallbackSupportInfo(const QString &languageCode)
{
    // "ru", "RU" and "ru-RU" all choose Russian; "en" and an empty code choose English. The one
    // flag picks both the texts and the addresses, so they cannot end up in different languages.
    const bool ru = languageCode.toLower().startsWith(QLatin1String("ru"));
    const QString supportEmail = QString::fromUtf8(ru ? support_build::supportEmailRu : support_build::supportEmail);
    const QString cooperationEmail =
        QString::fromUtf8(ru ? support_build::cooperationEmailRu : support_build::cooperationEmail);
    const QUrl news(QString::fromUtf8(accounts_build::newsChannelUrl));
    const QString newsAddress = QString::fromLatin1(kTelegramWebHost) + news.path();
    const QString bot = QString::fromUtf8(support_build::supportBotName);

    const auto pick = [ru](const Tr2 &text) { return QString::fromUtf8(ru ? text.ru : text.en); };

    SupportInfo info;
    info.title = pick(support_texts::fallbackTitle);
    info.description = pick(support_texts::fallbackDescription);
    info.workingHours = pick(support_texts::fallbackWorkingHours);
    // The last action is a sentence completed in code: the cooperation address and a full stop
    // follow the translated text, so that text must end where an address can follow.
    info.quickActions = {
        pick(support_texts::fallbackConnectionAction),
        pick(support_texts::fallbackPaymentAction),
        pick(support_texts::fallbackRatingAction),
        pick(support_texts::fallbackCooperationAction) + cooperationEmail + QLatin1Char('.'),
    };
    // The bot is listed here as plain "telegram", so hasSupportBot() is false for the built-in
    // info.
    info.contacts = {
        {QStringLiteral("email"), pick(support_texts::fallbackSupportLabel), supportEmail,
         QStringLiteral("mailto:") + supportEmail + QStringLiteral("?subject=Tavin%20VPN%20support")},
        {QStringLiteral("email"), pick(support_texts::fallbackCooperationLabel), cooperationEmail,
         QStringLiteral("mailto:") + cooperationEmail + QStringLiteral("?subject=Tavin%20VPN%20cooperation")},
        {QStringLiteral("telegram"), pick(support_texts::fallbackNewsLabel), newsAddress,
         QStringLiteral("https://") + newsAddress},
        {QStringLiteral("telegram"), pick(support_texts::fallbackBotLabel), QLatin1Char('@') + bot,
         buildTelegramWebUri(QLatin1Char('/') + bot).toString()},
    };
    return info;
}

QUrl supportTelegramLinkOf(const usermanager::CreateSupportTelegramLinkResponse &response)
{
    if (!response.success())
        throw SupportRequestException(qs(response.message()));
    const QString deepLink = qs(response.bot_deep_link_url()).trimmed();
    if (!deepLink.isEmpty()) {
        // A relative address can be a valid QUrl, so the scheme is tested as well. A deep link
        // that fails either test is not an error: the name and token below are tried instead.
        const QUrl url(deepLink, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    QString bot = qs(response.bot_username()).trimmed();
    // Turns "@helper" into "helper", because the name becomes a URL path after a slash. Only the
    // first "@" is removed.
    const qsizetype at = bot.indexOf(QLatin1Char('@'));
    if (at >= 0)
        bot.remove(at, 1);
    const QString token = qs(response.link_token()).trimmed();
    if (bot.isEmpty() || token.isEmpty())
        throw SupportRequestException(QStringLiteral("Telegram support bot link is missing"));
    // For the name "helper" and the token "abc" this asks for the path "/helper" with the query
    // start=abc, which hands the token to the bot when the chat is started.
    return buildTelegramWebUri(QLatin1Char('/') + bot, QueryItems{{QStringLiteral("start"), token}});
}

// The process-wide instance is looked up at each call, not when the repository is made, so
// constructing a repository does not touch it.
BackendApi &BackendSupportRepository::api() const { return m_api ? *m_api : BackendApi::instance(); }

QCoro::Task<SupportInfo> BackendSupportRepository::getSupportInfo(QString languageCode)
{
    // The language code is a by-value parameter, so it lives in the coroutine's frame while the
    // request is suspended.
    const usermanager::GetSupportInfoResponse response = co_await requestSupportInfo(api(), languageCode);
    if (!response.success())
        throw SupportRequestException(qs(response.message()));
    co_return SupportInfo::fromResponse(response);
}

QCoro::Task<QUrl> BackendSupportRepository::createSupportTelegramLink()
{
    const usermanager::CreateSupportTelegramLinkResponse response = co_await api().createSupportTelegramLink();
    co_return supportTelegramLinkOf(response);
}

} // namespace tavin
