// Benchmark (not a test): a verified self-update of a 1 GiB artifact over
// loopback HTTPS. Prints the time and the growth of the resident set (peak
// minus start) as "seconds=<s> rss_growth_mib=<m>". Run by scripts/bench-self-update.
#include "support/run_sync.h"
#include "test_https_server.h"

#include "support/desktop_self_update.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace tavin;
using namespace tavin::test;

namespace {

// Hashes the same repeating pattern the local server will stream, publishes that digest in a
// manifest, then runs the updater against it with the installer launch replaced by a recorder.
// Memory figures come from the kernel's per-process status text, read once just before the timed
// run and once after it. The exit code tells whether the update reached its started outcome.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // Files under /proc report size 0, so the text is read whole rather than looped over until
    // atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   5120 kB" loses its label and padding, then yields 5120.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024LL * 1024 * 1024;
    TestHttpsServer::trustTestCaByDefault();
    TestHttpsServer server;
    HttpsReply artifact = HttpsReply::streamed(size);
    // The digest of what the server will stream.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    while (block.size() < 1 << 20)
        block += artifact.pattern;
    // Cut to whole patterns so each block starts where the last one ended in the cycle; a
    // 1000-byte pattern would give 1048000 bytes.
    block.truncate((1 << 20) - (1 << 20) % artifact.pattern.size());
    qint64 left = size;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, block.size());
        hash.addData(QByteArrayView(block.constData(), n));
        left -= n;
    }
    const QJsonObject manifest{{"version", "2.0.0"},
                               {"platforms", QJsonObject{{"linux", QJsonObject{
                                   {"url", server.url("/tavin.deb").toString()},
                                   {"sha256", QString::fromLatin1(hash.result().toHex())},
                                   {"sizeBytes", double(size)}}}}}};
    server.setReply("/desktop-update.json", HttpsReply::page(QJsonDocument(manifest).toJson()));
    server.setReply("/tavin.deb", artifact);

    DesktopSelfUpdatePlatform platform = linuxSelfUpdatePlatform();
    QString installed;
    // Nothing is installed: only the path is kept, for the cleanup below.
    platform.startInstaller = [&installed](InstallerLaunchPlan plan) -> QCoro::Task<> {
        installed = plan.arguments.isEmpty() ? plan.executable : plan.arguments.last();
        co_return;
    };
    const qint64 startKib = statusKib("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const DesktopSelfUpdateResult result =
        runSync(runDesktopSelfUpdate(platform, server.url("/desktop-update.json").toString(), {}));
    const double seconds = timer.nsecsElapsed() / 1e9;
    // VmHWM is the kernel's high-water mark, so a peak already released still counts.
    const qint64 peakKib = statusKib("VmHWM:");
    // An empty path would make QDir mean the current directory.
    if (!installed.isEmpty())
        QDir(QFileInfo(installed).absolutePath()).removeRecursively();
    std::printf("outcome=%s seconds=%.2f rss_growth_mib=%.1f\n",
                result.outcome == DesktopSelfUpdateOutcome::started ? "started" : "not-started", seconds,
                (peakKib - startKib) / 1024.0);
    return result.outcome == DesktopSelfUpdateOutcome::started ? 0 : 1;
}
