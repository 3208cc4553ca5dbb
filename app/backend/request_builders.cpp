/*
 * Fills protobuf request messages, and in one case call metadata, from Qt values. Each builder
 * starts from a default-constructed message, converts text through the local utf8 helper and
 * returns the result by value, so nothing is sent, shared or remembered between calls. Some fields
 * come from the arguments, others from client identity constants or literals fixed here. The two
 * traffic-package deposit functions belong together: one makes the request and the other the
 * headers that name the package, and both must be given the same package.
 */
#include "backend/request_builders.h"

#include "backend/client_device_identity.h"
#include "backend/client_identity.h"

namespace tavin {

namespace {
// Qt holds UTF-16, while protobuf string fields expect UTF-8, which toStdString produces. A null
// QString becomes an empty string.
std::string utf8(const QString &text) { return text.toStdString(); }
} // namespace

// Two of the four QString arguments are device ids: removeDeviceId is the device to give up,
// clientDeviceId the one signing in. The compiler can't notice a swap.
usermanager::ResolveDeviceLimitRequest buildResolveDeviceLimitRequest(const QString &deviceLimitTicket,
                                                                      const QString &removeDeviceId,
                                                                      const QString &clientDeviceId,
                                                                      const QString &platform)
{
    usermanager::ResolveDeviceLimitRequest request;
    request.set_device_limit_ticket(utf8(deviceLimitTicket));
    request.set_remove_device_id(utf8(removeDeviceId));
    request.set_client_device_id(utf8(clientDeviceId));
    // The name is a shared constant, so unlike the id and platform it doesn't come from the
    // caller.
    request.set_client_device_name(kClientDeviceName);
    request.set_client_platform(utf8(platform));
    return request;
}

// The four QString parameters stand in a different order from the setters below, so check call
// sites by name when changing either.
usermanager::GetClientVersionPolicyRequest
buildClientVersionPolicyRequest(std::int64_t buildNumber, const QString &distributionChannel,
                                const QString &installRolloutHash, const QString &locale, const QString &platform)
{
    usermanager::GetClientVersionPolicyRequest request;
    request.set_app_name(client_identity::appName);
    request.set_platform(utf8(platform));
    request.set_distribution_channel(utf8(distributionChannel));
    request.set_version(client_identity::version);
    request.set_build_number(buildNumber);
    request.set_protocol_version(client_identity::protocolVersion);
    request.set_xray_config_schema_version(client_identity::xrayConfigSchemaVersion);
    request.set_locale(utf8(locale));
    request.set_install_rollout_hash(utf8(installRolloutHash));
    // Appends to a repeated field, so the labels keep the order of the list.
    for (const QString &label : clientCapabilityLabels())
        request.add_capabilities(utf8(label));
    return request;
}

// buildNumber is text here, whereas the version policy request takes it as a 64-bit integer.
usermanager::CreateBugReportRequest buildCreateBugReportRequest(const QString &title, const QString &description,
                                                                const QString &category, const QString &platform,
                                                                const QString &appVersion, const QString &buildNumber,
                                                                const QString &diagnosticsJson)
{
    usermanager::CreateBugReportRequest request;
    request.set_title(utf8(title));
    request.set_description(utf8(description));
    request.set_category(utf8(category));
    request.set_platform(utf8(platform));
    request.set_app_version(utf8(appVersion));
    request.set_build_number(utf8(buildNumber));
    request.set_diagnostics_json(utf8(diagnosticsJson));
    return request;
}

usermanager::GetSupportInfoRequest supportInfoRequestForLocale(const QString &locale)
{
    usermanager::GetSupportInfoRequest request;
    request.set_locale(utf8(locale));
    return request;
}

// The page is passed on without any shift of base, so callers must count pages as the backend
// does. Changing the page size moves entries between pages.
usermanager::SearchServiceRoutingCatalogRequest buildSearchServiceRoutingCatalogRequest(std::uint32_t page,
                                                                                        const QString &query)
{
    usermanager::SearchServiceRoutingCatalogRequest request;
    request.set_query(utf8(query));
    request.set_platform("ios");
    request.set_locale("");
    request.set_page(page);
    request.set_page_size(100);
    request.set_min_confidence(0);
    return request;
}

GetClientAppSnapshotRequest buildClientAppSnapshotRequest()
{
    GetClientAppSnapshotRequest request;
    request.set_locale("");
    // These two labels are written out here rather than read from clientCapabilityLabels(), so a
    // change to that list doesn't reach the snapshot request.
    request.add_capabilities("route_modes_v1");
    request.add_capabilities("app_snapshot_v1");
    return request;
}

GenerateRouteConnectionConfigRequest buildRouteConnectionConfigRequest(const QString &countryCode, const QString &city,
                                                                       XrayRouteMode mode, const QString &displayName,
                                                                       const QString &locale,
                                                                       const QStringList &preferredReliabilityTags)
{
    GenerateRouteConnectionConfigRequest request;
    request.set_country_code(utf8(countryCode));
    // A city of " Oslo " is sent as "Oslo", and one made only of spaces as an empty string. The
    // country code and the reliability tags go out exactly as given.
    request.set_city(utf8(city.trimmed()));
    request.set_mode(mode);
    request.set_display_name(utf8(displayName.trimmed()));
    request.set_locale(utf8(locale.trimmed()));
    request.set_client_name("tavin-app");
    for (const QString &tag : preferredReliabilityTags)
        request.add_preferred_reliability_tags(utf8(tag));
    return request;
}

// The idempotency key comes first and the package id second, both as QString, so a swapped call
// still compiles.
PurchaseTrafficPackageWithBalanceRequest buildPurchaseTrafficPackageRequest(const QString &idempotencyKey,
                                                                            const QString &packageId)
{
    PurchaseTrafficPackageWithBalanceRequest request;
    request.set_package_id(utf8(packageId));
    request.set_idempotency_key(utf8(idempotencyKey));
    return request;
}

paymentgateway::InitDepositRequest buildInitDepositRequest(const QString &amountRub, const QString &network,
                                                           const QString &purpose,
                                                           const std::optional<QString> &subscriptionId,
                                                           bool telegramStars)
{
    paymentgateway::InitDepositRequest request;
    request.set_amount_rub(utf8(amountRub));
    // std::nullopt leaves the field untouched, while an engaged but empty QString still calls the
    // setter.
    if (subscriptionId)
        request.set_subscription_id(utf8(*subscriptionId));
    request.set_purpose(utf8(purpose));
    // The mutable_ call itself selects the payment kind by creating its sub-message, so the unused
    // return value is intended. The order matters: with telegramStars true and network "ton",
    // Telegram Stars is chosen and the network is dropped.
    if (telegramStars)
        request.mutable_telegram_stars();
    else if (!network.isEmpty())
        request.mutable_crypto()->set_network(utf8(network));
    else
        request.mutable_fiat();
    return request;
}

paymentgateway::InitDepositRequest buildTrafficPackageDepositRequest(const QString &network,
                                                                     const TrafficPackage &package, bool telegramStars)
{
    // A priceRub of 499 becomes the amount "499". The package id isn't in this request, only in
    // the metadata built below.
    return buildInitDepositRequest(QString::number(package.priceRub), network, QStringLiteral("traffic_package"),
                                   std::nullopt, telegramStars);
}

// Numbers are written as plain decimal text. creditedGb is copied as stored, not added up from the
// purchased and gift amounts.
CallMetadata trafficPackageDepositMetadata(const TrafficPackage &package)
{
    CallMetadata metadata;
    metadata.set(QStringLiteral("x-traffic-package-id"), package.packageId);
    metadata.set(QStringLiteral("x-traffic-package-price-rub"), QString::number(package.priceRub));
    metadata.set(QStringLiteral("x-traffic-package-purchased-gb"), QString::number(package.purchasedGb));
    metadata.set(QStringLiteral("x-traffic-package-gift-gb"), QString::number(package.giftGb));
    metadata.set(QStringLiteral("x-traffic-package-credited-gb"), QString::number(package.creditedGb));
    metadata.set(QStringLiteral("x-traffic-package-credited-bytes"), QString::number(package.creditedBytes));
    return metadata;
}

} // namespace tavin
