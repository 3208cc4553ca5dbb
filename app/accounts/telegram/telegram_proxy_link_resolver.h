#pragma once

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>

namespace tavin {

struct ProxyLinkResolverLimits {
    int maxRequests = 8;
    // From the socket's connect to the request being sent.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(8);
    // Per request, until its answer has arrived.
    std::chrono::milliseconds responseTimeout = std::chrono::seconds(12);
    qint64 maxBodyBytes = 1024 * 1024;
    // Trusted in addition to the system's roots (tests).
    QList<QSslCertificate> extraCaCertificates;
};

// Follows the free-proxy short link, one request per hop without following
// redirects itself, to a Telegram proxy link: a redirect to one, or one named
// in the page where the redirects end. Every hop must be http or https.
// Fails with the two Russian texts (as FormatException), TimeoutException, a
// connection error or a body that is not UTF-8.
QCoro::Task<QUrl> resolveFreeProxyLink(QUrl shortLink, ProxyLinkResolverLimits limits = {});

// The holder the Telegram sheet calls, made with the short-link setting.
class TelegramProxyLinkResolver {
public:
    explicit TelegramProxyLinkResolver(QUrl shortLinkUrl, ProxyLinkResolverLimits limits = {})
        : m_shortLinkUrl(std::move(shortLinkUrl)), m_limits(std::move(limits))
    {
    }

    const QUrl &shortLinkUrl() const { return m_shortLinkUrl; }
    QCoro::Task<QUrl> resolve() { return resolveFreeProxyLink(m_shortLinkUrl, m_limits); }

private:
    QUrl m_shortLinkUrl;
    ProxyLinkResolverLimits m_limits;
};

// The resolver's failure texts (Russian only).
QString proxyLinkNotFoundText();
QString proxyLinkTooManyRedirectsText();

} // namespace tavin
