/*
 * Checks the tolerant readers that take text, booleans, numbers and lists out of a JSON object,
 * and the compact writer and parser next to them. The readers convert what they find and fall back
 * to the caller's default, while bad JSON gives an empty optional from parseJson.
 */
#include "core/json_readers.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(JsonReaders, LenientKeysAndBooleans)
{
    const Json object = Json::parse(R"({"display_label":"Berlin","routeId":"r1","a":"yes","b":"0","c":1,
        "d":"maybe","e":true,"n":"42","list":["x",3,null]})");
    EXPECT_EQ(readText(object, "display_label"), "Berlin");
    EXPECT_EQ(readText(object, "route_id"), "r1") << "camelCase spelling accepted";
    EXPECT_EQ(readText(object, "missing", "dflt"), "dflt");
    // Each default is the opposite of the expected result, so returning the default would fail;
    // only "maybe" is meant to end at its default.
    EXPECT_TRUE(readBool(object, "a", false));
    EXPECT_FALSE(readBool(object, "b", true));
    EXPECT_TRUE(readBool(object, "c", false));
    EXPECT_TRUE(readBool(object, "d", true)) << "unknown text falls back to the default";
    EXPECT_TRUE(readBool(object, "e", false));
    EXPECT_EQ(readInt(object, "n"), 42);
    // The number 3 becomes text and the null is dropped, so three elements give two.
    EXPECT_EQ(readTextList(object, "list"), (QStringList{"x", "3"}));
    EXPECT_EQ(camelCaseOf("last_connected_at"), "lastConnectedAt");
}

TEST(JsonReaders, OrderedCompactOutput)
{
    Json object = Json::object();
    object["enabled"] = true;
    object["mode"] = "bypassSelected";
    object["apps"] = Json::array({"firefox"});
    object["enabled"] = false; // assigning keeps the key's place
    EXPECT_EQ(compactJson(object), R"({"enabled":false,"mode":"bypassSelected","apps":["firefox"]})");
    EXPECT_FALSE(parseJson("{bad").has_value());
    EXPECT_EQ(compactJson(*parseJson(R"({"名":"值"})")), R"({"名":"值"})");
}
