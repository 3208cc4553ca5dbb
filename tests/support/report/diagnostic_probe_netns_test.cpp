// The probe engine's real operations against loopback peers: the test runs in
// its own mount and network namespaces (see CMakeLists.txt) with only lo up,
// and bind-mounts its own hosts, resolver and name-service files over /etc.
// The manifest comes from the TLS backend test server.

#include "common/qt_printers.h"
#include "common/run_sync.h"

#include "common/session_test_support.h"
#include "test_https_server.h"

#include "support/report/diagnostic_probe_service.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace tavin;
using namespace tavin::test;

namespace {

const std::string kManifestPath = "/usermanager.UserManager/GetDiagnosticProbeManifest";

QString nsInode(const char *path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 ? QString::number(st.st_ino) : QString();
}

void sh(const QString &command)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}), 0)
        << command.toStdString();
}

int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

class ProbeNetns : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Never touch the host's /etc or firewall: only inside namespaces of our own.
        ASSERT_NE(nsInode("/proc/self/ns/net"), nsInode("/proc/1/ns/net")) << "run inside unshare -m -n";
        ASSERT_NE(nsInode("/proc/self/ns/mnt"), nsInode("/proc/1/ns/mnt")) << "run inside unshare -m -n";
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        sh(QStringLiteral("ip link set lo up"));
        dir = new QTemporaryDir();
        bindFile("hosts",
                 "127.0.0.1 localhost backend.example.test egress.example.test v4.example.test\n"
                 "::1 v6.example.test\n",
                 "/etc/hosts");
        bindFile("resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n", "/etc/resolv.conf");
        bindFile("nsswitch.conf", "hosts: files dns\n", "/etc/nsswitch.conf");
        TestHttpsServer::trustTestCaByDefault();
    }

    static void bindFile(const QString &name, const QByteArray &content, const char *target)
    {
        QFile file(dir->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(::mount(QFile::encodeName(file.fileName()).constData(), target, nullptr, MS_BIND, nullptr), 0)
            << target;
    }

    void TearDown() override
    {
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("iptables -F INPUT; nft flush ruleset")});
    }

    // The manifest as the backend serves it.
    usermanager::GetDiagnosticProbeManifestResponse
    served(const usermanager::GetDiagnosticProbeManifestResponse &manifest)
    {
        backend.enqueue(kManifestPath, ScriptedAnswer::reply(manifest));
        return runSync(api.getDiagnosticProbeManifest());
    }

    DiagnosticProbeService service()
    {
        DiagnosticProbeOptions options;
        options.operations.loadServers = []() -> QCoro::Task<QList<Json>> { co_return QList<Json>{}; };
        options.operations.readLastSuccessfulServer = []() -> QCoro::Task<std::optional<DiagnosticServerCandidate>> {
            co_return std::nullopt;
        };
        options.operations.vpnRunning = [] { return false; };
        options.backendHost = QStringLiteral("backend.example.test");
        options.egressHost = QStringLiteral("egress.example.test");
        return DiagnosticProbeService(options);
    }

    static usermanager::DiagnosticProbeTarget *add(usermanager::GetDiagnosticProbeManifestResponse &manifest,
                                                   const std::string &id)
    {
        auto *t = manifest.add_targets();
        t->set_id(id);
        t->set_kind("test");
        t->set_diagnostic_capable(true);
        return t;
    }

    static const DiagnosticProbeResult *find(const DiagnosticProbeMatrix &matrix, const char *probe, const QString &id)
    {
        for (const auto &result : matrix.contexts[0].probes) {
            if (result.probe == probe && result.targetId == id)
                return &result;
        }
        return nullptr;
    }

    static inline QTemporaryDir *dir = nullptr;
    TestBackendServer backend;
    BackendApi api{backend.endpoint(), signedInStore()};
};

} // namespace

TEST_F(ProbeNetns, DnsTcpAndHttpsAgainstLoopbackPeers)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const int closed = closedPort();
    QTcpServer dropped;
    ASSERT_TRUE(dropped.listen(QHostAddress::LocalHost, 0));
    sh(QStringLiteral("iptables -A INPUT -p tcp --dport %1 -j DROP").arg(dropped.serverPort()));

    TestHttpsServer https;
    https.setReply("/found", HttpsReply::redirect("/elsewhere"));
    https.setReply("/busy", HttpsReply::page("busy", 503));
    TestBackendServer untrusted({TestPki::instance().otherCa});

    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    add(manifest, "v4")->set_host("v4.example.test");
    add(manifest, "v6")->set_host("v6.example.test");
    add(manifest, "unknown")->set_host("missing.example.test");
    for (auto [id, port] :
         {std::pair{"open", listener.serverPort()}, {"closed", closed}, {"dropped", int(dropped.serverPort())}}) {
        auto *t = add(manifest, id);
        t->set_host("127.0.0.1");
        t->set_port(port);
        t->set_timeout_ms(300);
    }
    add(manifest, "missing-page")->set_url(https.url("/nothing").toString().toStdString());
    add(manifest, "redirect")->set_url(https.url("/found?token=x").toString().toStdString());
    add(manifest, "busy")->set_url(https.url("/busy").toString().toStdString());
    add(manifest, "other-ca")->set_url(QStringLiteral("https://localhost:%1/").arg(untrusted.port()).toStdString());
    add(manifest, "closed-https")->set_url(QStringLiteral("https://localhost:%1/").arg(closed).toStdString());

    auto probes = service();
    const DiagnosticProbeMatrix matrix = runSync(probes.runProbeMatrix(served(manifest)));

    auto dns = [&](const char *id) { return find(matrix, "dns_resolution", id); };
    ASSERT_TRUE(dns("v4") && dns("v6") && dns("unknown"));
    EXPECT_EQ(dns("v4")->details["addressFamilies"], Json::array({"ipv4"}));
    EXPECT_EQ(dns("v6")->details["addressFamilies"], Json::array({"ipv6"}));
    EXPECT_EQ(dns("unknown")->status, DiagnosticProbeStatus::failed);
    EXPECT_EQ(dns("unknown")->reason, "network_unreachable");
    EXPECT_EQ(find(matrix, "dns_resolution", "backend-default-host")->status, DiagnosticProbeStatus::passed);

    auto tcp = [&](const char *id) { return find(matrix, "tcp_tls_reachability", id); };
    ASSERT_TRUE(tcp("open") && tcp("closed") && tcp("dropped"));
    EXPECT_EQ(tcp("open")->status, DiagnosticProbeStatus::passed);
    EXPECT_EQ(tcp("open")->details["reachabilityClass"], "reachable");
    EXPECT_EQ(tcp("closed")->reason, "tcp_unreachable");
    EXPECT_EQ(tcp("closed")->details["reachabilityClass"], "unreachable");
    EXPECT_EQ(tcp("dropped")->reason, "timeout");
    EXPECT_FALSE(tcp("dropped")->details.contains("reachabilityClass"));

    auto http = [&](const char *id) { return find(matrix, "http_status", id); };
    ASSERT_TRUE(http("missing-page") && http("redirect") && http("busy") && http("other-ca") && http("closed-https"));
    EXPECT_EQ(http("missing-page")->status, DiagnosticProbeStatus::passed);
    EXPECT_EQ(http("missing-page")->details["statusClass"], "4xx");
    EXPECT_EQ(http("redirect")->status, DiagnosticProbeStatus::passed);
    EXPECT_EQ(http("redirect")->details["statusCode"], 302);
    EXPECT_EQ(http("busy")->reason, "http_status_503");
    EXPECT_EQ(http("other-ca")->reason, "tls_handshake_failed");
    EXPECT_EQ(http("closed-https")->reason, "network_unreachable");
    EXPECT_EQ(http("closed-https")->details, Json({{"scheme", "https"}}));
    // HEAD requests only; the redirect is not followed and its query was dropped.
    QStringList targets;
    for (const auto &record : https.records()) {
        EXPECT_EQ(record.method, "HEAD");
        targets << record.target;
    }
    EXPECT_EQ(targets.count("/found"), 1);
    EXPECT_FALSE(targets.contains("/elsewhere"));

    // Nothing listens on the egress host's 443.
    const auto &egress = matrix.contexts[0].probes[matrix.contexts[0].probes.size() - 2];
    EXPECT_EQ(egress.probe, "public_egress_identity_class");
    EXPECT_EQ(egress.reason, "network_unreachable");
}

TEST_F(ProbeNetns, NftDropIsATimeoutAndAnFtpUrlFallsBackToTheBuiltInTarget)
{
    QTcpServer dropped;
    ASSERT_TRUE(dropped.listen(QHostAddress::LocalHost, 0));
    sh(QStringLiteral(
           "nft add table inet diag && nft 'add chain inet diag input { type filter hook input priority 0; }' "
           "&& nft add rule inet diag input tcp dport %1 drop")
           .arg(dropped.serverPort()));
    usermanager::GetDiagnosticProbeManifestResponse manifest;
    manifest.set_success(true);
    auto *t = add(manifest, "dropped");
    t->set_host("127.0.0.1");
    t->set_port(dropped.serverPort());
    t->set_timeout_ms(300);
    add(manifest, "ftp")->set_url("ftp://files.example.test/x");

    auto probes = service();
    const DiagnosticProbeMatrix matrix = runSync(probes.runProbeMatrix(served(manifest)));
    EXPECT_EQ(find(matrix, "tcp_tls_reachability", "dropped")->reason, "timeout");
    EXPECT_FALSE(find(matrix, "http_status", "ftp"));
    const auto *builtIn = find(matrix, "http_status", "backend-default-http");
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->targetKind, "backend_api");
    EXPECT_EQ(builtIn->reason, "network_unreachable"); // nothing on backend.example.test:443
}
