/*
 * Holds the country and id rules the message mappers share: free country text is reduced to a
 * short code, the code selects a flag and an English name, and a text key is hashed to an id. Text
 * must be normalised before the lookups, because these compare codes exactly. Both mapper classes
 * use one normaliser and differ in a single switch.
 */
#include "connection/catalog/server_mapper.h"

#include <QHash>

namespace tavin {

qint64 stableServerId(const QString &key)
{
    // Unsigned on purpose: the multiplication is meant to wrap, which would be undefined for a
    // signed int. Altering a constant changes the ids derived here.
    quint32 h = 2166136261u;
    for (QChar c : key) {
        h = (h ^ c.unicode()) * 16777619u;
        h &= 2147483647u;
    }
    // 0 is avoided because ServerEntry::fromJson uses it for an unreadable id.
    return h == 0 ? 1 : qint64(h);
}

namespace {

QString normalizeWith(const QString &value, bool serverCountryAliases)
{
    // Built once, on first use. Names must be upper case and without underscores, since the
    // looked-up text has that form.
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> table;
        const auto add = [&table](const char *code, std::initializer_list<const char *> names) {
            for (const char *name : names)
                table.insert(QString::fromUtf8(name), QString::fromLatin1(code));
        };
        add("DE", {"DE", "DEU", "GERMANY", "DEUTSCHLAND", "ГЕРМАНИЯ"});
        add("GB",
            {"GB", "GBR", "UK", "UNITED-KINGDOM", "UNITED KINGDOM", "GREAT-BRITAIN", "GREAT BRITAIN", "BRITAIN",
             "АНГЛИЯ", "ВЕЛИКОБРИТАНИЯ"});
        add("FR", {"FR", "FRA", "FRANCE", "ФРАНЦИЯ"});
        add("RU", {"RU", "RUS", "RUSSIA", "РОССИЯ"});
        return table;
    }();

    // Underscores become hyphens before the lookup: "united_kingdom" turns into "UNITED-KINGDOM"
    // and finds "GB".
    QString text = value.trimmed().replace(u'_', u'-');
    if (text.isEmpty())
        return {};
    text = text.toUpper();
    // With the switch off, "XRAY_SERVER_COUNTRY_GERMANY" matches nothing and is cut to "XR" at the
    // end.
    if (serverCountryAliases) {
        if (text == u"XRAY-SERVER-COUNTRY-GERMANY")
            return QStringLiteral("DE");
        if (text == u"XRAY-SERVER-COUNTRY-RUSSIA")
            return QStringLiteral("RU");
    }
    if (const auto it = aliases.constFind(text); it != aliases.constEnd())
        return *it;
    const auto isLatinUpper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (text.size() == 2 && isLatinUpper(text[0]) && isLatinUpper(text[1]))
        return text;
    if (text.size() == 1)
        return text;
    // Unknown names are cut, not rejected: "SPAIN" gives "SP". An empty result therefore means
    // blank input.
    return text.left(2);
}

struct Country {
    const char *code, *flag, *name;
};
constexpr Country kCountries[] = {
    {"DE", "🇩🇪", "Germany"},
    {"GB", "🇬🇧", "United Kingdom"},
    {"FR", "🇫🇷", "France"},
    {"RU", "🇷🇺", "Russia"},
};

const Country *countryOf(const QString &code)
{
    for (const Country &country : kCountries) {
        if (code == QLatin1String(country.code))
            return &country;
    }
    return nullptr;
}

} // namespace

QString ServerMapper::normalizeCountryCode(const QString &value) { return normalizeWith(value, true); }
QString SnapshotRouteMapper::normalizeCountryCode(const QString &value) { return normalizeWith(value, false); }

QString ServerMapper::flagForCode(const QString &code)
{
    // A code outside the table gets the globe, so the flag is not left empty.
    const Country *country = countryOf(code);
    return QString::fromUtf8(country ? country->flag : "🌍");
}

QString ServerMapper::englishNameForCode(const QString &code, const QString &fallback)
{
    if (const Country *country = countryOf(code))
        return QString::fromUtf8(country->name);
    const QString trimmed = fallback.trimmed();
    return trimmed.isEmpty() ? code : trimmed;
}

} // namespace tavin
