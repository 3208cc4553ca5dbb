// Benchmark (not a test): a verified self-update of a 1 GiB artifact over
// loopback HTTPS. Prints the time and the growth of the resident set (peak
// minus start) as "seconds=<s> rss_growth_mib=<m>". Run by scripts/bench-self-update.
#include "common/run_sync.h"
#include "test_https_server.h"

#include "support/update/desktop_self_update.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>

#include <cstdio>

using namespace tavin;
using namespace tavin::test;

namespace {

// Finds the line of /proc/self/status that begins with the field and parses the first token after
// it. The field must carry its colon: for "VmRSS:", a line "VmRSS:   2048 kB" gives 2048. With no
// matching line the result is 0.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

// --serve <bytes>: the HTTPS server alone (its own process, so that its
// buffers are not counted); prints "port=<n>" and the test CA, then serves.
int serve(qint64 size)
{
    TestHttpsServer server;
    HttpsReply artifact = HttpsReply::streamed(size);
    // The digest of what the server will stream.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    // The artifact is hashed in blocks of about 1 MiB, so its full size is never held in memory.
    // The pattern must not be empty, or this loop would not end.
    while (block.size() < 1 << 20)
        block += artifact.pattern;
    // Cut to a whole number of patterns, so that each block starts where the pattern starts and
    // the digest follows an unbroken repetition. A 1000-byte pattern would give 1048576 - 576 =
    // 1048000 bytes.
    block.truncate((1 << 20) - (1 << 20) % artifact.pattern.size());
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, block.size());
        hash.addData(QByteArrayView(block.constData(), n));
        left -= n;
    }
    const QJsonObject manifest{{"version", "2.0.0"},
                               {"platforms",
                                QJsonObject{{"linux",
                                             QJsonObject{{"url", server.url("/tavin.deb").toString()},
                                                         {"sha256", QString::fromLatin1(hash.result().toHex())},
                                                         {"sizeBytes", double(size)}}}}}};
    server.setReply("/desktop-update.json", HttpsReply::page(QJsonDocument(manifest).toJson()));
    server.setReply("/tavin.deb", artifact);
    std::printf("port=%d\n%s", server.port(), TestHttpsServer::caCertificates().first().toPem().constData());
    std::printf("end\n");
    // The parent reads this through a pipe, where stdout is buffered, and exec() below keeps
    // running, so without the flush the parent would go on waiting.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The size comes from the second argument, else from a first argument other than --serve, else
    // it is 1 GiB.
    const qint64 size = argc > 2                       ? QByteArray(argv[2]).toLongLong()
        : argc > 1 && QByteArray(argv[1]) != "--serve" ? QByteArray(argv[1]).toLongLong()
                                                       : 1024LL * 1024 * 1024;
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(size);

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(size)});
    QByteArray head;
    // The child hashes the whole artifact before it prints, hence the long timeout for each wait.
    while (!head.contains("end\n") && server.waitForReadyRead(120000))
        head += server.readAllStandardOutput();
    // Skips the five characters of "port=": in "port=40123\n" the newline is at 10, so mid(5, 5)
    // gives 40123.
    const int port = head.mid(5, head.indexOf('\n') - 5).toInt();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> roots = config.caCertificates();
    roots += QSslCertificate::fromData(head.mid(head.indexOf('\n') + 1));
    config.setCaCertificates(roots);
    // Must come before the run, whose connections have to accept the test CA.
    QSslConfiguration::setDefaultConfiguration(config);
    const QString manifestLink = QStringLiteral("https://localhost:%1/desktop-update.json").arg(port);

    DesktopSelfUpdatePlatform platform = linuxSelfUpdatePlatform();
    QString installed;
    // Nothing is launched: the plan's last argument, or its executable if it has none, is only
    // kept for the cleanup below.
    platform.startInstaller = [&installed](InstallerLaunchPlan plan) -> QCoro::Task<> {
        installed = plan.arguments.isEmpty() ? plan.executable : plan.arguments.last();
        co_return;
    };
    const qint64 startKib = statusKib("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const DesktopSelfUpdateResult result = runSync(runDesktopSelfUpdate(platform, manifestLink, {}));
    const double seconds = timer.nsecsElapsed() / 1e9;
    // VmHWM is the peak over the whole process life, so it can be read after the run.
    const qint64 peakKib = statusKib("VmHWM:");
    server.kill();
    server.waitForFinished();
    if (!installed.isEmpty())
        QDir(QFileInfo(installed).absolutePath()).removeRecursively();
    std::printf("outcome=%s seconds=%.2f rss_growth_mib=%.1f\n",
                result.outcome == DesktopSelfUpdateOutcome::started ? "started" : "not-started", seconds,
                (peakKib - startKib) / 1024.0);
    return result.outcome == DesktopSelfUpdateOutcome::started ? 0 : 1;
}
