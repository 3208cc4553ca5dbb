/*
 * Checks the names, badges and default pick worked out from a ServerEntry, as plain value
 * computations without a window or a backend. located() builds an entry from UTF-8 literals, a
 * test then sets the flags it depends on, and tables of cases pass through the functions under
 * test with localizations looked up by language code. The expected texts and colours are spelled
 * out, so a changed translation or colour has to be changed here too.
 */
#include "home/location_labels.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {

ServerEntry located(const char *code, const char *name = "", const char *mode = "")
{
    ServerEntry e;
    e.id = 1;
    e.code = QString::fromUtf8(code);
    e.name = QString::fromUtf8(name);
    e.mode = QString::fromUtf8(mode);
    return e;
}

TEST(LocationLabels, CountryNamesByTrimmedUpperCaseCode)
{
    struct Case {
        const char *code;
        const char *name;
        const char *language;
        const char *shown;
    };
    // "DE" shows that a known country name wins over the server's own name. "uk" and "gb" both
    // name the United Kingdom. NL gets no country name: the trimmed server name is used, and
    // without one the code comes back exactly as stored, space included.
    const Case cases[] = {
        {"DE", "Frankfurt", "en", "Germany"},
        {" gb ", "", "en", "United Kingdom"},
        {"uk", "", "ru", "Великобритания"},
        {"FR", "", "zh", "法国"},
        {"ru", "", "ar", "روسيا"},
        {"NL", "  Amsterdam ", "en", "Amsterdam"},
        {" nl", "", "en", " nl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(serverDisplayName(located(c.code, c.name), lookupAppLocalizations(c.language)),
                  QString::fromUtf8(c.shown));
    }
}

TEST(LocationLabels, ModeLabelsAndChips)
{
    struct Case {
        const char *mode;
        bool connectable;
        bool overQuota;
        const char *label;
        QStringList chips;
    };
    // An unknown mode such as STREAMING falls back to the standard label, which has no chip of its
    // own. Failing either flag adds the unavailable chip last, so an empty mode over its quota
    // shows that chip alone.
    const std::vector<Case> cases = {
        {" tavin_5g ", true, false, "Tavin 5G", {"Tavin 5G"}},
        {"Gaming", false, false, "Игровой", {"Игровой", "Недоступно"}},
        {"", true, true, "Стандартный", {"Недоступно"}},
        {"STREAMING", true, false, "Стандартный", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ServerEntry e = located("DE", "", c.mode);
        e.connectable = c.connectable;
        e.quotaLimitExceeded = c.overQuota;
        EXPECT_EQ(routeModeLabel(e, lookupAppLocalizations("ru")), QString::fromUtf8(c.label));
        QStringList chips;
        for (const BadgeLook &chip : locationModeChips(e, lookupAppLocalizations("ru")))
            chips << chip.text;
        EXPECT_EQ(chips, c.chips);
    }
    const ServerEntry fiveG = located("DE", "", "TAVIN_5G");
    EXPECT_EQ(locationModeChips(fiveG, lookupAppLocalizations("en")).value(0).color, QColor(0xFF2563EB));
    ServerEntry blocked = located("DE", "", "gaming");
    blocked.connectable = false;
    const auto chips = locationModeChips(blocked, lookupAppLocalizations("en"));
    // Fatal, because the lines below index both chips.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].color, QColor(0xFF7C3AED));
    EXPECT_EQ(chips[1].color, QColor(0xFFEF4444));
}

TEST(LocationLabels, PingBadgeBands)
{
    struct Case {
        std::optional<int> ms;
        const char *text;
        QRgb color;
    };
    // Both sides of each limit are listed: 49 and 50, 99 and 100, 149 and 150. Zero is a real
    // measurement in the fastest band, while nullopt is a ping not known.
    const Case cases[] = {
        {std::nullopt, "...", 0xFF71717A}, {0, "0 ms", 0xFF16A34A},     {49, "49 ms", 0xFF16A34A},
        {50, "50 ms", 0xFFCA8A04},         {99, "99 ms", 0xFFCA8A04},   {100, "100 ms", 0xFFEA580C},
        {149, "149 ms", 0xFFEA580C},       {150, "150 ms", 0xFFDC2626},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(locationPingBadge(c.ms), (BadgeLook{QString::fromLatin1(c.text), QColor(c.color)}));
    }
}

TEST(LocationLabels, DefaultChoice)
{
    auto withFlags = [](qint64 id, bool connectable, bool overQuota) {
        ServerEntry e = located("DE");
        e.id = id;
        e.connectable = connectable;
        e.quotaLimitExceeded = overQuota;
        return e;
    };
    EXPECT_EQ(chooseDefaultServer({}), std::nullopt);
    // Server 3 wins from last place because it alone is connectable and within its quota. When no
    // entry meets both conditions the answer is still a server, here 4, and not nullopt.
    EXPECT_EQ(
        chooseDefaultServer({withFlags(1, false, false), withFlags(2, true, true), withFlags(3, true, false)})->id, 3);
    EXPECT_EQ(chooseDefaultServer({withFlags(4, true, true), withFlags(5, false, false)})->id, 4);
}

} // namespace
