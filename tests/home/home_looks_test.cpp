/*
 * Checks the functions that turn the home's state into texts and colours, without a window or a
 * running service. Most tests walk a table of cases and name the case in a trace, so a failure
 * tells which row broke. The rows sit on the borders where an answer changes, such as exactly one
 * GiB and one byte more, and texts are read from the localization given to the call, not from the
 * app's current language.
 */
#include "home/home_painted_items.h"
#include "home/home_screen_labels.h"
#include "home/home_texts.h"
#include "ui/hero_background.h"

#include "common/qt_printers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavin;

namespace {

struct Flags {
    bool connected, connecting, disconnecting;
};

// Several flags can be set at once, and then disconnecting goes before connecting, and connecting
// before connected. The first row sets all three and must look like a plain disconnect.
TEST(HomeLooks, StatusLabelAndHeroFollowTheFirstMatchingFlag)
{
    struct Case {
        const char *name;
        Flags flags;
        // Whether a location is chosen shows only in the idle label: "Tap to connect" with one,
        // "Choose location" without.
        bool selection;
        const char *label;
        const char *lineText;
        QRgb heroFirst;
    };
    const Case cases[] = {
        {"disconnecting while busy and connected",
         {true, true, true},
         true,
         "Disconnecting...",
         "Disconnecting...",
         0xFFEA580C},
        {"connecting", {false, true, false}, true, "Connecting...", "Connecting...", 0xFFD97706},
        {"connected", {true, false, false}, false, "Connected", "Protected", 0xFF059669},
        {"idle with a location", {false, false, false}, true, "Tap to connect", "Not connected", 0xFFDC2626},
        {"idle without one", {false, false, false}, false, "Choose location", "Not connected", 0xFFDC2626},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HomeLook look = homeLookOf(c.flags.connected, c.flags.connecting, c.flags.disconnecting);
        EXPECT_EQ(homeStatusLabel(look, c.selection, lookupAppLocalizations("en")), QString::fromLatin1(c.label));
        EXPECT_EQ(statusLineLook(look, lookupAppLocalizations("en")).text, QString::fromLatin1(c.lineText));
        // The hero takes the raw flags and not the look worked out above, so it applies the order
        // of flags by itself and is checked on its own.
        const ConnectionLookFlags flags{c.flags.connected, c.flags.connecting, c.flags.disconnecting};
        // QColor built from a QRgb ignores the alpha byte and is opaque, so 0xFFEA580C and
        // 0xEA580C would give the same colour.
        EXPECT_EQ(HeroBackgroundPainter::colors(flags)[0], QColor(c.heroFirst));
    }
    // Russian: the status label differs from the panel title.
    EXPECT_EQ(homeStatusLabel(HomeLook::idle, false, lookupAppLocalizations("ru")), QStringLiteral("Выберите локацию"));
    const StatusLineLook protectedLine = statusLineLook(HomeLook::connected, lookupAppLocalizations("en"));
    EXPECT_EQ(protectedLine.foreground, QColor(0xBBF7D0));
    // The fill is the translucent part of the look, so its alpha is compared with room for
    // rounding in QColor's integer storage.
    EXPECT_NEAR(protectedLine.fill.alphaF(), 0.2, 0.01);
}

// The reconnect countdown in the form its number of seconds takes.
TEST(HomeLooks, TheReconnectCountdownCountsItsSeconds)
{
    // The numbers pick out plural forms. In Russian 1 and 21 share one form, 2 and 3 another, and
    // 0, 5, 11 and 100 a third, so 11 doesn't follow its last digit. Arabic writes 1 and 2 as
    // words without a digit, has one form for 3 and 5, and another for 0, 11, 21 and 100.
    const struct {
        int seconds;
        const char *ru, *ar;
    } cases[] = {
        {0, "Восстановление VPN через 0 секунд.", "استعادة VPN خلال 0 ثانية."},
        {1, "Восстановление VPN через 1 секунду.", "استعادة VPN خلال ثانية واحدة."},
        {2, "Восстановление VPN через 2 секунды.", "استعادة VPN خلال ثانيتين."},
        {3, "Восстановление VPN через 3 секунды.", "استعادة VPN خلال 3 ثوانٍ."},
        {5, "Восстановление VPN через 5 секунд.", "استعادة VPN خلال 5 ثوانٍ."},
        {11, "Восстановление VPN через 11 секунд.", "استعادة VPN خلال 11 ثانية."},
        {21, "Восстановление VPN через 21 секунду.", "استعادة VPN خلال 21 ثانية."},
        {100, "Восстановление VPN через 100 секунд.", "استعادة VPN خلال 100 ثانية."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(home_texts::restoringIn.in(lookupAppLocalizations(AppLanguage::ru), c.seconds),
                  QString::fromUtf8(c.ru));
        EXPECT_EQ(home_texts::restoringIn.in(lookupAppLocalizations(AppLanguage::ar), c.seconds),
                  QString::fromUtf8(c.ar));
        // English has one text for all the numbers, so 1 gives "Restoring VPN in 1 sec."
        EXPECT_EQ(home_texts::restoringIn.in(lookupAppLocalizations(AppLanguage::en), c.seconds),
                  QStringLiteral("Restoring VPN in %1 sec.").arg(c.seconds));
    }
}

TEST(HomeLooks, TrafficBadgeLimits)
{
    // The balance is in bytes and the badge counts in units of 2^30, though its text says GB.
    constexpr qint64 gib = 1073741824;
    struct Case {
        const char *name;
        bool hasData;
        qint64 balance;
        // Either flag alone ends the traffic, even with 50 GiB left in the balance.
        bool summaryExceeded, locationExceeded;
        bool shown;
        const char *text;
        QRgb accent;
    };
    // Exactly one GiB still counts as low; one byte more turns the badge green and reads "1.0 GB",
    // while ten full GiB read "10 GB" without a decimal. For 15.5 the multiplication has to come
    // first, since 31 / 2 in integers would be 15.
    const Case cases[] = {
        {"no data", false, 0, false, false, false, "", 0},
        {"zero", true, 0, false, false, true, "Traffic ended", 0xFFEF4444},
        {"summary over quota", true, 50 * gib, true, false, true, "Traffic ended", 0xFFEF4444},
        {"location over quota", true, 50 * gib, false, true, true, "Traffic ended", 0xFFEF4444},
        {"exactly one GiB", true, gib, false, false, true, "Low GB", 0xFFF59E0B},
        {"one byte more", true, gib + 1, false, false, true, "1.0 GB", 0xFF22C55E},
        {"fifteen and a half", true, gib * 31 / 2, false, false, true, "15.5 GB", 0xFF22C55E},
        {"ten", true, 10 * gib, false, false, true, "10 GB", 0xFF22C55E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TrafficBadgeLook look =
            trafficBadgeLook(c.hasData, c.balance, c.summaryExceeded, c.locationExceeded, lookupAppLocalizations("en"));
        EXPECT_EQ(look.shown, c.shown);
        // A hidden badge has no text or colour to compare; those columns only fill the row.
        if (!c.shown)
            continue;
        EXPECT_EQ(look.text, QString::fromLatin1(c.text));
        EXPECT_EQ(look.accent, QColor(c.accent));
    }
}

TEST(HomeLooks, NumberFormats)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> rate;
        const char *language;
        const char *text;
    };
    // Rates are in Mbps, and those below 1 are shown in Kbps: 0.25 becomes 250. Less than 1 Kbps,
    // as with 0.0009, and negative rates read as 0, and a rate that is missing or not finite as
    // dots. The decimal is dropped by the rate before rounding, so 9.96 gives "10.0" but 10.4
    // gives "10".
    const Case cases[] = {
        {std::nullopt, "en", "..."}, {nan, "en", "..."},         {inf, "en", "..."},       {-3, "en", "0 Kbps"},
        {0.0009, "en", "0 Kbps"},    {0.0015, "en", "1.5 Kbps"}, {0.25, "en", "250 Kbps"}, {2.5, "en", "2.5 Mbps"},
        {9.96, "en", "10.0 Mbps"},   {10.4, "en", "10 Mbps"},    {10.5, "en", "11 Mbps"},  {2.5, "ru", "2.5 Мбит/с"},
        {0.25, "ru", "250 Кбит/с"},  {0, "ru", "0 Кбит/с"},      {0.25, "ar", "250 Kbps"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatMbps(c.rate, lookupAppLocalizations(c.language)), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(sessionTimeText(5), QStringLiteral("00:00:05"));
    // 3723 is 1 * 3600 + 2 * 60 + 3.
    EXPECT_EQ(sessionTimeText(3723), QStringLiteral("01:02:03"));
    // Hours don't roll over into days: 360000 / 3600 is 100, and the field grows to three digits.
    EXPECT_EQ(sessionTimeText(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(speedMeterPingColor(std::nullopt), QColor(0x71717A));
    // The border lies at 50: 49 is still green and 50 already yellow, while a missing ping is
    // grey.
    EXPECT_EQ(speedMeterPingColor(49), QColor(0x22C55E));
    EXPECT_EQ(speedMeterPingColor(50), QColor(0xEAB308));
}

} // namespace
