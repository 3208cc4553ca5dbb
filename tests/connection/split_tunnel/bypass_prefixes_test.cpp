/*
 * Checks the parts of bypass routing that need no name lookup: parsing and masking of IPv4
 * prefixes, the reduction of a domain rule to a host name, and the built-in country tables.
 * Rejected input shows as an empty optional for a prefix and as an empty string for a host. The
 * table checks build on the first part, since they mask each row with normalizeBypassCidr before
 * counting, so that two spellings of one network count once.
 */
#include "connection/split_tunnel/bypass_prefixes.h"
#include "connection/net/ipv4_cidr.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace tavin;

TEST(BypassPrefixes, NormalizeCidr)
{
    const struct {
        const char *in;
        const char *out; // nullptr: rejected
    } cases[] = {
        {"10.1.2.3/8", "10.0.0.0/8"},
        {" 192.168.1.7 ", "192.168.1.7/32"},
        {"192.168.1.7/24", "192.168.1.0/24"},
        {"1.2.3.4/0", "0.0.0.0/0"},
        {"62.16.0.0/11", "62.0.0.0/11"},
        {"010.1.2.3/08", "10.0.0.0/8"},
        {"1.2.3.4/33", nullptr},
        {"1.2.3/24", nullptr},
        {"1.2.3.256", nullptr},
        {"1.2.3.4/", nullptr},
        {"1.2.3.4/8/9", nullptr},
        {"0x7f.0.0.1", nullptr},
        {"+1.2.3.4", nullptr},
        {"1.2.3.4/+8", nullptr},
        {"1. 2.3.4", nullptr},
        {"2001:db8::/32", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const auto out = normalizeBypassCidr(QString::fromUtf8(c.in));
        if (c.out)
            EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        else
            EXPECT_FALSE(out.has_value()) << c.in;
    }
    // The first octet is the highest byte: C0 00 02 01 reads as 192.0.2.1. Numeric order is
    // therefore address order, which the table check below uses.
    EXPECT_EQ(intToIpv4(0xC0000201u), "192.0.2.1");
    EXPECT_EQ(ipv4ToInt("255.255.255.255"), 0xFFFFFFFFu);
}

TEST(BypassPrefixes, DomainRuleToHost)
{
    // An empty host means the rule names no single host to look up. A leading "*." may follow a
    // "domain:" prefix and both are removed, but an unknown prefix such as "keyword:" is passed
    // through unchanged.
    const struct {
        const char *rule, *host;
    } cases[] = {
        {" Full:Api.Example.COM ", "api.example.com"},
        {"domain:example.org", "example.org"},
        {"*.cdn.example", "cdn.example"},
        {"domain:*.cdn.example", "cdn.example"},
        {"regexp:.*\\.example$", ""},
        {"a b.example", ""},
        {"example.org/path", ""},
        {"x.*.example", ""},
        {"keyword:foo", "keyword:foo"},
        {"1.2.3.4", "1.2.3.4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(domainRuleToHost(QString::fromUtf8(c.rule)), QString::fromUtf8(c.host)) << c.rule;
}

TEST(BypassPrefixes, CountryTables)
{
    // minLength and maxLength bound the prefix lengths found in the table, so a mistyped length
    // outside them is caught.
    const struct {
        const char *code;
        int entries;
        const char *first, *last;
        int minLength, maxLength;
        QStringList samples;
    } tables[] = {
        {"ru",
         173,
         "2.56.0.0/14",
         "217.197.0.0/16",
         9,
         16,
         {"5.8.0.0/16", "77.88.0.0/13", "95.24.0.0/13", "178.176.0.0/12", "195.208.0.0/12", "213.108.0.0/14"}},
        {"ir",
         70,
         "2.144.0.0/13",
         "216.58.0.0/15",
         12,
         16,
         {"5.200.0.0/14", "91.98.0.0/15", "185.55.0.0/16", "213.108.0.0/14", "193.104.0.0/14"}},
        {"cn", 49, "1.0.0.0/8", "223.0.0.0/11", 8, 12, {"42.0.0.0/9", "110.0.0.0/8", "202.0.0.0/11"}},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.code);
        const QStringList rows = countryTable(t.code);
        ASSERT_EQ(rows.size(), t.entries);
        EXPECT_EQ(rows.first(), t.first);
        EXPECT_EQ(rows.last(), t.last);
        QSet<QString> normalised;
        uint32_t previous = 0;
        QStringList withHostBits;
        for (const QString &row : rows) {
            const auto address = ipv4ToInt(row.section('/', 0, 0));
            const int length = row.section('/', 1).toInt();
            ASSERT_TRUE(address.has_value()) << qPrintable(row);
            EXPECT_GE(length, t.minLength);
            EXPECT_LE(length, t.maxLength);
            // Rows must not go backwards: once previous is set, this amounts to address >=
            // previous, so two rows may share a start address. The first row only has to be above
            // zero.
            EXPECT_GT(*address, previous - (previous == 0 ? 0 : 1)) << qPrintable(row);
            previous = *address;
            const QString prefix = *normalizeBypassCidr(row);
            if (prefix != row)
                withHostBits << row;
            normalised.insert(prefix);
        }
        // No two rows may fall together after masking, or the number of routes would be lower than
        // the number of rows.
        EXPECT_EQ(normalised.size(), t.entries);
        for (const QString &sample : t.samples)
            EXPECT_TRUE(rows.contains(sample)) << qPrintable(sample);
        if (QString(t.code) == "ru")
            EXPECT_EQ(withHostBits,
                      (QStringList{"62.16.0.0/11", "85.10.0.0/13", "89.108.0.0/13", "92.38.0.0/14", "193.106.0.0/14",
                                   "195.2.0.0/14", "212.1.0.0/14"}));
        else
            EXPECT_TRUE(withHostBits.isEmpty());
    }

    // Counts networks rather than rows, because tables of different countries can overlap.
    const auto distinct = [](const QSet<QString> &codes) {
        QSet<QString> out;
        for (const QString &row : countryBypassCidrs(codes))
            out.insert(*normalizeBypassCidr(row));
        return out.size();
    };
    EXPECT_EQ(distinct({"ru"}), 173);
    EXPECT_EQ(distinct({"ru", "cn"}), 222);
    // The sum is 173 + 70 + 49 = 292, and two networks occur in more than one table.
    EXPECT_EQ(distinct({"ru", "ir", "cn"}), 290);
    // An upper-case code and a country without a table both add nothing.
    EXPECT_EQ(distinct({"RU", "de"}), 0);
    // Tables come in the order ru, ir, cn whatever the set's order.
    EXPECT_EQ(countryBypassCidrs({"cn", "ir"}).first(), "2.144.0.0/13");
}
