/*
 * Checks how protobuf messages from the backend turn into the JSON maps that ServerEntry reads.
 * Each test starts from a small message, maps it, then changes a few fields and maps it again, so
 * later checks depend on the fields set before them. Whole maps are compared as compact text,
 * which also fixes the order of the keys; variants are compared field by field. Server infos and
 * route options report missing data through FormatException, while the snapshot mapper returns an
 * optional.
 */
#include "connection/catalog/server_entry.h"
#include "connection/catalog/server_mapper.h"

#include "core/app_exception.h"

#include "common/qt_printers.h"

#include "xray.pb.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

// Returns the message of a FormatException, or "ok" when the body finishes. Other exception types
// are not caught and fail the test.
QString formatErrorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const FormatException &e) {
        return e.message();
    }
    return QStringLiteral("ok");
}

// Mode, id and connectable stay unset, so the tests built on this also show the defaults for them.
ServerInfo server(const char *ip, const char *port)
{
    ServerInfo info;
    info.set_ip(ip);
    info.set_port(port);
    info.set_country(XRAY_SERVER_COUNTRY_GERMANY);
    return info;
}

} // namespace

TEST(ServerMapper, FromServerInfo)
{
    // Zero, text and an empty port share one error, which quotes the port as received.
    for (const char *port : {"0", "abc", ""})
        EXPECT_EQ(formatErrorOf([&] { ServerMapper::fromServerInfo(server("1.2.3.4", port)); }),
                  QStringLiteral("Invalid server port: ") + port);
    EXPECT_EQ(formatErrorOf([] { ServerMapper::fromServerInfo(server(" ", "443")); }), "Server IP is empty");
    EXPECT_EQ(ServerMapper::fromServerInfo(server("1.2.3.4", "70000"))["config"]["port"], 70000);
    ServerInfo nowhere = server("1.2.3.4", "443");
    // With neither a country nor a location text there is nothing to derive a code from.
    nowhere.clear_country();
    EXPECT_EQ(formatErrorOf([&] { ServerMapper::fromServerInfo(nowhere); }), "Server location is empty");

    // Without an id in the message, the id is the hash of address, port, country code and mode
    // joined by colons. An unset connectable comes out as true.
    const Json map = ServerMapper::fromServerInfo(server("1.2.3.4", "443"));
    EXPECT_EQ(
        compactJson(map),
        QStringLiteral(
            R"({"id":"%1","name":"Germany","flag":"🇩🇪","code":"DE","city":"","mode":"STANDARD","billable":false,)"
            R"("connectable":true,"quota_limit_exceeded":false,"reliability_tags":[],"display_label":"","route_id":"",)"
            R"("diagnostic_capable":true,"config":{"address":"1.2.3.4","port":443,"isPro":false,"connections":0}})")
            .arg(stableServerId("1.2.3.4:443:DE:STANDARD")));

    ServerInfo uk;
    uk.set_ip("5.6.7.8");
    uk.set_port("8443");
    uk.set_location("United_Kingdom");
    // An id that is not zero is used directly, with no hashing.
    uk.set_id(77);
    uk.set_mode(XRAY_SERVER_ROUTE_MODE_GAMING);
    uk.set_billable(true);
    uk.set_connectable(true);
    uk.set_city(XRAY_SERVER_CITY_FRANKFURT);
    uk.add_reliability_tags("stable");
    const ServerEntry gb = ServerEntry::fromJson(ServerMapper::fromServerInfo(uk));
    EXPECT_EQ(gb.id, 77);
    EXPECT_EQ(gb.code, "GB");
    EXPECT_EQ(gb.city, "Frankfurt");
    EXPECT_EQ(gb.mode, "GAMING");
    // The billable flag set on the message does not carry over for this GAMING server.
    EXPECT_FALSE(gb.billable);
    EXPECT_TRUE(gb.connectable);
    EXPECT_EQ(gb.reliabilityTags, QStringList{"stable"});
    EXPECT_EQ(gb.proxyPort, 8443);

    // The country is now unknown to the mapper: the code is the first two letters, the flag is the
    // globe, and the name is the location text.
    uk.set_location("Netherlands");
    uk.set_quota_limit_exceeded(true);
    uk.set_logical_server_id(" logical-7 ");
    // An id of 0 counts as none, so the trimmed logical id is hashed next, before address and port
    // are considered.
    uk.set_id(0);
    const Json ne = ServerMapper::fromServerInfo(uk);
    EXPECT_EQ(ne["code"], "NE");
    EXPECT_EQ(ne["flag"], "🌍");
    EXPECT_EQ(ne["name"], "Netherlands");
    // An exceeded quota overrides the connectable flag that is still true on the message.
    EXPECT_EQ(ne["connectable"], false);
    EXPECT_EQ(ne["id"], toStd(QString::number(stableServerId("logical-7"))));
}

TEST(ServerMapper, FromRouteOptions)
{
    RouteOptionInfo option;
    option.set_country_code("xray_server_country_russia");
    option.set_mode(XRAY_SERVER_ROUTE_MODE_TAVIN_5G);
    option.set_connectable(true);
    option.set_quota_limit_exceeded(true);
    option.add_server_ids("s1");
    option.add_server_ids("s2");
    const Json map = ServerMapper::fromRouteOption(option);
    EXPECT_EQ(map["code"], "RU");
    EXPECT_EQ(map["name"], "Russia");
    EXPECT_EQ(map["connectable"], false);
    EXPECT_EQ(map["billable"], true);
    // The hashed text is code, mode and the server ids joined by a comma, here
    // "RU:TAVIN_5G:s1,s2".
    EXPECT_EQ(map["id"], toStd(QString::number(stableServerId("RU:TAVIN_5G:s1,s2"))));
    // A route option has no endpoint of its own, so address and port hold the empty values that
    // ServerEntry reads as no endpoint.
    EXPECT_EQ(compactJson(map["config"]), R"({"address":"","port":0,"isPro":true,"connections":0})");
    option.set_display_label(" Moscow 5G ");
    // The display label wins over the country name, so this value must not show up as the name.
    option.set_country_name("ignored");
    EXPECT_EQ(ServerMapper::fromRouteOption(option)["name"], "Moscow 5G");
    option.set_country_code(" ");
    EXPECT_EQ(formatErrorOf([&] { ServerMapper::fromRouteOption(option); }), "Route country is empty");

    XrayRouteOption snapshot;
    // The snapshot mapper keeps the enum prefix, so this code becomes "XR" with the globe as its
    // flag, where ServerMapper gives RU for the same text.
    snapshot.mutable_route()->set_country_code("xray_server_country_russia");
    snapshot.mutable_route()->set_route_id(" route-1 ");
    snapshot.mutable_route()->set_city("Moscow");
    snapshot.mutable_route()->add_reliability_tags("route-tag");
    snapshot.mutable_route()->mutable_primary_transport()->set_host(" edge.example ");
    snapshot.mutable_route()->mutable_primary_transport()->set_port(443);
    snapshot.mutable_display()->set_country_name(" Russland ");
    snapshot.set_connectable(true);
    // The expected id is the hash of the trimmed route id, and the name comes from the country
    // name on display, as no label is set yet.
    const auto snap = SnapshotRouteMapper::fromRouteOption(snapshot);
    ASSERT_TRUE(snap.has_value());
    EXPECT_EQ(
        compactJson(*snap),
        R"({"id":"192742376","name":"Russland","flag":"🌍","code":"XR","city":"Moscow","mode":"STANDARD","billable":false,)"
        R"("connectable":true,"quota_limit_exceeded":false,"reliability_tags":["route-tag"],"display_label":"","route_id":"route-1",)"
        R"("diagnostic_capable":true,"config":{"address":"edge.example","port":443,"isPro":false,"connections":0}})");

    // The quota flag on display switches off both connectable and diagnostic_capable, although the
    // snapshot still says connectable.
    snapshot.mutable_display()->set_quota_limit_exceeded(true);
    // A country code on display takes precedence over the one on the route, so the result is DE
    // instead of XR.
    snapshot.mutable_display()->set_country_code("de");
    snapshot.mutable_display()->set_display_label(" Berlin 5G ");
    const Json de = *SnapshotRouteMapper::fromRouteOption(snapshot);
    EXPECT_EQ(de["code"], "DE");
    EXPECT_EQ(de["name"], "Berlin 5G");
    EXPECT_EQ(de["connectable"], false);
    EXPECT_EQ(de["diagnostic_capable"], false);

    GetClientAppSnapshotResponse response;
    *response.add_routes() = snapshot;
    response.add_routes(); // no country code: skipped
    EXPECT_EQ(serverMapsFromRouteOptions(response.routes()).size(), 1);
}
