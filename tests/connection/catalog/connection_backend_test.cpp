// The route configuration and the server catalog against the local TLS test
// server of the backend.

#include "connection/catalog/route_connection_config.h"
#include "connection/catalog/server_entry.h"
#include "connection/catalog/server_mapper.h"
#include "connection/catalog/server_service.h"

#include "common/session_test_support.h"
#include "backend/xray_connection_service.h"
#include "core/logger.h"

#include "common/log_capture.h"
#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;
using namespace tavin::test;

namespace {

// The gRPC method paths key both sides of a test: answers are queued under them and recorded calls
// are looked up by them.
const std::string kRoutePath = "/XrayManager/GenerateRouteConnectionConfig";
const std::string kServersPath = "/XrayServer/GetServersList";
// The id, host and port in this link are read back by the tests. The log checks search for
// "5ec7e7aa" and "edge.example", so a changed link needs changed checks, or they would pass
// without testing anything.
const QString kLink = QStringLiteral(
    "vless://5ec7e7aa-1111-4222-8333-444455556666@edge.example:8443?security=reality&sni=s.example&pbk=key&sid=ab");

// Member order matters, since C++ constructs members in the order of declaration: api needs the
// endpoint of server, xray and servers need api, and routes needs xray and writes to localized.
// Destruction runs in reverse, so the server outlives its clients. The callback captures this, so
// an instance must stay where it was built.
struct Backend {
    TestBackendServer server;
    BackendApi api{server.endpoint(), signedInStore()};
    XrayConnectionService xray{api};
    XrayServerApi servers{api};
    QStringList localized; // "code|message" per refusal
    // An absent code or message is recorded as "-" and a present but empty one as nothing, so "|"
    // means that both were passed and both were empty.
    RouteConnectionConfigService routes{
        xray, [this](const std::optional<QString> &code, const std::optional<QString> &message) {
            localized << code.value_or("-") + "|" + message.value_or("-");
            return QStringLiteral("localized text");
        }};

    // The text arguments carry spaces on purpose, so that the request checks also prove the
    // trimming.
    Json generate(const QString &mode = QStringLiteral(" game "))
    {
        return runSync(
            routes.generateRouteConnectionConfig(" Berlin ", " de ", " Berlin One ", " en ", mode, {"fast", "cheap"}));
    }
};

// Error code, message, quota and display stay unset; a test that needs them sets them on the
// returned message.
GenerateRouteConnectionConfigResponse routeAnswer(bool success, const QString &link)
{
    GenerateRouteConnectionConfigResponse response;
    response.set_success(success);
    response.set_proxy_uri(link.toStdString());
    return response;
}

// Only RouteConfigException counts as a refusal. Another exception type, such as FormatException,
// passes through and fails the calling test, and a call that succeeds gives a marker that cannot
// equal "localized text".
QString refusalOf(Backend &backend)
{
    try {
        backend.generate();
    } catch (const RouteConfigException &e) {
        return e.textForm();
    }
    return QStringLiteral("<no refusal>");
}

} // namespace

TEST(RouteConnectionConfig, BuildsTheConfigurationFromTheShareLink)
{
    Backend backend;
    // The link is answered with spaces around it, so building the configuration depends on
    // trimming it first.
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(routeAnswer(true, "  " + kLink + " ")));
    LogCapture log;
    const Json config = backend.generate();

    EXPECT_EQ(proxyEndpointOf(config), (ProxyEndpoint{QStringLiteral("edge.example"), 8443}));
    EXPECT_EQ(config["outbounds"][0]["streamSettings"]["realitySettings"]["publicKey"], "key");
    EXPECT_EQ(config["routing"]["rules"][0]["outboundTag"], "outDns");

    const auto calls = callsOf(backend.server, kRoutePath);
    ASSERT_EQ(calls.size(), 1u);
    const auto request = calls[0].request<GenerateRouteConnectionConfigRequest>();
    // " de " must arrive trimmed and in upper case, and " game " as the GAMING enum value.
    EXPECT_EQ(request.country_code(), "DE");
    EXPECT_EQ(request.city(), "Berlin");
    EXPECT_EQ(request.mode(), XRAY_ROUTE_MODE_GAMING);
    EXPECT_EQ(request.display_name(), "Berlin One");
    EXPECT_EQ(request.client_name(), "tavin-app");
    EXPECT_EQ(request.preferred_reliability_tags_size(), 2);
    EXPECT_FALSE(request.has_expires_at_unix());
    EXPECT_EQ(calls[0].header("authorization"), "Bearer access-1");

    // The logged country is already normalized, while the mode is logged as the caller gave it;
    // its own trailing space plus the separator makes the two spaces before "host".
    EXPECT_TRUE(log.any("➡️ Request generateRouteConnectionConfig: country=DE mode= game  host=localhost port="));
    EXPECT_TRUE(log.any(
        R"(⬅️ Response generateRouteConnectionConfig: success=true, errorCode="", hasMessage=false, hasProxy=true, quotaLimited=false)"));
    EXPECT_TRUE(log.any("🧩 Built Xray config from route proxy URI; config redacted"));
    // Neither the link nor the configuration is ever logged.
    EXPECT_FALSE(log.any("5ec7e7aa"));
    EXPECT_FALSE(log.any("edge.example"));
}

TEST(RouteConnectionConfig, RefusalsAndFailures)
{
    Backend backend;
    // Four answers are queued and used up in this order, one per refusalOf call. The first reports
    // success and holds a valid link, so only its quota flag can cause the refusal.
    GenerateRouteConnectionConfigResponse quota = routeAnswer(true, kLink);
    quota.mutable_quota()->set_quota_limit_exceeded(true);
    quota.set_error_code("traffic_quota_exceeded");
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(quota));
    // Here the flag sits on display instead of quota, with no error code; it must refuse just the
    // same.
    GenerateRouteConnectionConfigResponse display = routeAnswer(true, kLink);
    display.mutable_display()->set_quota_limit_exceeded(true);
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(display));
    // A valid link does not help when success is false.
    GenerateRouteConnectionConfigResponse refused = routeAnswer(false, kLink);
    refused.set_error_code("subscription_required");
    refused.set_message("no plan");
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(refused));
    // Success with a blank link is a refusal too.
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(routeAnswer(true, "  ")));

    LogCapture log;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(refusalOf(backend), "localized text") << i;
    // Unset protobuf strings read as empty and are passed on as present values, hence "|" rather
    // than "-|-" for the second and fourth answers.
    EXPECT_EQ(backend.localized, (QStringList{"traffic_quota_exceeded|", "|", "subscription_required|no plan", "|"}));
    EXPECT_TRUE(log.any("❌ generateRouteConnectionConfig failed: localized text"));

    // A link the builder refuses and a transport failure pass on unchanged.
    backend.server.enqueue(kRoutePath, ScriptedAnswer::reply(routeAnswer(true, "vmess://secret@h")));
    // FormatException shows that the unsupported scheme is not turned into a localized refusal.
    EXPECT_THROW(backend.generate(), FormatException);
    backend.server.enqueue(kRoutePath, ScriptedAnswer::fail(grpc::StatusCode::INTERNAL, "boom"));
    // 13 is the numeric value of grpc::StatusCode::INTERNAL, so the status reaches the caller as
    // sent.
    EXPECT_EQ(statusOf(backend.routes.generateRouteConnectionConfig("", "de", "", "", "", {})), 13);
    EXPECT_FALSE(log.any("secret@h"));
}

// Matching ignores case and outer spaces and accepts the name with or without the enum prefix.
// Anything else is STANDARD, including the empty text and "5G" alone.
TEST(RouteConnectionConfig, RouteModeFromText)
{
    const struct {
        const char *text;
        XrayRouteMode mode;
    } cases[] = {
        {"TAVIN_5G", XRAY_ROUTE_MODE_TAVIN_5G},
        {" xray_route_mode_tavin_5g", XRAY_ROUTE_MODE_TAVIN_5G},
        {" game ", XRAY_ROUTE_MODE_GAMING},
        {"Gaming", XRAY_ROUTE_MODE_GAMING},
        {"XRAY_ROUTE_MODE_GAMING", XRAY_ROUTE_MODE_GAMING},
        {"", XRAY_ROUTE_MODE_STANDARD},
        {"5G", XRAY_ROUTE_MODE_STANDARD},
    };
    for (const auto &c : cases)
        EXPECT_EQ(routeModeFromText(c.text), c.mode) << c.text;
}

TEST(ServerService, SessionListThenRoutesThenServers)
{
    Backend backend;
    QList<Json> session;
    // The supplier captures session by reference, so each later assignment or clear is seen by the
    // next load.
    ServerService service(backend.servers, [&session] { return session; });

    // A session list that is not empty is returned as it stands, and the backend is not asked at
    // all.
    session = {Json{{"id", "5"}}};
    EXPECT_EQ(runSync(service.loadServers()), session);
    EXPECT_EQ(callsTo(backend.server, kServersPath), 0u);
    session.clear();

    // With one usable route the servers of the same answer are left out: the single result is the
    // route.
    GetServersListResponse both;
    auto *route = both.add_routes();
    route->set_country_code("de");
    route->set_route_id("route-1");
    both.add_routes(); // no country: skipped
    both.add_servers()->set_ip("1.2.3.4");
    backend.server.enqueue(kServersPath, ScriptedAnswer::reply(both));
    LogCapture log;
    const QList<Json> routes = runSync(service.loadServers());
    ASSERT_EQ(routes.size(), 1);
    // The id is the stable hash of the route id "route-1", the same number that the mapper tests
    // pin.
    EXPECT_EQ(ServerEntry::fromJson(routes[0]).id, 192742376);
    EXPECT_TRUE(log.any(
        "⚠️ Skipping invalid route option while loading server list: FormatException: Route country is empty"));

    // The only route has no country, so no route survives and the load moves on to the servers. Of
    // these the first is kept and the second, without an IP, is skipped with a warning.
    GetServersListResponse onlyBadRoutes;
    onlyBadRoutes.add_routes();
    auto *server = onlyBadRoutes.add_servers();
    server->set_ip("1.2.3.4");
    server->set_port("443");
    server->set_location("France");
    onlyBadRoutes.add_servers()->set_port("443");
    backend.server.enqueue(kServersPath, ScriptedAnswer::reply(onlyBadRoutes));
    const QList<Json> servers = runSync(service.loadServers());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0]["code"], "FR");
    EXPECT_TRUE(log.any(
        "⚠️ Skipping invalid logical server while loading server list: FormatException: Server IP is empty"));

    // An answer with no entries is a valid empty catalog: it neither throws nor brings in the
    // built-in locations.
    backend.server.enqueue(kServersPath, ScriptedAnswer::reply(GetServersListResponse()));
    EXPECT_TRUE(runSync(service.loadServers()).isEmpty());
    EXPECT_TRUE(runSync(service.loadServersOrFallback()).isEmpty());

    GetServersListResponse nothingValid;
    // An answer that has entries, none of them usable, is an error instead. loadServers throws,
    // while loadServersOrFallback logs the same failure and returns the four built-in locations.
    nothingValid.add_servers();
    backend.server.enqueue(kServersPath, ScriptedAnswer::reply(nothingValid));
    EXPECT_THROW(runSync(service.loadServers()), FormatException);
    backend.server.enqueue(kServersPath, ScriptedAnswer::reply(nothingValid));
    EXPECT_EQ(runSync(service.loadServersOrFallback()).size(), 4);
    EXPECT_TRUE(log.any("⚠️ gRPC payload mapping error while loading server list: FormatException: Server catalog "
                        "contains no valid locations"));

    const auto calls = callsOf(backend.server, kServersPath);
    ASSERT_FALSE(calls.empty());
    // The list request has no field set, so it serializes to zero bytes. The first recorded call
    // is the one for routes, as the session list caused none.
    EXPECT_EQ(calls[0].requestBytes, "");
}

TEST(ServerService, UnreachableBackendGivesTheBuiltInLocations)
{
    int closedPort = 0;
    {
        // The server lives only in this block. Its port is noted before it is destroyed, which
        // leaves a port where it no longer answers.
        TestBackendServer gone;
        closedPort = gone.port();
    }
    BackendApi api{BackendEndpoint{QStringLiteral("localhost"), closedPort}, signedInStore()};
    XrayServerApi servers{api};
    ServerService service(servers);
    LogCapture log;
    const QList<Json> maps = runSync(service.loadServersOrFallback());
    ASSERT_EQ(maps.size(), 4);
    QStringList ids;
    for (const Json &map : maps)
        ids << fromStd(map["id"].get<std::string>());
    // The order of the built-in locations is checked as well, not just their number.
    EXPECT_EQ(ids, (QStringList{"DE", "GB", "FR", "RU"}));
    // The built-in ids are country codes; "DE" is not a number, so the entry reads it as 0.
    EXPECT_EQ(ServerEntry::fromJson(maps[0]).id, 0);
    EXPECT_TRUE(log.any("⚠️ gRPC transport error while loading server list: "));
}
