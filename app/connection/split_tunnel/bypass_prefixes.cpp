/*
 * Turns each kind of bypass choice into IPv4 CIDR text and merges the results into one list. Every
 * entry has the same form, the network address followed by "/" and the length, which is why
 * PrefixSet can find duplicates by comparing text. buildBypassPrefixes drives the work: service
 * addresses, the three reads from the rule source, country rows, IP rules, and last a lookup for
 * each domain. Unusable input is skipped instead of ending the build. Overlapping prefixes are not
 * merged, so a range and an address inside it can both appear.
 */
#include "connection/split_tunnel/bypass_prefixes.h"

#include "connection/net/host_lookup.h"
#include "connection/net/ipv4_cidr.h"
#include "connection/xray/connection_settings.h"

#include "core/async.h"
#include "core/logger.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>

#include <algorithm>

namespace tavin {

namespace {
#include "country_bypass_cidrs.inc"

template <size_t N>
QStringList listOf(const char *const (&rows)[N])
{
    QStringList out;
    out.reserve(N);
    for (const char *row : rows)
        out << QString::fromLatin1(row);
    return out;
}

// Insertion-ordered set of prefix texts.
class PrefixSet {
public:
    // The only place that changes the two containers, which must hold the same entries: the set
    // answers the duplicate test quickly and the list keeps the order of first insertion.
    void add(const QString &prefix)
    {
        if (!m_seen.contains(prefix)) {
            m_seen.insert(prefix);
            m_items << prefix;
        }
    }
    void addAll(const QStringList &prefixes)
    {
        for (const QString &prefix : prefixes)
            add(prefix);
    }
    const QStringList &items() const { return m_items; }

private:
    QSet<QString> m_seen;
    QStringList m_items;
};

} // namespace

std::optional<QString> normalizeBypassCidr(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList parts = trimmed.split(u'/');
    if (parts.size() > 2)
        return std::nullopt;
    const auto address = ipv4ToInt(parts[0]);
    if (!address)
        return std::nullopt;
    uint32_t length = 32;
    if (parts.size() == 2) {
        const auto parsed = parseDecimalPart(parts[1], 32);
        if (!parsed)
            return std::nullopt;
        length = *parsed;
    }
    const uint32_t mask = length == 0 ? 0 : ~uint32_t(0) << (32 - length);
    return intToIpv4(*address & mask) + u'/' + QString::number(length);
}

QString domainRuleToHost(const QString &rule)
{
    // Lower-casing before the prefix tests lets them match in any case: "Domain:*.Example.com"
    // loses "domain:", then "*.", and ends as "example.com".
    QString host = rule.trimmed().toLower();
    if (host.startsWith(u"domain:"))
        host = host.mid(7);
    else if (host.startsWith(u"regexp:"))
        return {};
    else if (host.startsWith(u"full:"))
        host = host.mid(5);
    if (host.startsWith(u"*."))
        host = host.mid(2);
    if (host.contains(u'/') || host.contains(u' ') || host.contains(u'*'))
        return {};
    return host;
}

QStringList countryTable(const QString &code)
{
    if (code == u"ru")
        return listOf(kCountryCidrs_ru);
    if (code == u"ir")
        return listOf(kCountryCidrs_ir);
    if (code == u"cn")
        return listOf(kCountryCidrs_cn);
    return {};
}

QStringList countryBypassCidrs(const QSet<QString> &countries)
{
    QStringList out;
    // A fixed list sets the order, because iterating over a QSet has no defined order. Codes
    // without a table are ignored.
    for (const QString &code : {QStringLiteral("ru"), QStringLiteral("ir"), QStringLiteral("cn")}) {
        if (countries.contains(code))
            out << countryTable(code);
    }
    return out;
}

QCoro::Task<QStringList> resolveBypassHost(QString host)
{
    host = host.trimmed();
    if (host.isEmpty())
        co_return QStringList();
    if (const auto literal = ipv4ToInt(host))
        co_return QStringList{intToIpv4(*literal) + QStringLiteral("/32")};
    // Other literals (IPv6) have no IPv4 address to route.
    if (QHostAddress address; address.setAddress(host))
        co_return QStringList();

    const QHostInfo info = co_await lookupHost(host);
    // A failed lookup costs only this host's routes; the empty list lets the caller carry on with
    // the remaining hosts.
    if (info.error() != QHostInfo::NoError) {
        logLine(QStringLiteral("⚠️ Could not resolve ") + host + QStringLiteral(" for bypass routing: ")
                + info.errorString());
        co_return QStringList();
    }
    QStringList out;
    for (const QHostAddress &address : info.addresses()) {
        // IPv6 results are left out because the prefix list is IPv4 only. A host with only IPv6
        // addresses therefore gives an empty list and no log line.
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            const QString entry = address.toString() + QStringLiteral("/32");
            if (!out.contains(entry))
                out << entry;
        }
    }
    if (!out.isEmpty())
        logLine(QStringLiteral("🔍 Resolved ") + host + QStringLiteral(" → ") + out.join(QStringLiteral(", "))
                + QStringLiteral(" (bypass routes)"));
    co_return out;
}

QCoro::Task<QStringList> serviceHostPrefixes()
{
    PrefixSet prefixes;
    if (const auto fixed = normalizeBypassCidr(serviceBypassPrefix()))
        prefixes.add(*fixed);
    // Names are resolved one after another, so the waiting times add up.
    for (const QString &name : serviceHostNames())
        prefixes.addAll(co_await resolveBypassHost(name));
    co_return prefixes.items();
}

QCoro::Task<QStringList> buildBypassPrefixes(BypassRuleSource &source)
{
    PrefixSet prefixes;
    prefixes.addAll(co_await serviceHostPrefixes());

    const QSet<QString> countries = co_await source.readBypassCountries();
    const QStringList domains = co_await source.loadBypassDomains();
    const QStringList ipRules = co_await source.loadBypassIpRules();

    for (const QString &row : countryBypassCidrs(countries)) {
        if (const auto prefix = normalizeBypassCidr(row))
            prefixes.add(*prefix);
    }
    for (const QString &rule : ipRules) {
        const auto prefix = normalizeBypassCidr(rule);
        if (!prefix)
            continue;
        // A prefix of length 0 or 1 would outrank the tunnel's split routes and
        // open the kill switch; the helper refuses it too.
        if (prefix->endsWith(QStringLiteral("/0")) || prefix->endsWith(QStringLiteral("/1"))) {
            logLine(QStringLiteral("⚠️ Bypass IP rule ") + rule.trimmed()
                    + QStringLiteral(" skipped: it covers the whole tunnel"));
            continue;
        }
        prefixes.add(*prefix);
    }
    for (const QString &rule : domains) {
        const QString host = domainRuleToHost(rule);
        if (!host.isEmpty())
            prefixes.addAll(co_await resolveBypassHost(host));
    }

    QStringList sorted = prefixes.items();
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
    });
    if (!sorted.isEmpty())
        logLine(QStringLiteral("🌐 Linux bypass routes prepared: ") + QString::number(sorted.size())
                + QStringLiteral(" IPv4 routes"));
    co_return sorted;
}

} // namespace tavin
