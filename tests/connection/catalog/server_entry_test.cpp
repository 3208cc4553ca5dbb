/*
 * Checks how loosely typed server maps become ServerEntry values, and how ids, country codes,
 * flags and names are derived for such maps. The entry tests feed JSON to fromJson, first from a
 * built-in location and then from incomplete or oddly typed input, and look at the defaults that
 * result. The mapper test pins hash values and runs one table of country texts through two
 * normalizers that differ on purpose. No backend is needed, as the functions are called directly.
 */
#include "connection/xray/base_xray_config.h"
#include "connection/xray/connection_settings.h"
#include "connection/catalog/server_entry.h"
#include "connection/catalog/server_location.h"
#include "connection/catalog/server_mapper.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(ServerEntry, BuiltInLocationReadsTemplateEndpoint)
{
    const ServerEntry entry = ServerEntry::fromJson(toServerMap(ServerLocation::germany));
    EXPECT_EQ(entry.id, 0);
    EXPECT_EQ(entry.name, "Germany");
    EXPECT_EQ(entry.code, "DE");
    EXPECT_EQ(entry.mode, "STANDARD");
    EXPECT_TRUE(entry.connectable);
    EXPECT_FALSE(entry.billable);
    EXPECT_EQ(entry.proxyAddress, baseProxyServerAddress());
    EXPECT_EQ(entry.proxyPort, 443);
    EXPECT_FALSE(entry.latencyKnown);

    // withLatency returns a changed copy and leaves entry as it was; the comparison at the end
    // relies on this.
    const ServerEntry measured = entry.withLatency(42);
    EXPECT_EQ(measured.latencyMs, 42);
    EXPECT_TRUE(measured.latencyKnown);
    EXPECT_EQ(measured.withLatency(std::nullopt).latencyMs, std::nullopt);
    // Undoing the two latency fields by hand must give back the original, which proves that
    // withLatency touched nothing else compared by the equality operator.
    ServerEntry back = measured;
    back.latencyMs.reset();
    back.latencyKnown = false;
    EXPECT_EQ(back, entry);
}

TEST(ServerEntry, LenientReading)
{
    const ServerEntry defaults = ServerEntry::fromJson(Json::object());
    EXPECT_EQ(defaults.name, "Unknown");
    EXPECT_EQ(defaults.flag, "🌍");
    EXPECT_EQ(defaults.code, "UN");
    EXPECT_EQ(defaults.mode, "STANDARD");
    EXPECT_EQ(defaults.proxyAddress, std::nullopt);

    const ServerEntry e = ServerEntry::fromJson(Json::parse(R"({
        "id": 123, "name": 5, "mode": " gaming ", "billable": "maybe", "connectable": "No",
        "quota_limit_exceeded": " YES ", "reliability_tags": [" a ", null, "", 7],
        "displayLabel": "camel is not read", "route_id": "r-1",
        "config": {"address": "  ", "port": "0", "outbounds": [
            {"tag": "proxy", "settings": {"vnext": []}},
            {"tag": "proxy", "settings": {"vnext": [{"address": " 192.0.2.4 ", "port": "8443"}]}}]}})"));
    EXPECT_EQ(e.id, 123);
    EXPECT_EQ(e.name, "5");
    EXPECT_EQ(e.mode, "GAMING");
    EXPECT_FALSE(e.billable);
    EXPECT_FALSE(e.connectable);
    EXPECT_TRUE(e.quotaLimitExceeded);
    // Tags are trimmed, null and empty ones are dropped, and the number 7 becomes text.
    EXPECT_EQ(e.reliabilityTags, (QStringList{"a", "7"}));
    EXPECT_EQ(e.displayLabel, "");
    EXPECT_EQ(e.routeId, "r-1");
    EXPECT_EQ(e.proxyAddress, "192.0.2.4");
    EXPECT_EQ(e.proxyPort, 8443);

    // An id must be a number as a whole: "12x" gives 0, not 12.
    EXPECT_EQ(ServerEntry::fromJson(Json{{"id", "12x"}, {"mode", ""}, {"connectable", "maybe"}}).id, 0);
    // Only a missing mode defaults to STANDARD; an empty one that is present stays empty.
    EXPECT_EQ(ServerEntry::fromJson(Json{{"mode", ""}}).mode, "");
    // An unreadable flag takes the default of its field: "maybe" is true for connectable but false
    // for billable above.
    EXPECT_TRUE(ServerEntry::fromJson(Json{{"connectable", "maybe"}}).connectable);
    // A route option map without an endpoint gives none.
    const ServerEntry route = ServerEntry::fromJson(Json{{"config", Json{{"address", ""}, {"port", 0}}}});
    EXPECT_EQ(route.proxyAddress, std::nullopt);
    EXPECT_EQ(route.proxyPort, std::nullopt);
}

TEST(ServerMapper, StableIdsAndCountryCodes)
{
    // These numbers are fixed, so a change to the hash that would alter existing ids fails here.
    EXPECT_EQ(stableServerId("route-1"), 192742376);
    EXPECT_EQ(stableServerId("DE:STANDARD:"), 16175685);
    EXPECT_GT(stableServerId(""), 0);

    // The two normalizers part on enum names. The server one drops the "xray_server_country_"
    // prefix and finds RU; the snapshot one keeps it and cuts the text to "XR". Unknown names also
    // shrink to two letters, so "Netherlands" gives NE, not NL.
    const struct {
        const char *in, *server, *snapshot;
    } cases[] = {
        {" deu ", "DE", "DE"},
        {"United_Kingdom", "GB", "GB"},
        {"великобритания", "GB", "GB"},
        {"xray_server_country_russia", "RU", "XR"},
        {"XRAY-SERVER-COUNTRY-GERMANY", "DE", "XR"},
        {"Netherlands", "NE", "NE"},
        {"nl", "NL", "NL"},
        {"12", "12", "12"},
        {"x", "X", "X"},
        {" _ ", "-", "-"},
        {"  ", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ServerMapper::normalizeCountryCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.server)) << c.in;
        EXPECT_EQ(SnapshotRouteMapper::normalizeCountryCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.snapshot))
            << c.in;
    }
    EXPECT_EQ(ServerMapper::flagForCode("NE"), "🌍");
    // A known code ignores the given name; an unknown one uses it trimmed, and a blank name leaves
    // the code itself.
    EXPECT_EQ(ServerMapper::englishNameForCode("GB", "x"), "United Kingdom");
    EXPECT_EQ(ServerMapper::englishNameForCode("NE", " Netherlands "), "Netherlands");
    EXPECT_EQ(ServerMapper::englishNameForCode("NE", " "), "NE");
}
