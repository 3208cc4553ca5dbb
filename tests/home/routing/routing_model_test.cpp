/*
 * Checks how typed rules become a list, how exceptions and app choices are worded in four
 * languages, and how saved app ids are joined with the installed apps found. The tests pass
 * literal input to the model's functions and compare whole strings, so a changed blank, separator
 * or plural form fails here. Where a summary lists several items, the expected text is built by a
 * helper that isolates each one through the same isolated() function. Each test makes its own
 * input and needs no other to run first.
 */
#include "home/routing/routing_model.h"

#include "settings/app_localizations.h"
#include "settings/normalize_rule_list.h"
#include "settings/texts.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

namespace {
const AppLocalizations &en() { return lookupAppLocalizations(AppLanguage::en); }
const AppLocalizations &ru() { return lookupAppLocalizations(AppLanguage::ru); }
const AppLocalizations &zh() { return lookupAppLocalizations(AppLanguage::zh); }
const AppLocalizations &ar() { return lookupAppLocalizations(AppLanguage::ar); }

// Each item isolated, so that in an Arabic line a Latin name next to a count
// neither takes the count's place nor splits it from its word.
QString items(std::initializer_list<const char *> parts)
{
    // Each part is isolated before the join, so the separators stay outside the isolated parts. A
    // plain literal would not equal the summary even where it looks the same on screen.
    QStringList isolatedParts;
    for (const char *part : parts)
        isolatedParts << isolated(QString::fromUtf8(part));
    return isolatedParts.join(QStringLiteral(" · "));
}
} // namespace

TEST(RoutingModel, ParseRuleLinesSplitsTrimsAndKeepsTheFirstSpelling)
{
    // Commas, semicolons and line breaks separate; empty pieces vanish. The second row splits into
    // "a.com", " b.org", "", "  c.net" and "", which leaves three rules after trimming. A repeat
    // in another case is dropped, and the first spelling keeps its place.
    struct Case {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"a.com, b.org;;  c.net\n", {"a.com", "b.org", "c.net"}},
        {"Mail.Example.com,b.org;;\nMAIL.EXAMPLE.COM\n\n\n", {"Mail.Example.com", "b.org"}},
        // A blank is no separator.
        {"a.com b.org", {"a.com b.org"}},
        // No validation: anything typed stays.
        {" 2001:db8::/32 ;not a rule", {"2001:db8::/32", "not a rule"}},
        // A full case fold: the final sigma, the small and the capital one are one rule.
        {"οδός.gr\nΟΔΌΣ.GR\nοδόσ.gr", {"οδός.gr"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseRuleLines(QString::fromUtf8(c.text)), c.expected) << c.text;
        // The stored list dedupes the same way, so nothing the editor kept is dropped on save.
        EXPECT_EQ(normalizeRuleList(parseRuleLines(QString::fromUtf8(c.text))), c.expected) << c.text;
    }
}

TEST(RoutingModel, ExceptionsSummaryNamesThreeItemsAndCountsTheRest)
{
    EXPECT_EQ(exceptionsSummary({}, {}, {}, {}, en()), "Local services are protected");
    // The rest is counted in items, not in rules. Two services, two regions, one item for the
    // three domains and one for the IP rule make six; three are named, so +3 remains.
    EXPECT_EQ(exceptionsSummary({"telegram", "banking"}, {"ru", "cn"}, {"a.com", "b.com", "c.com"}, {"1.2.3.4"}, en()),
              "Direct: " + items({"Telegram", "Banks", "RU"}) + " +3");
    // Domains and IP rules appear as one count each, never by name. With three items or fewer
    // there is no "+" part.
    EXPECT_EQ(exceptionsSummary({}, {}, {"a.com", "b.com"}, {"1.2.3.4"}, en()),
              "Direct: " + items({"2 domains", "1 IP rules"}));
    // An id the model does not know, here "mystery", is shown as it is.
    EXPECT_EQ(exceptionsSummary({"yandex", "mystery"}, {}, {}, {}, ru()), "Напрямую: " + items({"Яндекс", "mystery"}));
    EXPECT_EQ(exceptionsSummary({"yandex"}, {}, {}, {}, zh()), "直连：" + items({"Yandex"}));
    EXPECT_EQ(exceptionsSummary({"telegram"}, {"ru"}, {"a.com", "b.com"}, {}, ar()),
              "مباشر: " + items({"Telegram", "RU", "2 نطاقان"}));
}

// The counts of domains and IP rules in the form their number takes (an empty
// list is left out); English keeps the one wording for every number.
TEST(RoutingModel, ExceptionsSummaryCountsInEachLanguagesForms)
{
    // Each row is a flat list that fills the arrays in turn: for each language the domains first,
    // then the IP rules. The numbers are picked where forms change: in Russian 21 takes the form
    // of 1 but 11 that of 5, and in Arabic the domains change their word at 2, 3, 11 and 100.
    const struct {
        int count;
        const char *en[2], *ru[2], *zh[2], *ar[2];
    } cases[] = {
        {1, "1 domains", "1 IP rules", "1 домен", "1 IP-правило", "1 个域名", "1 条 IP 规则", "1 نطاق", "1 قاعدة IP"},
        {2, "2 domains", "2 IP rules", "2 домена", "2 IP-правила", "2 个域名", "2 条 IP 规则", "2 نطاقان",
         "2 قاعدتا IP"},
        {3, "3 domains", "3 IP rules", "3 домена", "3 IP-правила", "3 个域名", "3 条 IP 规则", "3 نطاقات",
         "3 قواعد IP"},
        {5, "5 domains", "5 IP rules", "5 доменов", "5 IP-правил", "5 个域名", "5 条 IP 规则", "5 نطاقات",
         "5 قواعد IP"},
        {11, "11 domains", "11 IP rules", "11 доменов", "11 IP-правил", "11 个域名", "11 条 IP 规则", "11 نطاقًا",
         "11 قاعدة IP"},
        {21, "21 domains", "21 IP rules", "21 домен", "21 IP-правило", "21 个域名", "21 条 IP 规则", "21 نطاقًا",
         "21 قاعدة IP"},
        {100, "100 domains", "100 IP rules", "100 доменов", "100 IP-правил", "100 个域名", "100 条 IP 规则", "100 نطاق",
         "100 قاعدة IP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        QStringList domains, ipRules;
        // Makes exactly count different entries, so the size of the list is the number shown. The
        // index stays below 100 and thus fits an octet of the address.
        for (int i = 0; i < c.count; ++i) {
            domains << QStringLiteral("d%1.example").arg(i);
            ipRules << QStringLiteral("10.0.%1.0/24").arg(i);
        }
        EXPECT_EQ(exceptionsSummary({}, {}, domains, ipRules, en()), "Direct: " + items({c.en[0], c.en[1]}));
        EXPECT_EQ(exceptionsSummary({}, {}, domains, ipRules, ru()), "Напрямую: " + items({c.ru[0], c.ru[1]}));
        EXPECT_EQ(exceptionsSummary({}, {}, domains, ipRules, zh()), "直连：" + items({c.zh[0], c.zh[1]}));
        EXPECT_EQ(exceptionsSummary({}, {}, domains, ipRules, ar()), "مباشر: " + items({c.ar[0], c.ar[1]}));
    }
}

TEST(RoutingModel, RegionLabelsAndTheDirectLine)
{
    // Three shapes: a full name for "ru", the word Region with the code for "ir" and "cn", and the
    // bare upper-cased code for "kz".
    EXPECT_EQ(regionLabel("ru", en()), "Russia");
    EXPECT_EQ(regionLabel("ir", en()), "Region IR");
    EXPECT_EQ(regionLabel("cn", en()), "Region CN");
    EXPECT_EQ(regionLabel("kz", en()), "KZ");
    // No region gives an invitation, not a "Direct:" with nothing after it. With regions the line
    // shows the codes, so RU and not Russia.
    EXPECT_EQ(directRegionLine({}, en()), "Choose a region so local services open faster.");
    EXPECT_EQ(directRegionLine({"ru", "cn"}, en()), "Direct: " + items({"RU", "CN"}));
    EXPECT_EQ(directRegionLine({"ru", "cn"}, ar()), "مباشر: " + items({"RU", "CN"}));
}

TEST(RoutingModel, QuickServiceNamesAreFixedWhereTheyMustBe)
{
    // These two names are the same in every language, whereas "yandex" below is written in
    // Cyrillic for Russian and in Latin letters for Arabic.
    for (const AppLocalizations *l : {&en(), &ru(), &zh(), &ar()}) {
        EXPECT_EQ(quickServiceName("telegram", *l), "Telegram");
        EXPECT_EQ(quickServiceName("instagram", *l), "Instagram");
    }
    EXPECT_EQ(quickServiceName("yandex", ru()), "Яндекс");
    EXPECT_EQ(quickServiceName("yandex", ar()), "Yandex");
    EXPECT_EQ(quickServiceDescription("ai", ru()), "ChatGPT, Claude, Gemini");
    // Exact comparison: a capital makes an unknown id.
    EXPECT_EQ(quickServiceName("Telegram", en()), "Telegram");
    // The name alone cannot show that the id is unknown, because the id returned unchanged happens
    // to equal the service's real name. The empty description and the different colour do show it.
    EXPECT_EQ(quickServiceDescription("Telegram", en()), "");
    EXPECT_EQ(quickServiceColor("Telegram"), QColor::fromRgba(0xFFDC2626));
    EXPECT_EQ(quickServiceColor("telegram"), QColor::fromRgba(0xFF229ED9));
}

TEST(RoutingModel, CategoryStyleReadsTheLowerCasedNameAndDetail)
{
    // In the last row the name matches nothing, but the detail holds two keywords. The result is
    // 0xFF64748B and not the 0xFF16A34A of the first row, so the order of the model's categories
    // matters: moving one can recolour apps that match several.
    struct Case {
        const char *name;
        std::optional<QString> detail;
        QRgb color;
    } cases[] = {
        {"Банк Онлайн", std::nullopt, 0xFF16A34A},
        {"Смотрим ТВ", std::nullopt, 0xFFE11D48},
        {"Calculator", QStringLiteral("gnome-calculator"), 0xFFDC2626},
        // The detail counts too, and the first row wins.
        {"Tool", QStringLiteral("системное банк"), 0xFF64748B},
    };
    for (const Case &c : cases)
        EXPECT_EQ(categoryStyleFor(QString::fromUtf8(c.name), c.detail).color, QColor::fromRgba(c.color)) << c.name;
    EXPECT_EQ(categoryStyleFor("Calculator", std::nullopt).glyph, perAppGlyph());
}

TEST(RoutingModel, PerAppSummariesAndHintsFollowTheMode)
{
    // The mode and the count together choose the text. A count of 0 names the mode instead of
    // saying "0 apps", and in the disabled mode the 4 saved apps are not counted at all.
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, 3, en()), "3 apps through VPN");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::bypassSelected, 2, en()), "2 apps outside VPN");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, 0, en()), "Mode: only selected");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::bypassSelected, 0, en()), "Mode: everything except selected");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::disabled, 4, en()), "Off. Saved app list is kept.");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, 3, ru()), "3 прилож. через VPN");
    EXPECT_EQ(perAppRoutingSummary(AppBypassMode::bypassSelected, 3, ru()), "3 прилож. вне VPN");
    EXPECT_EQ(perAppRoutingHint(AppBypassMode::vpnOnlySelected, en()), "Add apps that should work through VPN.");
    EXPECT_EQ(perAppRoutingHint(AppBypassMode::bypassSelected, en()),
              "Add apps that should use the regular connection.");
    EXPECT_EQ(perAppRoutingHint(AppBypassMode::disabled, en()),
              "Off. Selected apps stay saved and can be enabled later.");
}

// The application counts in Arabic's forms; English, Russian (the design's
// shortened word) and Chinese read the same at every number.
TEST(RoutingModel, PerAppSummaryCountsInEachLanguagesForms)
{
    // Only Arabic needs a table; each row gives the number, the text for apps through the VPN and
    // the text for apps outside it.
    const struct {
        int count;
        const char *through, *outside;
    } arabic[] = {
        {1, "1 تطبيق عبر VPN", "1 تطبيق خارج VPN"},       {2, "2 تطبيقان عبر VPN", "2 تطبيقان خارج VPN"},
        {3, "3 تطبيقات عبر VPN", "3 تطبيقات خارج VPN"},   {5, "5 تطبيقات عبر VPN", "5 تطبيقات خارج VPN"},
        {11, "11 تطبيقًا عبر VPN", "11 تطبيقًا خارج VPN"},  {21, "21 تطبيقًا عبر VPN", "21 تطبيقًا خارج VPN"},
        {100, "100 تطبيق عبر VPN", "100 تطبيق خارج VPN"},
    };
    for (const auto &c : arabic) {
        SCOPED_TRACE(c.count);
        const QString n = QString::number(c.count);
        EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, c.count, ar()), QString::fromUtf8(c.through));
        EXPECT_EQ(perAppRoutingSummary(AppBypassMode::bypassSelected, c.count, ar()), QString::fromUtf8(c.outside));
        // In these languages the words stay the same, so the expected text is the digits followed
        // by a fixed ending.
        EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, c.count, en()), n + " apps through VPN");
        EXPECT_EQ(perAppRoutingSummary(AppBypassMode::bypassSelected, c.count, ru()), n + " прилож. вне VPN");
        EXPECT_EQ(perAppRoutingSummary(AppBypassMode::vpnOnlySelected, c.count, zh()), n + " 个应用走 VPN");
    }
}

TEST(RoutingModel, CounterPutsTheNumberWhereTheLanguageWantsIt)
{
    // The fraction appears only while the second number is below the third: 100 of 250 and 1 of 2
    // show it, 102 of 100 does not. The loaded list can outgrow the total because saved ids that
    // no installed app provides are appended to it.
    EXPECT_EQ(selectionCounter(3, 100, 250, en()), "3 selected - 100/250");
    EXPECT_EQ(selectionCounter(2, 102, 100, en()), "2 selected");
    EXPECT_EQ(selectionCounter(3, 1, 2, zh()), "已选 3 个 - 1/2");
    EXPECT_EQ(selectionCounter(2, 100, 250, ar()), QString::fromUtf8("2 تطبيقان محددان - 100/250"));
    // In the form the number takes, the number always in digits.
    const struct {
        // Zero is covered here as well: Russian gives it the form of 5, Arabic the form of 1.
        int count;
        const char *en, *ru, *zh, *ar;
    } cases[] = {
        {0, "0 selected", "Выбрано 0 приложений", "已选 0 个", "0 تطبيق محدد"},
        {1, "1 selected", "Выбрано 1 приложение", "已选 1 个", "1 تطبيق محدد"},
        {2, "2 selected", "Выбрано 2 приложения", "已选 2 个", "2 تطبيقان محددان"},
        {3, "3 selected", "Выбрано 3 приложения", "已选 3 个", "3 تطبيقات محددة"},
        {5, "5 selected", "Выбрано 5 приложений", "已选 5 个", "5 تطبيقات محددة"},
        {11, "11 selected", "Выбрано 11 приложений", "已选 11 个", "11 تطبيقًا محددًا"},
        {21, "21 selected", "Выбрано 21 приложение", "已选 21 个", "21 تطبيقًا محددًا"},
        {100, "100 selected", "Выбрано 100 приложений", "已选 100 个", "100 تطبيق محدد"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // 1 of 1 is complete, so the fraction is left out and the text holds only the counted
        // words.
        EXPECT_EQ(selectionCounter(c.count, 1, 1, en()), QString::fromUtf8(c.en));
        EXPECT_EQ(selectionCounter(c.count, 1, 1, ru()), QString::fromUtf8(c.ru));
        EXPECT_EQ(selectionCounter(c.count, 1, 1, zh()), QString::fromUtf8(c.zh));
        EXPECT_EQ(selectionCounter(c.count, 1, 1, ar()), QString::fromUtf8(c.ar));
    }
}

TEST(RoutingModel, PlaceholdersFollowThePageForSavedIdsItLacks)
{
    InstalledApp firefox{"firefox", "Firefox", QStringLiteral("firefox"), {}, {}, QByteArray("png"), true};
    InstalledApp gimp{"gimp", "GIMP", QStringLiteral("gimp"), {}, {}, {}, true};
    // The arguments are the page, the saved ids and the records already known. "FireFox" matches
    // the page's entry in spite of its case and adds nothing, "gimp" takes its name from the known
    // records, and the two spellings of "ghost-app" make one entry: 1 + 2 = 3. In this test the
    // local list hides the helper items().
    const QList<InstalledApp> items =
        withSavedAppPlaceholders({firefox}, {"FireFox", "gimp", "ghost-app", "GHOST-APP"}, {firefox, gimp});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], firefox);
    EXPECT_EQ(items[1].id, "gimp");
    EXPECT_EQ(items[1].name, "GIMP");
    EXPECT_EQ(items[1].icon, std::nullopt);
    // The known GIMP record has this flag set, so a placeholder is not a plain copy of it: the
    // name is taken over, the flag is not.
    EXPECT_FALSE(items[1].systemApp);
    EXPECT_EQ(items[2].id, "ghost-app");
    // With no record to draw on, the id serves as both name and detail.
    EXPECT_EQ(items[2].name, "ghost-app");
    EXPECT_EQ(items[2].detail, "ghost-app");

    // Known records keep their place and win; new ones are appended.
    InstalledApp newer = firefox;
    // Same id, other name: the merge must treat it as the app it already has. Of the three records
    // passed in two remain, and the older name stays.
    newer.name = "Firefox Nightly";
    const QList<InstalledApp> merged = mergeInstalledApps({firefox}, {gimp, newer});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].name, "Firefox");
    EXPECT_EQ(merged[1].id, "gimp");
}
