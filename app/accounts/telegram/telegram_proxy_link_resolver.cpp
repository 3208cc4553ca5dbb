// Proxy links carry a secret: none of them, nor the pages, is logged.

#include "accounts/telegram/telegram_proxy_link_resolver.h"

#include "accounts/telegram/telegram_links.h"
#include "core/app_exception.h"
#include "core/async.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace tavin {

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// What one request leaves behind once its reply is gone. An empty body can mean a redirect as well
// as an empty page, so callers decide by status and location.
struct Hop {
    int statusCode = 0;
    QString location;
    QByteArray body;
};

// One GET without following redirects. The body is kept only when there is
// no redirect, and never past the cap.
QCoro::Task<Hop> fetchOnce(QNetworkAccessManager &network, QUrl url, const ProxyLinkResolverLimits &limits)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The extra certificates are added to a copy of the default configuration, so the system's
    // roots keep working.
    if (!limits.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(limits.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QPointer<QNetworkReply> guard(reply.get());
    auto done = SharedResult<>::create();
    bool timedOut = false;
    bool tooLarge = false;

    QTimer responseTimer;
    responseTimer.setSingleShot(true);
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // The flag is set before the abort because abort() emits finished, which completes the wait
    // below; the code after it must already see why the reply ended.
    const auto expire = [&timedOut, guard]() {
        timedOut = true;
        if (guard)
            guard->abort();
    };
    QObject::connect(&responseTimer, &QTimer::timeout, expire);
    QObject::connect(&connectTimer, &QTimer::timeout, expire);
    // A reused connection does not connect again, so this timer may never start; the response
    // timer still bounds such a request.
    QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, &connectTimer,
                     [&connectTimer, &limits]() { connectTimer.start(limits.connectTimeout); });
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer,
                     [&connectTimer]() { connectTimer.stop(); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, guard, &limits](qint64 received, qint64) {
                         if (received > limits.maxBodyBytes && guard) {
                             tooLarge = true;
                             guard->abort();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [done]() { done->complete(); });
    responseTimer.start(limits.responseTimeout);
    // A reply that finished before the connection above was made will not signal again, and
    // without this check the wait could last forever.
    if (reply->isFinished())
        done->complete();
    co_await done->wait();

    // The two flags are tested before the status, since an aborted reply would otherwise be
    // reported as a connection error or read as a complete answer.
    if (timedOut)
        throw TimeoutException(QStringLiteral("The proxy link did not answer in time"));
    if (tooLarge)
        throw FormatException(proxyLinkNotFoundText());
    // No status means that no HTTP answer came at all. An error status such as 404 is still an
    // answer, and its page is searched like any other.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw AppException(QStringLiteral("Connection error: ") + reply->errorString());
    Hop hop;
    hop.statusCode = status.toInt();
    hop.location = QString::fromUtf8(reply->rawHeader("Location"));
    // One byte more than allowed is enough to notice an oversized body: with a limit of 1048576,
    // reading 1048577 bytes triggers the check below.
    if (!redirectTarget(url, hop.statusCode, hop.location))
        hop.body = reply->read(limits.maxBodyBytes + 1);
    if (hop.body.size() > limits.maxBodyBytes)
        throw FormatException(proxyLinkNotFoundText());
    co_return hop;
}

} // namespace

QString proxyLinkNotFoundText() { return QStringLiteral("По этой ссылке не найден Telegram-прокси."); }

QString proxyLinkTooManyRedirectsText()
{
    return QStringLiteral("Ссылка на Telegram-прокси слишком много раз перенаправляет запрос.");
}

// Both parameters are taken by value because they must live in the coroutine across its
// suspensions; fetchOnce only borrows the limits.
QCoro::Task<QUrl> resolveFreeProxyLink(QUrl shortLink, ProxyLinkResolverLimits limits)
{
    // One client per run, gone with the run whatever its outcome.
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QUrl current = shortLink;
    // With the default of 8, the short link and up to seven redirect targets are requested. The
    // eighth answer may still succeed by redirecting to a proxy link, as that link is returned
    // without being fetched.
    for (int request = 0; request < limits.maxRequests; ++request) {
        // The client would also read file:, qrc: and data: addresses.
        if (!isWebScheme(current))
            throw FormatException(proxyLinkNotFoundText());
        const Hop hop = co_await fetchOnce(*network, current, limits);
        const auto next = redirectTarget(current, hop.statusCode, hop.location);
        if (!next) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // decode() works lazily and runs when its result becomes a QString, so the explicit
            // type is needed: with auto, hasError() would be asked before anything was decoded.
            const QString page = decoder.decode(hop.body);
            if (decoder.hasError())
                throw FormatException(QStringLiteral("The proxy link page is not valid UTF-8"));
            if (const auto link = findProxyLinkInPage(page))
                co_return *link;
            throw FormatException(proxyLinkNotFoundText());
        }
        // This has to come before the next round, where a tg link would be refused for its scheme
        // and a web proxy link would be fetched needlessly.
        if (isTelegramProxyLink(*next))
            co_return *next;
        current = *next;
    }
    throw FormatException(proxyLinkTooManyRedirectsText());
}

} // namespace tavin
