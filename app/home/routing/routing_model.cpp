/*
 * Turns routing settings and application lists into what the screens show, and editor text into
 * rule lists. The functions keep no state between calls beyond constant tables, and take the
 * language as a parameter, so a caller has to ask again after a language change. Service labels,
 * colours and glyphs are separate lookups over the same ids, each with its own answer for an
 * unknown id. A new service therefore needs an entry in each of them and in routingGlyphs(). The
 * application lists are matched by lower-case id but keep the spelling they came with.
 */
#include "home/routing/routing_model.h"

#include "home/routing/routing_texts.h"

#include "connection/split_tunnel/bypass_prefixes.h"
#include "settings/normalize_rule_list.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace tavin {

using namespace routing_texts;

QStringList parseRuleLines(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\n,;]+"));
    QStringList kept;
    QSet<QString> seen;
    for (const QString &piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (trimmed.isEmpty())
            continue;
        // The folded key serves only the comparison; the trimmed text is what is kept. "a.com,
        // b.com;;a.com" splits into "a.com", " b.com" and "a.com", and gives a.com and b.com.
        const QString key = ruleFoldKey(trimmed);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << trimmed;
    }
    return kept;
}

QString firstTooWideIpRule(const QStringList &rules)
{
    for (const QString &rule : rules) {
        // The normalised form always ends in "/" and the decimal length.
        const std::optional<QString> cidr = normalizeBypassCidr(rule);
        // A rule that cannot be normalised has no length to judge and is passed over, so an empty
        // answer does not mean that the rules are valid.
        if (!cidr)
            continue;
        // The whole text after the last slash is compared, so "/10" is not mistaken for "/1". The
        // caller gets the rule as it was typed, not the normalised form, and can show it in a
        // message.
        const QStringView length = QStringView(*cidr).mid(cidr->lastIndexOf(u'/') + 1);
        if (length == u"0" || length == u"1")
            return rule;
    }
    return {};
}

const QStringList &offeredRegions()
{
    static const QStringList regions{QStringLiteral("ru"), QStringLiteral("ir"), QStringLiteral("cn")};
    return regions;
}

QString regionLabel(const QString &code, const AppLocalizations &l)
{
    if (code == QLatin1String("ru"))
        return regionRussia.in(l);
    if (code == QLatin1String("ir"))
        return regionIr.in(l);
    if (code == QLatin1String("cn"))
        return regionCn.in(l);
    // Countries in the settings may lie outside the offered three; such a code still gets a
    // readable label.
    return code.toUpper();
}

QString quickServiceName(const QString &id, const AppLocalizations &l)
{
    if (id == QLatin1String("telegram"))
        return QStringLiteral("Telegram");
    if (id == QLatin1String("instagram"))
        return QStringLiteral("Instagram");
    if (id == QLatin1String("ai"))
        return aiTools.in(l);
    if (id == QLatin1String("banking"))
        return banks.in(l);
    if (id == QLatin1String("yandex"))
        return yandex.in(l);
    return id;
}

QString quickServiceDescription(const QString &id, const AppLocalizations &l)
{
    if (id == QLatin1String("telegram"))
        return telegramDescription.in(l);
    if (id == QLatin1String("instagram"))
        return instagramDescription.in(l);
    if (id == QLatin1String("ai"))
        return aiDescription.in(l);
    if (id == QLatin1String("banking"))
        return banksDescription.in(l);
    if (id == QLatin1String("yandex"))
        return yandexDescription.in(l);
    return {};
}

QColor quickServiceColor(const QString &id)
{
    static const QHash<QString, QRgb> colors{{QStringLiteral("telegram"), 0xFF229ED9},
                                             {QStringLiteral("instagram"), 0xFFE1306C},
                                             {QStringLiteral("ai"), 0xFF10A37F},
                                             {QStringLiteral("banking"), 0xFF16A34A},
                                             {QStringLiteral("yandex"), 0xFFFFCC00}};
    // The table's values carry their alpha in the top byte, which fromRgba() keeps. An unknown id
    // gets the same red as the "other" category.
    return QColor::fromRgba(colors.value(id, 0xFFDC2626));
}

namespace {

// Category glyphs (DejaVu Sans covers them all).
const QString searchGlyph = QStringLiteral("⌕");
const QString aiGlyph = QStringLiteral("✦");
const QString cityGlyph = QStringLiteral("⌂");
const QString systemGlyph = QStringLiteral("⚙");

// One category with the words that select it. The keywords must be lower case because
// categoryStyleFor() lowers the text before searching, and the category must stay Latin-1 because
// it is read with fromLatin1().
struct CategoryRow {
    QStringList keywords;
    const char *category;
    QString glyph;
    QRgb color;
};

const QList<CategoryRow> &categoryRows()
{
    // Order matters: the first row with a hit wins. "Доставка продуктов" contains both "продукт"
    // and "доставка" and becomes groceries, as that row stands before delivery. Several keywords
    // are word stems, so that inflected forms match too; moving a row or shortening a stem can
    // change the category of other applications.
    static const QList<CategoryRow> rows{
        {{QStringLiteral("системное")}, "system", systemGlyph, 0xFF64748B},
        {{QStringLiteral("игра")}, "games", QStringLiteral("♞"), 0xFF8B5CF6},
        {{QStringLiteral("банк"), QStringLiteral("платеж"), QStringLiteral("кошелек")},
         "finance",
         QStringLiteral("₽"),
         0xFF16A34A},
        {{QStringLiteral("гос"), QStringLiteral("налог"), QStringLiteral("жкх"), QStringLiteral("город")},
         "government",
         cityGlyph,
         0xFF2563EB},
        {{QStringLiteral("маркет"), QStringLiteral("покуп"), QStringLiteral("косметик")},
         "shopping",
         QStringLiteral("❖"),
         0xFFF97316},
        {{QStringLiteral("продукт")}, "groceries", QStringLiteral("❦"), 0xFF22C55E},
        {{QStringLiteral("доставка")}, "delivery", QStringLiteral("➤"), 0xFFEF4444},
        {{QStringLiteral("карты"), QStringLiteral("такси")}, "maps", QStringLiteral("⚑"), 0xFF0EA5E9},
        {{QStringLiteral("билет"), QStringLiteral("авиа"), QStringLiteral("жд"), QStringLiteral("отели")},
         "travel",
         QStringLiteral("✈"),
         0xFF06B6D4},
        {{QStringLiteral("видео"), QStringLiteral("кино"), QStringLiteral("сериалы"), QStringLiteral("тв")},
         "video",
         QStringLiteral("▶"),
         0xFFE11D48},
        {{QStringLiteral("музык")}, "music", QStringLiteral("♫"), 0xFFEC4899},
        {{QStringLiteral("почта")}, "mail", QStringLiteral("✉"), 0xFF3B82F6},
        {{QStringLiteral("файлы")}, "files", QStringLiteral("❐"), 0xFF0284C7},
        {{QStringLiteral("браузер")}, "browser", QStringLiteral("◎"), 0xFFF59E0B},
        {{QStringLiteral("нейросеть")}, "ai", aiGlyph, 0xFF10B981},
        {{QStringLiteral("соцсеть")}, "social", QStringLiteral("☺"), 0xFF6366F1},
        {{QStringLiteral("недвижимость")}, "realEstate", QStringLiteral("⌂"), 0xFF14B8A6},
        {{QStringLiteral("работа")}, "jobs", QStringLiteral("☖"), 0xFF64748B},
        {{QStringLiteral("связь")}, "telecom", systemGlyph, 0xFF7C3AED},
        {{QStringLiteral("мессенджер")}, "messengers", QStringLiteral("✆"), 0xFF229ED9},
    };
    return rows;
}

} // namespace

QString perAppGlyph() { return QStringLiteral("▦"); }

QString quickServiceGlyph(const QString &id)
{
    if (id == QLatin1String("telegram"))
        return QStringLiteral("✈");
    if (id == QLatin1String("instagram"))
        return QStringLiteral("◉");
    if (id == QLatin1String("ai"))
        return aiGlyph;
    if (id == QLatin1String("banking"))
        return cityGlyph;
    if (id == QLatin1String("yandex"))
        return searchGlyph;
    return QStringLiteral("✱");
}

// The tables are walked, but the symbols of the panel and the QML are listed by hand, so a symbol
// added there must be added here as well. "unknown" is no service: it brings in the fallback
// glyph.
QStringList routingGlyphs()
{
    QStringList glyphs;
    for (const CategoryRow &row : categoryRows())
        glyphs << row.glyph;
    for (const char *id : {"telegram", "instagram", "ai", "banking", "yandex", "unknown"})
        glyphs << quickServiceGlyph(QString::fromLatin1(id));
    glyphs << perAppGlyph() << QStringLiteral("⇄") << QStringLiteral("⚑");
    // Written in the routing QML.
    glyphs << QStringLiteral("⟳") << QStringLiteral("✕") << QStringLiteral("⌕") << QStringLiteral("✔")
           << QStringLiteral("◎") << QStringLiteral("#") << QStringLiteral("⌄") << QStringLiteral("◉")
           << QStringLiteral("○");
    glyphs.removeDuplicates();
    return glyphs;
}

AppCategoryStyle categoryStyleFor(const QString &name, const std::optional<QString> &detail)
{
    // The space keeps a keyword from matching across the seam between the end of the name and the
    // start of the detail.
    const QString text = name.toLower() + QLatin1Char(' ') + detail.value_or(QString()).toLower();
    for (const CategoryRow &row : categoryRows()) {
        for (const QString &keyword : row.keywords) {
            if (text.contains(keyword))
                return {QString::fromLatin1(row.category), row.glyph, QColor::fromRgba(row.color)};
        }
    }
    return {QStringLiteral("other"), perAppGlyph(), QColor::fromRgba(0xFFDC2626)};
}

QString exceptionsSummary(const QStringList &serviceIds, const QStringList &countries, const QStringList &domainsList,
                          const QStringList &ipRules, const AppLocalizations &l)
{
    // Each item isolated: in an Arabic line a Latin name would otherwise join
    // the next count's digits and part them from their word.
    QStringList items;
    for (const QString &id : serviceIds)
        items << isolated(quickServiceName(id, l));
    for (const QString &code : countries)
        items << isolated(code.toUpper());
    if (!domainsList.isEmpty())
        items << isolated(domainCount.in(l, domainsList.size()));
    if (!ipRules.isEmpty())
        items << isolated(ipRuleCount.in(l, ipRules.size()));
    // With nothing chosen the line is a sentence of its own, without the "direct" prefix.
    if (items.isEmpty())
        return localProtected.in(l);
    // Two services, one country, four domains and two IP rules make five items, since domains and
    // IP rules count as one item each. The first three are written out and " +2" stands for the
    // rest. Services come first, so they are the last to be cut.
    QString text = directPrefix.in(l) + items.mid(0, 3).join(QStringLiteral(" · "));
    if (items.size() > 3)
        text += QStringLiteral(" +") + QString::number(items.size() - 3);
    return text;
}

QString directRegionLine(const QStringList &countries, const AppLocalizations &l)
{
    if (countries.isEmpty())
        return regionHint.in(l);
    // Isolated as the summary's items, so an Arabic line reads the first code first.
    QStringList codes;
    for (const QString &code : countries)
        codes << isolated(code.toUpper());
    return directPrefix.in(l) + codes.join(QStringLiteral(" · "));
}

QString perAppRoutingSummary(AppBypassMode mode, int appCount, const AppLocalizations &l)
{
    switch (mode) {
    case AppBypassMode::disabled: return perAppSummaryOff.in(l);
    // With no application selected the summary names the mode instead of counting zero
    // applications.
    case AppBypassMode::vpnOnlySelected: return appCount > 0 ? appsThroughVpn.in(l, appCount) : modeOnlySelected.in(l);
    case AppBypassMode::bypassSelected:
        return appCount > 0 ? appsOutsideVpn.in(l, appCount) : modeEverythingExcept.in(l);
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new mode is not handled.
    return {};
}

QString perAppRoutingHint(AppBypassMode mode, const AppLocalizations &l)
{
    switch (mode) {
    case AppBypassMode::disabled: return perAppOff.in(l);
    case AppBypassMode::vpnOnlySelected: return hintOnlySelected.in(l);
    case AppBypassMode::bypassSelected: return hintEverythingExcept.in(l);
    }
    return {};
}

QString selectionCounter(int selected, int loaded, int total, const AppLocalizations &l)
{
    QString text = selectedCount.in(l, selected);
    // 3 selected with 100 of 250 loaded adds " - 100/250"; at 250 of 250 only the selected count
    // remains.
    if (loaded < total)
        text += QStringLiteral(" - ") + QString::number(loaded) + QLatin1Char('/') + QString::number(total);
    return text;
}

QList<InstalledApp> mergeInstalledApps(const QList<InstalledApp> &known, const QList<InstalledApp> &incoming)
{
    QList<InstalledApp> merged = known;
    QSet<QString> ids;
    for (const InstalledApp &app : known)
        ids.insert(app.id.toLower());
    // Incoming ids join the set as they are appended, so a repeat within the incoming list is
    // dropped too. The known list is copied as it is, and a known application is not updated from
    // a newer record.
    for (const InstalledApp &app : incoming) {
        const QString key = app.id.toLower();
        if (ids.contains(key))
            continue;
        ids.insert(key);
        merged << app;
    }
    return merged;
}

QList<InstalledApp> withSavedAppPlaceholders(const QList<InstalledApp> &pageItems, const QStringList &savedIds,
                                             const QList<InstalledApp> &known)
{
    // The page itself is cleared of repeats first, the first record winning, so the set below
    // holds exactly the ids already listed.
    QList<InstalledApp> items;
    QSet<QString> ids;
    for (const InstalledApp &app : pageItems) {
        const QString key = app.id.toLower();
        if (ids.contains(key))
            continue;
        ids.insert(key);
        items << app;
    }
    QHash<QString, QString> knownNames;
    for (const InstalledApp &app : known)
        knownNames.insert(app.id.toLower(), app.name);
    // With page [a], saved ids [A, b] and a known name for b, "A" counts as present and the result
    // is a followed by a placeholder for b. This keeps a selected application in the list even
    // when the page did not bring it.
    for (const QString &id : savedIds) {
        const QString key = id.toLower();
        if (ids.contains(key))
            continue;
        ids.insert(key);
        InstalledApp placeholder;
        placeholder.id = id;
        // The id stands in for a name not known yet, and also fills the detail, so the row still
        // tells which application it means.
        placeholder.name = knownNames.value(key, id);
        placeholder.detail = id;
        placeholder.systemApp = false;
        items << placeholder;
    }
    return items;
}

} // namespace tavin
