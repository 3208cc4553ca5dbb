/*
 * Runs XrayConfigValidator on the template with one thing changed at a time and compares the
 * message of the first failed check, or "ok". The checks cover total size, list lengths, listen
 * addresses, the api section and the proxy endpoint. Validation also edits its argument by filling
 * in missing listen addresses, which the last test looks at directly.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/xray_config_validator.h"

#include "core/app_exception.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Takes a copy because validate needs a configuration it can modify, while the table rows are
// const. Exceptions other than FormatException are not caught.
QString failureOf(Json config)
{
    try {
        XrayConfigValidator().validate(config);
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("ok");
}

// Each entry breaks the loopback rule on purpose, so the message shows which check ran first: 33
// entries fail on the count, 32 get past it and fail on the address.
Json inboundsOf(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"tag", "in"}, {"listen", "0.0.0.0"}});
    return list;
}

} // namespace

TEST(XrayConfigValidator, SizeBoundaryIsExact)
{
    Json config = baseXrayConfig();
    // The empty pad goes in before measuring, so that its key and quotes are part of the base
    // size.
    config["log"] = Json{{"pad", ""}};
    const size_t base = compactJson(config).toUtf8().size();
    // Each x adds exactly one byte to the compact JSON, so the total lands on the limit.
    config["log"]["pad"] = std::string(XrayConfigValidator::maxConfigBytes - base, 'x');
    EXPECT_EQ(compactJson(config).toUtf8().size(), 1048576u);
    // The limit itself is still allowed; the single byte added below makes 1048577 and is refused.
    EXPECT_EQ(failureOf(config), "ok");
    config["log"]["pad"] = config["log"]["pad"].get<std::string>() + "y";
    EXPECT_EQ(failureOf(config), "Xray config is too large: 1048577 bytes (max 1048576)");
}

TEST(XrayConfigValidator, Checks)
{
    // Starts from a fresh template for each row, so edits do not add up across the table.
    const auto with = [](const std::function<void(Json &)> &edit) {
        Json config = baseXrayConfig();
        edit(config);
        return config;
    };
    // Rows in pairs mark limits: 2048 rules pass and 2049 fail. The 2048 rules are empty objects,
    // so a rule's content is not checked. Listen addresses are compared trimmed and without regard
    // to case. Ports 0 and 65536 lie just outside the valid range, and a blank address counts as
    // none.
    const struct {
        const char *what;
        Json config;
        const char *message;
    } cases[] = {
        {"template", baseXrayConfig(), "ok"},
        {"33 inbounds before looking at them", with([](Json &c) { c["inbounds"] = inboundsOf(33); }),
         "Xray config has too many inbounds: 33"},
        {"32 inbounds pass the count", with([](Json &c) { c["inbounds"] = inboundsOf(32); }),
         R"(Inbound "in" listens on non-loopback address "0.0.0.0")"},
        {"65 outbounds", with([](Json &c) { c["outbounds"] = Json(std::vector<Json>(65, Json::object())); }),
         "Xray config has too many outbounds: 65"},
        {"2049 rules", with([](Json &c) { c["routing"]["rules"] = Json(std::vector<Json>(2049, Json::object())); }),
         "Xray config has too many routing rules: 2049"},
        {"2048 rules", with([](Json &c) { c["routing"]["rules"] = Json(std::vector<Json>(2048, Json::object())); }),
         "ok"},
        {"no inbounds", with([](Json &c) { c["inbounds"] = Json::object(); }),
         "Xray config must contain inbounds list"},
        {"inbound not object", with([](Json &c) { c["inbounds"].push_back(1); }), "Xray inbound must be an object"},
        {"padded capital localhost", with([](Json &c) { c["inbounds"][0]["listen"] = "  LOCALHOST "; }), "ok"},
        {"untagged public inbound names its protocol", with([](Json &c) {
             // With no tag the message falls back to the protocol, and it quotes the address
             // without its blanks.
             c["inbounds"].push_back(Json{{"protocol", "http"}, {"listen", " 10.0.0.1 "}});
         }),
         R"(Inbound "http" listens on non-loopback address "10.0.0.1")"},
        {"tun without listen", with([](Json &c) {
             // A TUN inbound reads from a device and may go without a listen address.
             c["inbounds"].push_back(Json{{"protocol", "tun"}});
         }),
         "ok"},
        {"api not an object", with([](Json &c) { c["api"] = "x"; }), "Xray api section must be an object"},
        {"api without tag", with([](Json &c) {
             // An empty tag is treated like a missing one; leaving out the whole api section is
             // fine, as a later row shows.
             c["api"] = Json{{"tag", ""}};
         }),
         "Xray api section must define a tag"},
        {"no api", with([](Json &c) { c.erase("api"); }), "ok"},
        {"api inbound without listen is given loopback first", with([](Json &c) { c["inbounds"][2].erase("listen"); }),
         "ok"},
        {"api inbound on another tag", with([](Json &c) {
             // The loopback demand follows the api tag, not a fixed inbound: once the tag names
             // this one, its protocol being tun does not excuse it.
             c["api"]["tag"] = "stats";
             c["inbounds"].push_back(Json{{"tag", "stats"}, {"protocol", "tun"}, {"listen", "0.0.0.0"}});
         }),
         R"(Xray api inbound "stats" must be loopback-only)"},
        {"no outbounds", with([](Json &c) { c["outbounds"] = nullptr; }), "Xray config must contain outbounds list"},
        {"vnext port 0, no servers", with([](Json &c) { c["outbounds"][0]["settings"]["vnext"][0]["port"] = 0; }),
         "Xray config must contain proxy outbound endpoint"},
        {"vnext port 0, valid servers entry with text port", with([](Json &c) {
             // An invalid vnext entry does not end the search; "servers" is tried too. A text port
             // is enough here, whereas proxyEndpointOf turns one down in vnext.
             c["outbounds"][0]["settings"]["vnext"][0]["port"] = 0;
             c["outbounds"][0]["settings"]["servers"] = Json::array({Json{{"address", "h"}, {"port", "443"}}});
         }),
         "ok"},
        {"blank address", with([](Json &c) { c["outbounds"][0]["settings"]["vnext"][0]["address"] = "  "; }),
         "Xray config must contain proxy outbound endpoint"},
        {"port 65536", with([](Json &c) { c["outbounds"][0]["settings"]["vnext"][0]["port"] = 65536; }),
         "Xray config must contain proxy outbound endpoint"},
    };
    // The description names the failing row, since the rows share one assertion.
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.config), c.message) << c.what;
}

TEST(XrayConfigValidator, FillsMissingListenOnly)
{
    Json config = baseXrayConfig();
    // Takes the address from an ordinary inbound, and the next line adds a TUN inbound without one
    // at index 4, behind the template's four.
    config["inbounds"][1].erase("listen");
    config["inbounds"].push_back(Json{{"protocol", "tun"}, {"tag", "tun"}});
    // Called directly, because failureOf works on a copy and the filled-in address would be lost.
    XrayConfigValidator().validate(config);
    EXPECT_EQ(config["inbounds"][1]["listen"], "127.0.0.1");
    EXPECT_FALSE(config["inbounds"][4].contains("listen"));
}
