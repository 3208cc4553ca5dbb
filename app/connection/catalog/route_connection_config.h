#pragma once

// The route connection configuration of a location: the backend's VLESS
// share link for it, turned into a complete Xray configuration.

#include "connection/xray/share_link_config_builder.h"

#include "core/app_exception.h"
#include "core/json_readers.h"
#include "core/logger.h"

#include "xray.pb.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavin {

class XrayConnectionService;

// The backend refused the route (or its quota is used up); the message is the
// localized text shown to the user, the code the backend's error code (empty
// when it gave none). Callers decide by the code: the text depends on the language.
class RouteConfigException : public AppException {
public:
    explicit RouteConfigException(QString message, QString code = {})
        : AppException(std::move(message)), m_code(std::move(code))
    {
    }
    const QString &code() const { return m_code; }
    QString textForm() const override { return message(); }

private:
    QString m_code;
};

// "TAVIN_5G"/"XRAY_ROUTE_MODE_TAVIN_5G", "GAMING"/"GAME"/"XRAY_ROUTE_MODE_GAMING"
// (trimmed, any case); everything else is STANDARD.
XrayRouteMode routeModeFromText(const QString &text);

class RouteConnectionConfigService {
public:
    using ErrorLocalizer =
        std::function<QString(const std::optional<QString> &code, const std::optional<QString> &message)>;

    static RouteConnectionConfigService &instance();
    RouteConnectionConfigService(XrayConnectionService &xray, ErrorLocalizer localizer);

    // Asks the backend for the route of a location (10 s, authorised, its own
    // channel) and builds the configuration from its share link. A refusal
    // throws RouteConfigException; call and link failures pass on unchanged.
    QCoro::Task<Json> generateRouteConnectionConfig(QString city, QString countryCode, QString displayName,
                                                    QString locale, QString mode, QStringList preferredReliabilityTags);

private:
    XrayConnectionService &m_xray;
    ErrorLocalizer m_localizer;
    ShareLinkConfigBuilder m_builder;
    TaggedLogger m_log{QStringLiteral("XrayConnectionService")};
};

} // namespace tavin
