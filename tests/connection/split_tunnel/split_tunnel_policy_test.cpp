/*
 * Checks how user input for split tunnelling is judged, cleaned and passed on. The predicates
 * decide on one rule or application identifier at a time. SplitTunnelPolicy handles bad entries in
 * two ways: normalizedFor drops them silently, while validate throws on the first one it meets.
 * toHelperJson gives cleaned output even for a raw policy. The quick service presets are checked
 * against the same predicates, so that their entries are accepted as rules.
 */
#include "connection/split_tunnel/split_tunnel_policy.h"

#include "connection/split_tunnel/app_bypass.h"
#include "connection/split_tunnel/bypass_rules.h"
#include "connection/split_tunnel/quick_service_presets.h"

#include "core/app_exception.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(SplitTunnelPolicy, RulePredicates)
{
    // A DNS label may have at most 63 characters, so these two lie on either side of the limit.
    const QString label63(63, 'a');
    const QString label64(64, 'a');
    const struct {
        const char *rule;
        bool domain, ip;
    } cases[] = {
        {"geosite:", false, false},
        {"geosite:x", true, false},
        {"regexp:", false, false},
        {"regexp:(", true, false},
        {"domain:example.com", true, false},
        {"full:a.b", true, false},
        {" example.com ", true, false},
        {"localhost", false, false},
        {"-a.example", false, false},
        {"a-.example", false, false},
        {"*.example", false, false},
        {"*.a.example", true, false},
        {"Domain:example.com", false, false},
        {"geoip:", false, false},
        {"geoip:ru", false, true},
        {"1.2.3.4", true, true},
        {" 10.0.0.0/8 ", false, true},
        {"1.2.3.4/33", false, false},
        {"1.2.3.4/", false, false},
        {"1.2.3.4.5", true, false},
        {"1.2.3.256", true, false},
        {"2001:db8::1", false, false},
        {"0x1.2.3.4", true, false},
        {"-1.2.3.4", false, false},
        {"+1.2.3.4", false, false},
        {"1.2.3.4/0x8", false, false},
        {"1. 2.3.4", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isValidDomainRule(c.rule), c.domain) << c.rule;
        EXPECT_EQ(isValidIpRule(c.rule), c.ip) << c.rule;
    }
    EXPECT_TRUE(isValidDomainRule(label63 + ".example"));
    EXPECT_FALSE(isValidDomainRule(label64 + ".example"));
}

TEST(SplitTunnelPolicy, AppIdentifiers)
{
    using P = AppBypassPlatform;
    // The form depends on the platform: a plain name on Linux, a dotted name on Android and iOS, a
    // full path to an .exe on Windows. The Linux length limit is 121 characters.
    const struct {
        P platform;
        QString id;
        bool valid;
    } cases[] = {
        {P::linux, QString(121, 'a'), true},
        {P::linux, QString(122, 'a'), false},
        {P::linux, "firefox-esr", true},
        {P::linux, "org.telegram.desktop", true},
        {P::linux, "g++", true},
        {P::linux, ".hidden", false},
        {P::linux, "-x", false},
        {P::linux, "my app", false},
        {P::linux, "/usr/bin/x", false},
        {P::android, "org.telegram.messenger", true},
        {P::android, "telegram", false},
        {P::ios, "com.1x.app", false},
        {P::windows, R"(c:\Program Files\App\APP.EXE)", true},
        {P::windows, R"(C:/x/a?.exe)", false},
        {P::windows, "app.exe", false},
        // A final newline is no end of the identifier.
        {P::linux, "firefox\n", false},
        {P::android, "org.telegram.messenger\n", false},
        {P::windows, "c:\\x\\app.exe\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidAppIdentifier(c.platform, c.id), c.valid) << qPrintable(c.id);
}

TEST(SplitTunnelPolicy, NormaliseValidateAndHelperJson)
{
    SplitTunnelPolicy policy;
    // Trimming and lower-casing save the first two, while "cn1" and "x" are dropped because a code
    // has two letters.
    policy.countries = {"RU", " ir ", "cn1", "x"};
    policy.domainRules = {" Example.com ", "example.COM", "bad", "", "geosite:cn"};
    policy.ipRules = {"10.0.0.0/8", "0x1.0.0.0", "geoip:ir", "10.0.0.0/8"};
    policy.mode = AppBypassMode::vpnOnlySelected;
    policy.apps = {" Firefox ", "firefox", "bad app", "telegram-desktop"};

    const SplitTunnelPolicy normal = policy.normalizedFor(AppBypassPlatform::linux);
    EXPECT_EQ(normal.countries, (QSet<QString>{"ru", "ir"}));
    // Duplicates are found without regard to case and the first spelling stays, so "example.COM"
    // disappears in favour of the trimmed "Example.com".
    EXPECT_EQ(normal.domainRules, (QStringList{"Example.com", "geosite:cn"}));
    EXPECT_EQ(normal.ipRules, (QStringList{"10.0.0.0/8", "geoip:ir"}));
    EXPECT_EQ(normal.apps, (QStringList{"Firefox", "telegram-desktop"}));
    EXPECT_EQ(normal.mode, AppBypassMode::vpnOnlySelected);
    EXPECT_NO_THROW(normal.validate(AppBypassPlatform::linux));
    // Called on the raw policy, not on the normalised copy. Only the applications and their mode
    // are in the JSON; countries, domain rules and IP rules are not.
    EXPECT_EQ(compactJson(policy.toHelperJson()),
              R"({"enabled":true,"mode":"vpnOnlySelected","apps":["Firefox","telegram-desktop"]})");

    // Turns the outcome into text: the message of the exception, or "ok" if none was thrown. An
    // exception of another type would escape and fail the test.
    const auto failure = [](const SplitTunnelPolicy &p) {
        try {
            p.validate(AppBypassPlatform::linux);
        } catch (const FormatException &e) {
            return e.message();
        }
        return QString("ok");
    };
    // Applications are checked first, then IP rules, then domain rules.
    EXPECT_EQ(failure(policy), "Invalid app identifier for AppBypassPlatform.linux:  Firefox ");
    // Clearing the list that failed lets the next check show, which proves the order. The message
    // above has two spaces because it quotes the identifier untrimmed.
    policy.apps.clear();
    EXPECT_EQ(failure(policy), "Invalid IP/CIDR rule: 0x1.0.0.0");
    policy.ipRules.clear();
    EXPECT_EQ(failure(policy), "Invalid domain rule: bad");

    // "bad app" is dropped, and a selection with no application left falls back to disabled. It
    // matters for vpnOnlySelected, where an empty list would otherwise stay enabled. A disabled
    // policy still keeps its valid applications in the output.
    const struct {
        AppBypassMode mode;
        QStringList apps;
        const char *json;
    } helper[] = {
        {AppBypassMode::vpnOnlySelected, {"bad app"}, R"({"enabled":false,"mode":"disabled","apps":[]})"},
        {AppBypassMode::disabled, {"curl"}, R"({"enabled":false,"mode":"disabled","apps":["curl"]})"},
        {AppBypassMode::bypassSelected,
         {"curl", "CURL", "wget"},
         R"({"enabled":true,"mode":"bypassSelected","apps":["curl","wget"]})"},
    };
    for (const auto &h : helper) {
        SplitTunnelPolicy p;
        p.mode = h.mode;
        p.apps = h.apps;
        EXPECT_EQ(compactJson(p.toHelperJson()), h.json);
    }
    EXPECT_EQ(appBypassModeFromName("vpnOnlySelected"), AppBypassMode::vpnOnlySelected);
    // Names are matched with exact case, and one that is not recognised gives disabled instead of
    // an error.
    EXPECT_EQ(appBypassModeFromName("BypassSelected"), AppBypassMode::disabled);
}

TEST(QuickServicePresets, KeysAndLists)
{
    const QList<QuickServicePreset> &presets = QuickServicePresets::all();
    // The rows are in the order of QuickServicePresets::all(), so moving a preset fails here too.
    const struct {
        const char *key;
        int domains, cidrs;
    } shape[] = {{"telegram", 7, 8}, {"instagram", 5, 0}, {"ai", 8, 0}, {"banking", 16, 0}, {"yandex", 6, 0}};
    ASSERT_EQ(presets.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(presets[i].key, shape[i].key);
        EXPECT_EQ(presets[i].domains.size(), shape[i].domains);
        EXPECT_EQ(presets[i].cidrs.size(), shape[i].cidrs);
        for (const QString &d : presets[i].domains)
            EXPECT_TRUE(isValidDomainRule(d)) << qPrintable(d);
        for (const QString &c : presets[i].cidrs)
            EXPECT_TRUE(isValidIpRule(c)) << qPrintable(c);
    }
    // Keys are trimmed and lower-cased before the lookup, and unknown ones contribute nothing.
    EXPECT_EQ(QuickServicePresets::cidrsFor({"Telegram "}).size(), 8);
    EXPECT_TRUE(QuickServicePresets::cidrsFor({"unknown"}).isEmpty());
    EXPECT_EQ(QuickServicePresets::knownKeys({" AI", "nope", "yandex"}), (QSet<QString>{"ai", "yandex"}));
    const QStringList domains = QuickServicePresets::domainsFor({"banking", "telegram"});
    // 16 banking domains and 7 for telegram, with none lost as a duplicate.
    EXPECT_EQ(domains.size(), 23);
    // The result follows the order of the presets: telegram comes first although banking was named
    // first.
    EXPECT_EQ(domains.first(), "telegram.org");
}
