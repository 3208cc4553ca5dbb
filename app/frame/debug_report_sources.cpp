/*
 * Copies the current values of the session, payment, version policy and VPN singletons into one
 * struct for the diagnostics report, and installs the process-wide service that is given this
 * source.
 */
#include "frame/debug_report_sources.h"

#include "accounts/session/session_controller.h"
#include "backend/client_version_policy_service.h"
#include "billing/payments/payment_controller.h"
#include "connection/catalog/server_location.h"
#include "connection/service/linux_vpn_service.h"

namespace tavin {

DebugReportLiveValues ProcessDebugReportSources::current() const
{
    const SessionController &session = SessionController::instance();
    const PaymentController &payments = PaymentController::instance();
    const LinuxVpnService &vpn = LinuxVpnService::instance();
    DebugReportLiveValues v;
    v.authStatus = authGateStatusName(session.status());
    // A missing identity becomes an empty string, so the report values do not tell the two apart.
    v.identity = session.identity().value_or(QString());
    v.subscriptionId = session.subscriptionId();
    v.subscriptionExpiresAtUnix = session.subscriptionExpiresAt();
    v.networkError = session.networkError();
    v.autoRenew = session.autoRenew();
    v.paymentAccountLoaded = payments.account().has_value();
    v.paymentFlowState = paymentFlowStateName(payments.flowState());
    v.paymentError = payments.error();
    v.versionPolicy = ClientVersionPolicyService::instance().policy();
    v.vpnRunning = vpn.running();
    // section() from 1 keeps everything after the first dot and is empty when there is none.
    // Without a location the name keeps its default.
    if (const auto &location = vpn.trayLocation())
        v.vpnLocationName = textFormOf(*location).section(QLatin1Char('.'), 1); // "germany"
    return v;
}

void installDebugReportService()
{
    // A service that is already installed is kept, so a repeated call changes nothing.
    if (DebugReportService::processWide())
        return;
    // Static because the options carry a plain pointer, which must stay valid after this function
    // returns.
    static ProcessDebugReportSources sources;
    DebugReportServiceOptions options;
    options.sources = &sources;
    DebugReportService::installProcessWide(std::make_shared<DebugReportService>(options));
}

} // namespace tavin
