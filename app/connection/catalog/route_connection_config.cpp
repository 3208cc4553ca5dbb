/*
 * Gets the route for one location from the backend and turns the returned share link into an Xray
 * configuration. Country and mode texts are normalised first, the request is awaited, and the
 * reply must pass the refusal check before its link reaches the builder. A refusal becomes a
 * RouteConfigException; like any failure inside the try block it is logged and rethrown, so the
 * caller still sees the original type.
 */
#include "connection/catalog/route_connection_config.h"

#include "backend/backend_error_localization.h"
#include "backend/xray_connection_service.h"

namespace tavin {

// Cannot fail: " game " becomes "GAME" and gives gaming, while an empty or unknown text gives the
// standard mode.
XrayRouteMode routeModeFromText(const QString &text)
{
    const QString mode = text.trimmed().toUpper();
    if (mode == u"TAVIN_5G" || mode == u"XRAY_ROUTE_MODE_TAVIN_5G")
        return XRAY_ROUTE_MODE_TAVIN_5G;
    if (mode == u"GAMING" || mode == u"GAME" || mode == u"XRAY_ROUTE_MODE_GAMING")
        return XRAY_ROUTE_MODE_GAMING;
    return XRAY_ROUTE_MODE_STANDARD;
}

RouteConnectionConfigService &RouteConnectionConfigService::instance()
{
    static RouteConnectionConfigService service(XrayConnectionService::instance(), localizeConnectionPrepError);
    return service;
}

RouteConnectionConfigService::RouteConnectionConfigService(XrayConnectionService &xray, ErrorLocalizer localizer)
    : m_xray(xray), m_localizer(std::move(localizer))
{
}

// The texts are taken by value because the coroutine frame must own them across the await;
// references could dangle once the caller moves on.
QCoro::Task<Json> RouteConnectionConfigService::generateRouteConnectionConfig(QString city, QString countryCode,
                                                                              QString displayName, QString locale,
                                                                              QString mode,
                                                                              QStringList preferredReliabilityTags)
{
    const QString country = countryCode.trimmed().toUpper();
    const XrayRouteMode routeMode = routeModeFromText(mode);
    const BackendEndpoint endpoint = m_xray.session().endpoint();
    m_log.log(
        QStringLiteral("➡️ Request generateRouteConnectionConfig: country=%1 mode=%2 host=%3 port=%4 timeout=10s")
            .arg(country, mode, endpoint.host)
            .arg(endpoint.port));

    try {
        const GenerateRouteConnectionConfigResponse response = co_await m_xray.requestRouteConnectionConfig(
            country, city, routeMode, displayName, locale, preferredReliabilityTags);
        const QString errorCode = QString::fromStdString(response.error_code());
        const QString message = QString::fromStdString(response.message());
        // Trimmed here so that a link of nothing but spaces counts as missing below.
        const QString proxyUri = QString::fromStdString(response.proxy_uri()).trimmed();
        const bool quotaLimited = response.quota().quota_limit_exceeded();
        const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        // The message and the link are logged as presence flags; a VLESS link carries the user's
        // id.
        m_log.log(QStringLiteral(
                      "⬅️ Response generateRouteConnectionConfig: success=%1, errorCode=\"%2\", hasMessage=%3, "
                      "hasProxy=%4, quotaLimited=%5")
                      .arg(flag(response.success()), errorCode, flag(!message.trimmed().isEmpty()),
                           flag(!proxyUri.isEmpty()), flag(quotaLimited)));

        // Success alone is not enough: a reply with success set and a link present is still
        // refused when either quota flag is set.
        if (!response.success() || proxyUri.isEmpty() || quotaLimited || response.display().quota_limit_exceeded())
            throw RouteConfigException(m_localizer(errorCode, message), errorCode.trimmed());
        Json config = m_builder.buildFromShareLink(proxyUri);
        m_log.log(QStringLiteral("🧩 Built Xray config from route proxy URI; config redacted"));
        co_return config;
    } catch (...) {
        // The bare rethrow keeps the dynamic type, so callers can still tell a refusal from a
        // failed call.
        m_log.logError(QStringLiteral("❌ generateRouteConnectionConfig failed: "), std::current_exception());
        throw;
    }
}

} // namespace tavin
