#pragma once

// Requests whose fields the client fixes itself.

#include "backend/call_metadata.h"
#include "backend/traffic_package.h"

#include "paymentgateway.pb.h"
#include "usermanager.pb.h"
#include "xray.pb.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavin {

usermanager::ResolveDeviceLimitRequest buildResolveDeviceLimitRequest(const QString &deviceLimitTicket,
                                                                      const QString &removeDeviceId,
                                                                      const QString &clientDeviceId,
                                                                      const QString &platform);

// appName, version, protocol and schema versions and the capability labels
// come from the client identity constants.
usermanager::GetClientVersionPolicyRequest
buildClientVersionPolicyRequest(std::int64_t buildNumber, const QString &distributionChannel,
                                const QString &installRolloutHash, const QString &locale, const QString &platform);

// Seven fields set; the locale is left unset.
usermanager::CreateBugReportRequest buildCreateBugReportRequest(const QString &title, const QString &description,
                                                                const QString &category, const QString &platform,
                                                                const QString &appVersion, const QString &buildNumber,
                                                                const QString &diagnosticsJson);

usermanager::GetSupportInfoRequest supportInfoRequestForLocale(const QString &locale);

// Always the catalogue of the "ios" platform, no locale, 100 per page.
usermanager::SearchServiceRoutingCatalogRequest buildSearchServiceRoutingCatalogRequest(std::uint32_t page,
                                                                                        const QString &query);

// Empty locale and the capabilities "route_modes_v1", "app_snapshot_v1".
GetClientAppSnapshotRequest buildClientAppSnapshotRequest();

// city, display name and locale trimmed; clientName "tavin-app"; expiresAtUnix never set.
GenerateRouteConnectionConfigRequest buildRouteConnectionConfigRequest(const QString &countryCode, const QString &city,
                                                                       XrayRouteMode mode, const QString &displayName,
                                                                       const QString &locale,
                                                                       const QStringList &preferredReliabilityTags);

PurchaseTrafficPackageWithBalanceRequest buildPurchaseTrafficPackageRequest(const QString &idempotencyKey,
                                                                            const QString &packageId);

// Exactly one member of depositData: telegramStars when the flag is set, else
// crypto for a non-empty network, else fiat.
paymentgateway::InitDepositRequest buildInitDepositRequest(const QString &amountRub, const QString &network,
                                                           const QString &purpose,
                                                           const std::optional<QString> &subscriptionId,
                                                           bool telegramStars);

// The deposit that buys a traffic package: its price, purpose "traffic_package".
paymentgateway::InitDepositRequest buildTrafficPackageDepositRequest(const QString &network,
                                                                     const TrafficPackage &package, bool telegramStars);

// The six x-traffic-package-* headers of that deposit, in their order.
CallMetadata trafficPackageDepositMetadata(const TrafficPackage &package);

} // namespace tavin
