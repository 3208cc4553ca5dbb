#include "connection/linux_vpn_session_steps.h"

#include "core/app_exception.h"

namespace tavin {

namespace {
[[noreturn]] void unavailable(const char *what)
{
    throw StateError(QStringLiteral("Linux VPN session step is not available: ") + QLatin1String(what));
}
} // namespace

LinuxVpnSessionSteps LinuxVpnSessionSteps::defaults()
{
    LinuxVpnSessionSteps steps;
    steps.validateConfig = [](Json &) { unavailable("validateConfig"); };
    steps.hardenDns = [](Json &) { unavailable("hardenDns"); };
    steps.adaptConfigForTun = [](Json &) -> std::optional<QString> { unavailable("adaptConfigForTun"); };
    steps.buildBypassPrefixes = []() -> QCoro::Task<QStringList> { unavailable("buildBypassPrefixes"); };
    steps.readBypassSelection = []() -> QCoro::Task<BypassSelection> { unavailable("readBypassSelection"); };
    steps.appRoutingPolicyJson = []() -> QCoro::Task<QString> { unavailable("appRoutingPolicyJson"); };
    steps.readKillSwitch = []() -> QCoro::Task<bool> { unavailable("readKillSwitch"); };
    steps.baseConfig = []() -> Json { unavailable("baseConfig"); };
    steps.resolveHost = [](QString) -> QCoro::Task<QStringList> { unavailable("resolveHost"); };
    return steps;
}

} // namespace tavin
