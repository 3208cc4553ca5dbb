/*
 * Pins down how a failed connection attempt is classified and worded for the user. The tests wrap
 * an error in an exception_ptr, as a catch site would hold it, and pass it to the conflict check,
 * the subscription check, the prefix stripping or connectErrorText. The type of the exception
 * matters as much as its text, so the same words can lead to different results. Expected English
 * wording is mostly written out here and must change along with the localized strings.
 */
#include "home/connect_errors.h"
#include "home/home_texts.h"

#include "connection/catalog/route_connection_config.h"
#include "connection/conflicts/vpn_conflict_exception.h"
#include "connection/helper_bridge/helper_bridge_texts.h"
#include "connection/service/vpn_service_texts.h"
#include "core/app_exception.h"
#include "core/async.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// The two helpers differ in more than type: the text form of a plain error starts with "Exception:
// " and that of a state error with "Bad state: ", which the last test relies on.
std::exception_ptr plain(const char *text) { return std::make_exception_ptr(AppException(QString::fromUtf8(text))); }
std::exception_ptr badState(const char *text) { return std::make_exception_ptr(StateError(QString::fromUtf8(text))); }
const AppLocalizations &en = lookupAppLocalizations(AppLanguage::en);

} // namespace

TEST(ConnectErrors, ConflictMarkers)
{
    // The text "x" holds no marker, so the type alone has to decide.
    EXPECT_TRUE(isVpnConflictError(std::make_exception_ptr(VpnConflictException(QStringLiteral("x")))));
    for (const char *text : {"Active VPN found", "WireGuard is up", "route via tun0 and DNS changed", "happ is running",
                             "Another VPN interferes", "sing-box"})
        EXPECT_TRUE(isVpnConflictError(plain(text))) << text;
    // Near misses: "happened" contains the marker "happ" only as part of a longer word, and "tun"
    // lacks the interface number that "tun0" has.
    for (const char *text : {"something happened", "traffic via tun only", "connection refused"})
        EXPECT_FALSE(isVpnConflictError(plain(text))) << text;
}

TEST(ConnectErrors, StatusTexts)
{
    struct Case {
        std::exception_ptr error;
        const char *text;
    };
    // Covers the outcomes in turn: a conflict marker gives the conflict text, a state error shows
    // its own words with outer spaces trimmed, and a network failure is recognized by type ("late"
    // says nothing of a network) or by wording. "boom" matches none of these and falls to the
    // generic text.
    const Case cases[] = {
        {plain("tailscale0 is up"), "Another VPN app is blocking the connection."},
        {badState("Linux VPN helper exited early"), "Linux VPN helper exited early"},
        {badState("  iptables: rule failed  "), "iptables: rule failed"},
        {std::make_exception_ptr(TimeoutException(QStringLiteral("late"))),
         "Network is unavailable. Check your connection and try again."},
        {plain("Server unavailable"), "Network is unavailable. Check your connection and try again."},
        {plain("boom"), "Could not connect. Try again."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectErrorText(c.error, en), QString::fromUtf8(c.text));
}

// Every failure text a start of the VPN service can raise, built as the
// service builds it, and what the home shows for it: the engine's own words
// wherever they name a local fault that a retry cannot mend.
TEST(ConnectErrors, EngineFailureTexts)
{
    const QString generic = QStringLiteral("Could not connect. Try again.");
    // A bare TimeoutException yields the network text. Embedded in a helper start failure, its
    // wording must not have that effect: the case below expects the whole message.
    const QString timeoutText =
        textFormOf(std::make_exception_ptr(TimeoutException(QStringLiteral("Future not completed after 10000 ms"))));
    struct Case {
        QString message; // the state error's message
        QString shown; // empty: the message itself
    };
    const Case cases[] = {
        {QString::fromUtf8(helper_bridge_texts::coreLibraryMissing), {}},
        {QString::fromUtf8(vpn_service_texts::helperExitedWithCode) + QStringLiteral("2."), {}},
        {QString::fromUtf8(vpn_service_texts::helperExitedWithCode) + QStringLiteral("-9."), {}},
        {QString::fromUtf8(helper_bridge_texts::helperMissing).arg(QStringLiteral("/opt/tavin/tavin_vpn_vpn_helper")),
         {}},
        {QString::fromUtf8(helper_bridge_texts::permissionConfirmationNeeded)
             + QString::fromUtf8(vpn_service_texts::tunPermissionMissing),
         {}},
        {QString::fromUtf8(helper_bridge_texts::capabilityGrantFailedSilently)
             + QString::fromUtf8(vpn_service_texts::tunPermissionMissing),
         {}},
        {QString::fromUtf8(vpn_service_texts::helperStartFailed) + timeoutText, {}},
        // The helper's ERROR lines about the core library and its own rights.
        {QStringLiteral("dlopen failed: libXray.so: cannot open shared object file"), {}},
        {QStringLiteral("required symbols not found in libXray"), {}},
        {QStringLiteral("libXray returned null response"), {}},
        {QStringLiteral("CAP_NET_ADMIN is not effective in helper process"), {}},
        {QStringLiteral("invalid app routing policy: mode"), {}},
        // Nothing the user can act on: the generic text.
        {QStringLiteral("stdio is not connected"), generic},
        {QString::fromUtf8(vpn_service_texts::permissionCheckFailed) + QStringLiteral("Exception: boom"), generic},
        {QStringLiteral("No free local port for the proxy"), generic},
    };
    for (const Case &c : cases) {
        const std::exception_ptr error = std::make_exception_ptr(StateError(c.message));
        // The trim mirrors what connectErrorText does to a state error's message, so a text that
        // ends in a space still compares equal.
        const QString expected = c.shown.isEmpty() ? c.message.trimmed() : c.shown;
        EXPECT_EQ(connectErrorText(error, en), expected) << c.message.toStdString();
        const AppLocalizations &ru = lookupAppLocalizations(AppLanguage::ru);
        // The engine's own words are expected unchanged in Russian as well; only the generic text
        // is translated. "libXray returned null response" reads the same in both languages, while
        // "stdio is not connected" gives each language's own generic text.
        EXPECT_EQ(connectErrorText(error, ru), c.shown.isEmpty() ? expected : home_texts::couldNotConnect.in(ru))
            << c.message.toStdString();
    }
}

TEST(ConnectErrors, SubscriptionAndPrefix)
{
    EXPECT_TRUE(isSubscriptionRequiredError(plain("Active subscription required"), en));
    EXPECT_TRUE(isSubscriptionRequiredError(plain("Choose a subscription plan."), en));
    // The word "subscription" alone is not enough; an expired one is not reported as required.
    EXPECT_FALSE(isSubscriptionRequiredError(plain("subscription expired"), en));
    // A refusal with a code is decided by it, whatever its text says.
    const auto refusal = [](const char *text, const char *code) {
        return std::make_exception_ptr(RouteConfigException(QString::fromUtf8(text), QString::fromUtf8(code)));
    };
    // The Russian text can't match the English phrases, so a true result must come from the code.
    EXPECT_TRUE(isSubscriptionRequiredError(refusal("Выберите тариф.", "subscription_required"), en));
    // The same text passes as a plain error above; here a different code overrules it.
    EXPECT_FALSE(isSubscriptionRequiredError(refusal("Choose a subscription plan.", "xray_internal"), en));
    EXPECT_TRUE(isSubscriptionRequiredError(
        std::make_exception_ptr(TypedException("X", "x", QStringLiteral("subscription_required"))), en));
    // Only a leading, case-exact prefix goes.
    EXPECT_EQ(stripBadStatePrefix(plain("Bad state: x")), QStringLiteral("Exception: Bad state: x"));
    // The text form is "Bad state: x", so the prefix leads and is removed; in the case above
    // "Exception: " comes first and everything stays.
    EXPECT_EQ(stripBadStatePrefix(badState("x")), QStringLiteral("x"));
}
