#include "home/connect_errors.h"

#include "home/home_texts.h"

#include "connection/catalog/route_connection_config.h"
#include "connection/conflicts/vpn_conflict_exception.h"
#include "core/app_exception.h"

#include <QRegularExpression>

namespace tavin {

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> markers)
{
    for (const char *marker : markers)
        if (text.contains(QLatin1String(marker)))
            return true;
    return false;
}

} // namespace

bool isVpnConflictError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const VpnConflictException &) {
        return true;
    } catch (...) {
    }
    const QString t = textFormOf(error).toLower();
    if (containsAny(t,
                    {"active vpn", "system route", "another vpn", "vpn conflict", "conflicts with tavin vpn", "utun",
                     "hiddify", "wireguard", "tailscale", "openvpn", "sing-box"}))
        return true;
    // A whole word only: "happened" names no conflicting client.
    static const QRegularExpression happ(QStringLiteral("\\bhapp\\b"));
    if (happ.match(t).hasMatch())
        return true;
    return t.contains(QLatin1String(" via tun")) && t.contains(QLatin1String("dns"));
}

bool isSubscriptionRequiredError(std::exception_ptr error, const AppLocalizations &l)
{
    // A refusal that names its code is decided by it: its text is whatever
    // the error table gives in the language of the moment.
    const QString subscriptionRequired = QStringLiteral("subscription_required");
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RouteConfigException &e) {
        if (!e.code().isEmpty())
            return e.code() == subscriptionRequired;
    } catch (const TypedException &e) {
        if (e.code() && !e.code()->trimmed().isEmpty())
            return e.code()->trimmed() == subscriptionRequired;
    } catch (...) {
    }
    const QString t = textFormOf(error).toLower();
    return t.contains(QLatin1String("subscription required"))
        || t.contains(home_texts::chooseSubscription.in(l).toLower());
}

QString stripBadStatePrefix(std::exception_ptr error)
{
    static const QRegularExpression prefix(QStringLiteral("^Bad state:\\s*"));
    return textFormOf(error).remove(prefix).trimmed();
}

QString connectErrorText(std::exception_ptr error, const AppLocalizations &l)
{
    if (isVpnConflictError(error))
        return home_texts::anotherVpnBlocking.in(l);
    const QString t = textFormOf(error).toLower();
    // The engine's own account of a local fault (helper, core library, routing
    // setup): retrying cannot help, so the user reads what is wrong.
    if (containsAny(t,
                    {"linux vpn helper", "linux helper", "libxray", "dlopen", "app routing", "cgroup", "iptables",
                     "cap_net_admin"}))
        return stripBadStatePrefix(error);
    if (!containsAny(t, {"network", "timeout", "unavailable"}))
        return home_texts::couldNotConnect.in(l);
    return home_texts::networkUnavailable.in(l);
}

} // namespace tavin
