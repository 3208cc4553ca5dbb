// buildBypassPrefixes against the system resolver, with no real DNS: the test
// runs inside its own mount and network namespaces (see CMakeLists.txt) and
// bind-mounts its own hosts, resolver and name-service files over /etc.

#include "connection/split_tunnel/bypass_prefixes.h"
#include "connection/xray/connection_settings.h"

#include "core/logger.h"

#include "common/log_capture.h"
#include "common/run_sync.h"
#include "common/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace tavin;

namespace {

// stat follows the /proc link to the namespace itself, whose inode number identifies it: two
// processes in the same namespace give the same text. A failed stat gives an empty string.
QString nsInode(const char *path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 ? QString::number(st.st_ino) : QString();
}

// Rules held in memory. Each list starts empty, and a test may change them between two calls of
// buildBypassPrefixes.
class FixedRules : public BypassRuleSource {
public:
    QSet<QString> countries;
    QStringList domains;
    QStringList ipRules;
    QCoro::Task<QSet<QString>> readBypassCountries() override { co_return countries; }
    QCoro::Task<QStringList> loadBypassDomains() override { co_return domains; }
    QCoro::Task<QStringList> loadBypassIpRules() override { co_return ipRules; }
};

// The addresses the hosts file gives the service's own names.
QStringList serviceAddresses()
{
    QStringList out;
    // The name at index i gets 198.51.100.(10 + i), so the first one is .10. Up to 40 names stay
    // below .50, where the extra test hosts begin.
    for (int i = 0; i < serviceHostNames().size(); ++i)
        out << QStringLiteral("198.51.100.%1").arg(10 + i);
    return out;
}

class BypassPrefixesNetns : public ::testing::Test {
protected:
    // A failed ASSERT returns from here, so the namespace checks must come before the first mount.
    static void SetUpTestSuite()
    {
        // Never touch the host's /etc: only inside namespaces of our own.
        ASSERT_NE(nsInode("/proc/self/ns/net"), nsInode("/proc/1/ns/net")) << "run inside unshare -m -n";
        ASSERT_NE(nsInode("/proc/self/ns/mnt"), nsInode("/proc/1/ns/mnt")) << "run inside unshare -m -n";
        // Mounts in a new namespace can still propagate to the parent's if they are shared. Making
        // the whole tree private keeps the bind mounts below in here.
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);

        dir = new QTemporaryDir();
        QString hosts = QStringLiteral("127.0.0.1 localhost\n");
        const QStringList addresses = serviceAddresses();
        for (int i = 0; i < serviceHostNames().size(); ++i)
            hosts += addresses[i] + " " + serviceHostNames()[i] + "\n";
        // v6only has just an IPv6 address, so it exists in the hosts file yet yields no IPv4
        // route.
        hosts += "198.51.100.50 mixed.example.test\n"
                 "198.51.100.60 wild.example.test\n"
                 "2001:db8::7 v6only.example.test\n";
        bindFile("hosts", hosts, "/etc/hosts");
        // A documentation address stands in for the name server, and one attempt of one second
        // keeps the lookup of an unknown name short.
        bindFile("resolv.conf", "nameserver 192.0.2.53\noptions timeout:1 attempts:1\n", "/etc/resolv.conf");
        // Names are looked up in the hosts file first, and other sources the machine may have
        // configured are left out.
        bindFile("nsswitch.conf", "hosts: files dns\n", "/etc/nsswitch.conf");
    }

    static void bindFile(const QString &name, const QString &content, const char *target)
    {
        QFile file(dir->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        // Closing flushes the buffered text, so the content is complete before the file appears
        // under /etc.
        file.close();
        ASSERT_EQ(::mount(QFile::encodeName(file.fileName()).constData(), target, nullptr, MS_BIND, nullptr), 0)
            << target;
    }

    static QStringList sortedText(QStringList list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    static inline QTemporaryDir *dir = nullptr;
    tavin::test::LogCapture log;
};

} // namespace

TEST_F(BypassPrefixesNetns, NoSelectionGivesTheServiceOwnAddresses)
{
    FixedRules rules;
    const QStringList prefixes = test::runSync(buildBypassPrefixes(rules));
    // The service's own prefix is normalised here as well, since the result holds network
    // addresses without host bits.
    QStringList expected{*normalizeBypassCidr(serviceBypassPrefix())};
    for (const QString &address : serviceAddresses())
        expected << address + "/32";
    EXPECT_EQ(prefixes, sortedText(expected));
    EXPECT_TRUE(
        log.contains(QStringLiteral("🔍 Resolved %1 → 198.51.100.10/32 (bypass routes)").arg(serviceHostNames()[0])));
    EXPECT_TRUE(log.contains(QStringLiteral("🌐 Linux bypass routes prepared: %1 IPv4 routes").arg(expected.size())));
}

TEST_F(BypassPrefixesNetns, CountriesIpRulesAndDomains)
{
    // One address for each service name, plus the service's own prefix. These are present whatever
    // the user selects.
    const int own = serviceAddresses().size() + 1;
    FixedRules rules;
    rules.countries = {"ru", "cn"};
    // The ru table has 173 entries and cn has 49, with none in common: 173 + 49 = 222.
    EXPECT_EQ(test::runSync(buildBypassPrefixes(rules)).size(), own + 222);
    rules.countries = {"ru", "ir", "cn"};
    EXPECT_EQ(test::runSync(buildBypassPrefixes(rules)).size(), own + 290);
    // Country codes are matched in lower case only, so this selects no table.
    rules.countries = {"RU"};
    EXPECT_EQ(test::runSync(buildBypassPrefixes(rules)).size(), own);

    rules.countries = {"ru"};
    rules.ipRules = {"192.168.1.7/24", "1.2.3.4/33",   "1.2.3/24", "1.2.3.300",
                     "2001:db8::/32",  "77.88.0.0/13", "10.9.8.7"};
    rules.domains = {"Full:Mixed.Example.TEST", "*.wild.example.test",  "regexp:.*\\.example\\.test$",
                     "bad name.test",           "missing.example.test", "1.2.3.4",
                     "v6only.example.test",     "[2001:db8::1]"};
    const QStringList prefixes = test::runSync(buildBypassPrefixes(rules));
    EXPECT_EQ(prefixes.size(), own + 173 + 5);
    for (const char *entry :
         {"192.168.1.0/24", "10.9.8.7/32", "198.51.100.50/32", "198.51.100.60/32", "1.2.3.4/32", "62.0.0.0/11"})
        EXPECT_TRUE(prefixes.contains(entry)) << entry;
    EXPECT_EQ(prefixes.count("77.88.0.0/13"), 1);
    EXPECT_EQ(prefixes, sortedText(prefixes));
    // Plain text order: "10.…" before "192.…" before "2.…".
    EXPECT_LT(prefixes.indexOf("10.9.8.7/32"), prefixes.indexOf("192.168.1.0/24"));
    EXPECT_LT(prefixes.indexOf("192.168.1.0/24"), prefixes.indexOf("2.56.0.0/14"));

    EXPECT_TRUE(log.contains("🔍 Resolved mixed.example.test → 198.51.100.50/32 (bypass routes)"));
    EXPECT_TRUE(log.has("⚠️ Could not resolve missing.example.test for bypass routing: "));
    // A failure does not stop the domains after it, and no lookup is made for a literal.
    EXPECT_FALSE(log.any("1.2.3.4 for"));
}

TEST_F(BypassPrefixesNetns, ResolveBypassHost)
{
    // A literal is trimmed and returned as a /32. The empty and IPv6 inputs below give an empty
    // list rather than an error.
    EXPECT_EQ(test::runSync(resolveBypassHost(" 198.51.100.99 ")), QStringList{"198.51.100.99/32"});
    EXPECT_TRUE(test::runSync(resolveBypassHost("")).isEmpty());
    EXPECT_TRUE(test::runSync(resolveBypassHost("2001:db8::1")).isEmpty());
    EXPECT_TRUE(test::runSync(resolveBypassHost("v6only.example.test")).isEmpty());
    EXPECT_EQ(test::runSync(resolveBypassHost("wild.example.test")), QStringList{"198.51.100.60/32"});
}

TEST_F(BypassPrefixesNetns, PrefixesThatCoverTheTunnelAreDroppedWithALogLine)
{
    FixedRules none;
    const QStringList own = test::runSync(buildBypassPrefixes(none));
    FixedRules rules;
    rules.ipRules = {"0.0.0.0/0", "0.0.0.0/1", "128.0.0.0/1", "9.9.9.9/0", "10.0.0.0/2"};
    QStringList lines;
    const int sink = Logger::instance().addSink([&lines](const QString &line) { lines << line; });
    const QStringList prefixes = test::runSync(buildBypassPrefixes(rules));
    // The sink holds a reference to lines, so it is removed before that list goes out of scope.
    Logger::instance().removeSink(sink);
    EXPECT_EQ(prefixes.size(), own.size() + 1);
    EXPECT_TRUE(prefixes.contains(QStringLiteral("0.0.0.0/2")));
    for (const char *covering : {"0.0.0.0/0", "0.0.0.0/1", "128.0.0.0/1"})
        EXPECT_FALSE(prefixes.contains(QLatin1String(covering))) << covering;
    EXPECT_TRUE(lines.contains(QStringLiteral("⚠️ Bypass IP rule 0.0.0.0/1 skipped: it covers the whole tunnel")));
    EXPECT_TRUE(lines.contains(QStringLiteral("⚠️ Bypass IP rule 9.9.9.9/0 skipped: it covers the whole tunnel")));
}
