// The self-update against the local HTTPS server: verified artifacts are
// started, anything unverified or off https is not, and nothing is left
// behind by a failure. The manifest helpers on tables.
#include "common/log_capture.h"
#include "common/run_sync.h"
#include "common/wait_until.h"
#include "test_https_server.h"

#include "support/update/desktop_self_update.h"
#include "support/update/desktop_update_action_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

using Phase = DesktopSelfUpdateProgressPhase;

// Downloads land in a TMPDIR of this process, so leftovers can be counted.
class UpdateEnvironment : public ::testing::Environment {
public:
    // Runs before the first test. QDir::tempPath() reads TMPDIR on each call, so once it is set
    // here the code under test and releaseDirs() look in the same private directory.
    void SetUp() override
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        TestHttpsServer::trustTestCaByDefault();
    }
    // Held as a member because QTemporaryDir deletes its directory when destroyed; a local in
    // SetUp would leave TMPDIR naming a directory that is gone.
    std::unique_ptr<QTemporaryDir> m_tmp;
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest owns
// the object and deletes it; nothing here may.
const auto *const g_env = ::testing::AddGlobalTestEnvironment(new UpdateEnvironment);

// Gives 64 lower-case hex digits. Tests that want another spelling convert the result themselves.
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
// 0100700 becomes 0700. If stat fails, the zeroed struct gives 0, which matches none of the modes
// the tests expect.
unsigned modeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Returns bare directory names, not paths; callers put QDir::tempPath() in front.
QStringList releaseDirs()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("tavin-release-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A successful run leaves its directory behind, since the started file lives in it. Tests that
// expect exactly one directory or none need the earlier ones gone first.
void removeReleaseDirs()
{
    for (const QString &name : releaseDirs())
        QDir(QDir::tempPath() + QLatin1Char('/') + name).removeRecursively();
}

// Builds a manifest with a single platform entry. The key is a parameter so that a test can try
// another spelling of the platform.
QByteArray manifestFor(QJsonObject artifact, const char *platformKey = "linux")
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0.0")},
                           {QStringLiteral("platforms"), QJsonObject{{QLatin1String(platformKey), artifact}}}})
        .toJson();
}

// Fixture for one test: server, scratch directory, fake opener and recorded progress. The order of
// the members matters, as the path initialisers call work.filePath() and so need work to be
// constructed before them.
struct Env {
    TestHttpsServer server;
    QTemporaryDir work;
    QString opener = work.filePath(QStringLiteral("opener"));
    QString openerArgs = work.filePath(QStringLiteral("opener-args"));
    QString marker = work.filePath(QStringLiteral("marker"));
    LinuxSelfUpdateOptions options;
    // Grows over all runs of one Env; a test that checks progress per run has to clear it in
    // between.
    std::vector<DesktopSelfUpdateProgress> progress;

    Env()
    {
        removeReleaseDirs();
        QFile script(opener);
        script.open(QIODevice::WriteOnly);
        // The fake opener writes its argument count and then each argument on a line of its own.
        // Called with /t/x.deb it leaves "1" and "/t/x.deb", so a path split at a space would show
        // up as a higher count.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(openerArgs) + "'\n");
        script.close();
        QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        options.opener = opener;
        // The script belongs to the user running the tests, so that uid is the owner to require.
        // The ownership test overrides it after construction.
        options.openerOwner = ::getuid();
        // Short, so that a body that stops arriving fails the run quickly instead of holding up
        // the suite.
        options.limits.artifactStallTimeout = 300ms;
    }

    // The artifact is a small shell script that creates the marker file, so the marker exists only
    // if the download was really executed.
    QByteArray appImage() const { return "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n"; }

    // Blocks until the update coroutine has finished. The platform is built anew from options on
    // each call, so changes to options count from the next run. The default limit is 1 GiB, far
    // above the bodies served here; the limit test passes its own.
    DesktopSelfUpdateResult run(const QString &link, qint64 maxArtifactBytes = 1024LL * 1024 * 1024)
    {
        DesktopSelfUpdatePlatform platform = linuxSelfUpdatePlatform(options);
        platform.maxArtifactBytes = maxArtifactBytes;
        return runSync(runDesktopSelfUpdate(platform, link,
                                            [this](const DesktopSelfUpdateProgress &p) { progress.push_back(p); }));
    }

    void serveManifest(QJsonObject artifact)
    {
        server.setReply("/desktop-update.json", HttpsReply::page(manifestFor(artifact)));
    }
    QString manifestLink() const { return server.url("/desktop-update.json").toString(); }
};

QJsonObject artifact(const QUrl &url, const QString &sha256, std::optional<qint64> size = std::nullopt,
                     const QString &format = {})
{
    QJsonObject object{{QStringLiteral("url"), url.toString()}, {QStringLiteral("sha256"), sha256}};
    // Tests for presence, not for a non-zero value: a size of 0 is written into the manifest,
    // while nullopt leaves the key out.
    if (size)
        object.insert(QStringLiteral("sizeBytes"), double(*size));
    // Without the key, the kind of installer has to come from the file name in the URL.
    if (!format.isEmpty())
        object.insert(QStringLiteral("format"), format);
    return object;
}

} // namespace

TEST(DesktopSelfUpdate, VerifiedAppImageIsMadePrivateAndStartedDetached)
{
    Env e;
    const QByteArray body = e.appImage();
    HttpsReply reply = HttpsReply::page(body);
    e.server.setReply("/files/Tavin.AppImage", reply);
    // Upper-case digest, "AppImage" as the platform key.
    e.server.setReply(
        "/desktop-update.json",
        HttpsReply::page(manifestFor(
            artifact(e.server.url("/files/Tavin.AppImage"), sha256Of(body).toUpper(), body.size()), "AppImage")));
    const DesktopSelfUpdateResult result = e.run(e.manifestLink());
    ASSERT_EQ(result.outcome, DesktopSelfUpdateOutcome::started) << result.message.toStdString();
    // The start is detached, so run() can return before the script has done anything; the marker
    // has to be polled for.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(e.marker); }, 10000));

    const QStringList dirs = releaseDirs();
    // Exactly one, because the Env constructor removed what earlier tests left. The directory
    // stays after a success, as the program runs from it.
    ASSERT_EQ(dirs.size(), 1);
    const QString dir = QDir::tempPath() + QLatin1Char('/') + dirs[0];
    const QString file = dir + QStringLiteral("/Tavin.AppImage");
    EXPECT_EQ(modeOf(file), 0700u);
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

    // Progress in order: manifest, download from 0 up to the size, verify, ready, then just before the start.
    ASSERT_GE(e.progress.size(), 5u);
    const qint64 size = body.size();
    EXPECT_EQ(e.progress.front(), (DesktopSelfUpdateProgress{Phase::fetchingManifest, 0, std::nullopt, {}}));
    EXPECT_EQ(e.progress[1], (DesktopSelfUpdateProgress{Phase::downloadingArtifact, 0, size, "Tavin.AppImage"}));
    qint64 last = 0;
    size_t i = 2;
    // Starts at 2, after the manifest event and the download event at 0 bytes, and stops at the
    // first event of another phase. Counts must rise strictly, so a repeated count fails too. If
    // the body arrives in one piece, i ends at 3.
    for (; e.progress[i].phase == Phase::downloadingArtifact; ++i) {
        EXPECT_GT(e.progress[i].receivedBytes, last);
        last = e.progress[i].receivedBytes;
    }
    EXPECT_EQ(last, size);
    EXPECT_EQ(e.progress[i], (DesktopSelfUpdateProgress{Phase::verifyingArtifact, size, size, "Tavin.AppImage"}));
    EXPECT_EQ(e.progress[i + 1], (DesktopSelfUpdateProgress{Phase::readyToInstall, size, size, "Tavin.AppImage"}));
    // The last event comes from the start of the installer, not from the download: it is back to 0
    // bytes with no total, but keeps the file name.
    EXPECT_EQ(e.progress[i + 2], (DesktopSelfUpdateProgress{Phase::readyToInstall, 0, std::nullopt, "Tavin.AppImage"}));
    // Nothing may follow the three closing events. With i at 3 that makes six events in all.
    EXPECT_EQ(e.progress.size(), i + 3);

    const auto records = e.server.records();
    // One request for the manifest and one for the artifact.
    ASSERT_EQ(records.size(), 2u);
    for (const auto &record : records) {
        EXPECT_EQ(record.method, "GET");
        // With no content coding, the bytes counted and hashed are the bytes of the file itself,
        // so they can be compared with the manifest.
        EXPECT_EQ(record.header("Accept-Encoding"), "identity");
    }
}

TEST(DesktopSelfUpdate, PackageGoesToTheOpenerAsOneAbsolutePath)
{
    Env e;
    const QByteArray body(200 * 1024, 'd');
    e.server.setReply("/pool/tavin_2.0.0_amd64.deb", HttpsReply::page(body));
    // The format is given in upper case and must still be recognised as a package.
    e.serveManifest(artifact(e.server.url("/pool/tavin_2.0.0_amd64.deb"), sha256Of(body), body.size(), "DEB"));
    ASSERT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::started);
    // The shell creates the output file before printf writes to it, so existence alone could be
    // seen too early; the size is checked as well.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(e.openerArgs) && QFile(e.openerArgs).size() > 0; }, 10000));
    QFile args(e.openerArgs);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The final newline is trimmed first, otherwise split would return an empty third element.
    const QList<QByteArray> lines = args.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "1");
    EXPECT_TRUE(lines[1].startsWith(QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavin-release-"))));
    EXPECT_TRUE(lines[1].endsWith("/tavin_2.0.0_amd64.deb"));
    // The downloaded package is not made executable.
    EXPECT_EQ(modeOf(QString::fromUtf8(lines[1])), 0600u);
}

TEST(DesktopSelfUpdate, OpenerNotOwnedAsRequiredFails)
{
    Env e;
    // Any uid other than the script's real owner will do. Digest and download are fine, so the
    // ownership check alone decides the outcome.
    e.options.openerOwner = ::getuid() + 1;
    const QByteArray body("package");
    e.server.setReply("/a.deb", HttpsReply::page(body));
    e.serveManifest(artifact(e.server.url("/a.deb"), sha256Of(body)));
    EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::failed);
    EXPECT_FALSE(QFile::exists(e.openerArgs));
    // The verified file that was not installed goes with its directory.
    EXPECT_TRUE(releaseDirs().isEmpty());
}

// A verified file whose installer does not start, or whose plan falls back
// only once it is there, is not left in the temporary directory.
TEST(DesktopSelfUpdate, AVerifiedFileThatIsNotInstalledIsRemovedWithItsDirectory)
{
    Env e;
    const QByteArray body = e.appImage();
    e.server.setReply("/Tavin.AppImage", HttpsReply::page(body));
    e.serveManifest(artifact(e.server.url("/Tavin.AppImage"), sha256Of(body), body.size()));
    // Built by hand instead of through e.run(), because startInstaller has to be replaced before
    // the run begins.
    DesktopSelfUpdatePlatform platform = linuxSelfUpdatePlatform(e.options);
    QString startedWith;
    // The lambda is a coroutine and uses its captures while it runs, so the closure held in
    // platform must outlive the run; runSync ensures that by blocking.
    platform.startInstaller = [&](InstallerLaunchPlan plan) -> QCoro::Task<> {
        startedWith = plan.executable;
        EXPECT_TRUE(QFile::exists(plan.executable));
        throw StateError(QStringLiteral("Could not start the update installer."));
        // Unreachable, but its presence makes the lambda a coroutine. The exception is then stored
        // in the task and reaches the caller when it is awaited, not at the call.
        co_return;
    };
    const auto result = runSync(runDesktopSelfUpdate(platform, e.manifestLink(), {}));
    EXPECT_EQ(result.outcome, DesktopSelfUpdateOutcome::failed);
    // Proves that the installer step was reached. With an empty path the next check would pass
    // without having tested anything.
    ASSERT_FALSE(startedWith.isEmpty());
    EXPECT_FALSE(QFile::exists(startedWith));
    EXPECT_TRUE(releaseDirs().isEmpty());
    EXPECT_FALSE(QFile::exists(e.marker));
}

// An artifact this platform cannot install is known from the manifest: the
// run falls back without downloading it.
TEST(DesktopSelfUpdate, AnUnusableArtifactFallsBackBeforeItIsDownloaded)
{
    struct Case {
        const char *name;
        const char *path;
        const char *format;
    };
    for (const Case &c :
         {Case{"format zip", "/files/tavin-update", "zip"}, Case{"no format, .exe name", "/files/Tavin.exe", ""},
          Case{"no format, no extension", "/files/tavin", ""}}) {
        SCOPED_TRACE(c.name);
        // A fresh Env for each case, so that requests and progress start empty.
        Env e;
        const QByteArray body(64 * 1024, 'z');
        // The artifact is really served: if the run did ask for it, the extra request would be
        // recorded below.
        e.server.setReply(QString::fromLatin1(c.path), HttpsReply::page(body));
        e.serveManifest(artifact(e.server.url(QString::fromLatin1(c.path)), sha256Of(body), body.size(),
                                 QString::fromLatin1(c.format)));
        EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::fallbackToExternal);
        const auto records = e.server.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].target, "/desktop-update.json");
        EXPECT_TRUE(releaseDirs().isEmpty());
        for (const auto &p : e.progress)
            EXPECT_NE(p.phase, Phase::downloadingArtifact);
    }
}

// A signed download link carries its credentials in the query and path: the
// log shows scheme and host only.
TEST(DesktopSelfUpdate, AFailedDownloadLogsSchemeAndHostOnly)
{
    Env e;
    // Has to exist before the run, so that lines written during it are captured.
    LogCapture log;
    const QByteArray body = e.appImage();
    e.server.setReply("/private-9f3c/Tavin.AppImage?X-Signature=SIG-SECRET-42", HttpsReply::page("gone", 404));
    QUrl link = e.server.url("/private-9f3c/Tavin.AppImage");
    link.setQuery(QStringLiteral("X-Signature=SIG-SECRET-42"));
    e.serveManifest(artifact(link, sha256Of(body), body.size()));
    EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::failed);
    const QStringList lines = log.linesStartingWith(QStringLiteral("⚠️ Desktop update failed: "));
    ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Update artifact request failed.")));
    // host() carries no port, path or query, so the line must stop right after the host name.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("https://") + link.host())) << lines[0].toStdString();
    // Looks at every captured line, not just the failure line, for the secret in the query and the
    // one in the path.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("SIG-SECRET-42"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("private-9f3c"))) << line.toStdString();
    }
}

TEST(DesktopSelfUpdate, WrongDigestStartsNothingAndLeavesNothing)
{
    Env e;
    const QByteArray body = e.appImage();
    e.server.setReply("/Tavin.AppImage", HttpsReply::page(body));
    // The size is correct, so only the digest can reject the file.
    e.serveManifest(artifact(e.server.url("/Tavin.AppImage"), sha256Of("something else"), body.size()));
    const DesktopSelfUpdateResult result = e.run(e.manifestLink());
    EXPECT_EQ(result.outcome, DesktopSelfUpdateOutcome::failed);
    EXPECT_EQ(result.message, "Update file verification failed.");
    EXPECT_TRUE(releaseDirs().isEmpty());
    // Lets pending events run first, so that a start that was merely queued would have its chance
    // to show.
    drainEvents();
    EXPECT_FALSE(QFile::exists(e.marker));

    // A size of 0 in the manifest with a body: a size mismatch, the same clean-up.
    e.serveManifest(artifact(e.server.url("/Tavin.AppImage"), sha256Of(body), 0));
    // The digest is right this time, which leaves the size as the only reason. A stated 0 counts
    // as a size to check, not as a missing one.
    EXPECT_EQ(e.run(e.manifestLink()).message, "Update file size does not match the manifest.");
    EXPECT_TRUE(releaseDirs().isEmpty());
}

TEST(DesktopSelfUpdate, PlainHttpLinksFallBackWithoutARequest)
{
    Env e;
    EXPECT_EQ(e.run(e.server.plainUrl("/desktop-update.json").toString()).outcome,
              DesktopSelfUpdateOutcome::fallbackToExternal);
    // A web page, not a manifest.
    EXPECT_EQ(e.run(e.server.url("/download").toString()).outcome, DesktopSelfUpdateOutcome::fallbackToExternal);
    // Both links were turned down on their text alone, before any connection was used for a
    // request.
    EXPECT_TRUE(e.server.records().empty());

    // An http artifact: the manifest is read, the artifact never asked for.
    e.server.setReply("/a.AppImage", HttpsReply::page("x"));
    e.serveManifest(artifact(e.server.plainUrl("/a.AppImage"), sha256Of("x")));
    EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::fallbackToExternal);
    EXPECT_EQ(e.server.requests(), QStringList{"/desktop-update.json"});
    EXPECT_EQ(e.server.plainRequests(), 0);
    EXPECT_TRUE(e.progress.size() == 1 && e.progress[0].phase == Phase::fetchingManifest);
}

TEST(DesktopSelfUpdate, RedirectOffHttpsFailsWithoutAnHttpRequest)
{
    Env e;
    const QByteArray body = e.appImage();
    e.server.setReply("/a.AppImage", HttpsReply::page(body));
    // The redirect target is served above, so following it would find a file; the refusal must
    // come from the scheme.
    e.server.setReply("/go", HttpsReply::redirect(e.server.plainUrl("/a.AppImage").toEncoded()));
    // With a format: a name without one ("go") would fall back before any download.
    e.serveManifest(artifact(e.server.url("/go"), sha256Of(body), std::nullopt, QStringLiteral("appimage")));
    // The outcome is failed and not a fallback: the link in the manifest is https, so the download
    // has already begun when the redirect shows up.
    EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::failed);
    EXPECT_EQ(e.server.plainRequests(), 0);
    EXPECT_TRUE(releaseDirs().isEmpty());

    // The manifest itself redirected to http: the same.
    e.server.setReply("/m/desktop-update.json",
                      HttpsReply::redirect(e.server.plainUrl("/desktop-update.json").toEncoded()));
    EXPECT_EQ(e.run(e.server.url("/m/desktop-update.json").toString()).outcome, DesktopSelfUpdateOutcome::failed);
    EXPECT_EQ(e.server.plainRequests(), 0);
}

TEST(DesktopSelfUpdate, StalledBodyFails)
{
    Env e;
    HttpsReply stalled = HttpsReply::streamed(64 * 1024);
    // Sends 1000 of the 65536 bytes and then goes silent with the connection open. The manifest
    // digest covers the whole body, so the stall is what ends the run.
    stalled.stallAfter = 1000;
    e.server.setReply("/a.AppImage", stalled);
    e.serveManifest(artifact(e.server.url("/a.AppImage"), sha256Of(stalled.streamedBytes())));
    EXPECT_EQ(e.run(e.manifestLink()).outcome, DesktopSelfUpdateOutcome::failed);
    EXPECT_TRUE(releaseDirs().isEmpty());
}

// The update button over a stalled body that times out, and over one whose
// server goes away mid-body after the button is gone (as the gate drops it):
// the run ends idle and leaves the heap sound. Each case runs twice: a
// reference released twice shows as a double free on a later run.
TEST(DesktopSelfUpdate, StalledOrDroppedDownloadFromTheButtonEndsCleanly)
{
    for (int round = 0; round < 2; ++round) {
        for (const bool drop : {false, true}) {
            SCOPED_TRACE(drop ? "dropped" : "stalled");
            removeReleaseDirs();
            auto server = std::make_unique<TestHttpsServer>();
            HttpsReply stalled = HttpsReply::streamed(64 * 1024);
            stalled.stallAfter = 1000;
            server->setReply("/a.AppImage", stalled);
            server->setReply(
                "/desktop-update.json",
                HttpsReply::page(manifestFor(artifact(server->url("/a.AppImage"), sha256Of(stalled.streamedBytes())))));
            LinuxSelfUpdateOptions options;
            options.openerOwner = ::getuid();
            // In the drop case the timeout is far too long to fire, so only the loss of button and
            // server can end the run. In the stall case 300 ms lets it fire on its own.
            options.limits.artifactStallTimeout = drop ? 600s : 300ms;
            DesktopUpdateActionInputs inputs;
            inputs.updateUrl = server->url("/desktop-update.json").toString();
            inputs.label = QStringLiteral("Update");
            inputs.platform = linuxSelfUpdatePlatform(options);
            auto state = std::make_unique<DesktopUpdateActionState>(std::move(inputs));
            // Becomes null when the state object is destroyed, without keeping it alive.
            QPointer<DesktopUpdateActionState> watch(state.get());
            state->press();
            // Exactly 1000 bytes is the point where the server stalls, so both cases continue from
            // the middle of the body.
            ASSERT_TRUE(waitUntil([&] { return state->progress() && state->progress()->receivedBytes == 1000; }));
            if (drop) {
                // The button goes first and the server second: the connection then breaks when the
                // object that started the run no longer exists.
                state.reset();
                server.reset();
                drainEvents();
                EXPECT_TRUE(watch.isNull());
            } else {
                ASSERT_TRUE(waitUntil([&] { return !state->busy(); }));
                EXPECT_FALSE(state->progress());
                state.reset();
                server.reset();
            }
            drainEvents();
            // The clean-up may finish only in later events, after the button is gone, so the empty
            // directory is waited for.
            EXPECT_TRUE(waitUntil([] { return releaseDirs().isEmpty(); }));
        }
    }
}

TEST(DesktopSelfUpdate, MaximumSizeIsInclusive)
{
    Env e;
    // 307207 bytes. The first pass sends exactly that many and is accepted, the second sends
    // 307208 and must fail.
    constexpr qint64 limit = 300 * 1024 + 7;
    for (const qint64 size : {limit, limit + 1}) {
        // No size in the manifest, no length announced: only the running count can stop it.
        HttpsReply reply = HttpsReply::streamed(size);
        reply.announceLength = false;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        e.server.setReply("/a.deb", reply);
        e.serveManifest(artifact(e.server.url("/a.deb"), sha256Of(reply.streamedBytes())));
        // Otherwise events of the previous pass would be checked again.
        e.progress.clear();
        const DesktopSelfUpdateOutcome outcome = e.run(e.manifestLink(), limit).outcome;
        EXPECT_EQ(outcome, size == limit ? DesktopSelfUpdateOutcome::started : DesktopSelfUpdateOutcome::failed)
            << size;
        // Holds for the failing pass too: the byte beyond the limit is never reported as received.
        for (const auto &p : e.progress)
            EXPECT_LE(p.receivedBytes, limit);
    }
    // The announced length alone is refused before any byte is written.
    HttpsReply announced = HttpsReply::streamed(limit + 1);
    e.server.setReply("/a.deb", announced);
    e.serveManifest(artifact(e.server.url("/a.deb"), sha256Of(announced.streamedBytes())));
    e.progress.clear();
    EXPECT_EQ(e.run(e.manifestLink(), limit).outcome, DesktopSelfUpdateOutcome::failed);
    // Just the manifest event. The refusal comes before even the download event at 0 bytes.
    EXPECT_EQ(e.progress.size(), 1u);
}

TEST(DesktopSelfUpdate, ManifestShapes)
{
    // Has the shape of a SHA-256 in hex, 64 digits; parsing a manifest downloads nothing, so it
    // need not match any file.
    const QString digest(64, QLatin1Char('a'));
    // Top-level artifact under its platform, later platform entries replace earlier ones.
    const DesktopUpdateManifest top = DesktopUpdateManifest::parse(
        QStringLiteral(R"({"url":"https://h/x.deb","sha256":"%1","size":"12","os":" Darwin ","filename":"x.deb"})")
            .arg(digest));
    // " Darwin " is trimmed, compared without regard to case and found under "mac"; the next
    // checks reach the same entry as "macos" and "osx". The size is read although it is given as a
    // string.
    ASSERT_TRUE(top.artifactFor(QStringLiteral("mac")));
    EXPECT_EQ(top.artifactFor(QStringLiteral("macos"))->sizeBytes, 12);
    EXPECT_EQ(top.artifactFor(QStringLiteral("osx"))->fileName, "x.deb");
    const DesktopUpdateManifest listed = DesktopUpdateManifest::parse(
        QStringLiteral(R"({"platforms":{"win64":{"downloadUrl":"https://h/w.exe","size":3.9},"":{},"linux":1}})"));
    // The key "win64" is stored as "windows". The entries with an empty key or a value that is no
    // object are skipped without spoiling the valid one, which is kept even though it has no
    // digest.
    EXPECT_EQ(listed.artifacts().keys(), QStringList{"windows"});
    // A fractional size is cut, not rounded: 3.9 gives 3.
    EXPECT_EQ(listed.artifactFor(QStringLiteral("windows"))->sizeBytes, 3);
    // Skipping bad entries has a limit: a manifest left with no usable artifact throws, as the
    // last of these does.
    for (const char *bad : {"[]", "{}", "not json", R"({"platforms":{"linux":[]}})"})
        EXPECT_THROW(DesktopUpdateManifest::parse(QString::fromUtf8(bad)), FormatException) << bad;
}

TEST(DesktopSelfUpdate, FileNamesAndInstallerPlans)
{
    // Pairs of input and expected name. Outer spaces go and each separator, reserved or control
    // character becomes one underscore. The second input passes its length of 15 because the NUL
    // inside would otherwise end the string. Blank names and the directory names "." and ".." get
    // the default name.
    const std::vector<std::pair<QString, QString>> names{
        {"  a/b\\c:d*e?f\"g<h>i|j.deb ", "a_b_c_d_e_f_g_h_i_j.deb"},
        {QString::fromUtf8("x\0y\ny\x7f.AppImage", 15), "x_y_y_.AppImage"},
        {"   ", "tavin-update"},
        {".", "tavin-update"},
        {"..", "tavin-update"},
    };
    for (const auto &[in, out] : names)
        EXPECT_EQ(sanitizeUpdateFileName(in), out) << in.toStdString();
    // The letter takes two bytes in UTF-8, so the name is 300 * 2 + 7 = 607 bytes long. The limit
    // of 200 is in bytes: beside the 7 of the ending, at most 96 letters fit.
    const QString longName = QString(300, QChar(0x0436)) + QStringLiteral(".tar.gz");
    const QString cut = sanitizeUpdateFileName(longName);
    EXPECT_LE(cut.toUtf8().size(), 200);
    // The cut is taken from the stem and the double ending survives whole, since the installer
    // plan is chosen by the ending.
    EXPECT_TRUE(cut.endsWith(QStringLiteral(".tar.gz")));

    const QString opener = QStringLiteral("/usr/bin/xdg-open");
    // The ending is matched without regard to case. An AppImage is made executable, while the
    // packages below are handed to the opener.
    EXPECT_TRUE(installerPlanFor("/t/Tavin.APPIMAGE", {}, opener).makeExecutable);
    EXPECT_EQ(installerPlanFor("/t/x.tar.xz", {}, opener).executable, opener);
    // The path has no ending, so the format decides, after trimming and ignoring case.
    EXPECT_EQ(installerPlanFor("/t/x", " RPM ", opener).arguments, QStringList{"/t/x"});
    EXPECT_THROW(installerPlanFor("/t/x.zip", {}, opener), UnsupportedUpdateArtifact);
    // With neither ending nor format there is nothing to choose by. In a full run such an artifact
    // ends as fallbackToExternal.
    EXPECT_THROW(installerPlanFor("/t/x", {}, opener), UnsupportedUpdateArtifact);

    // Outer spaces and case are ignored, and "desktop-update" in the path is enough without a
    // .json ending.
    EXPECT_TRUE(isSelfUpdateManifestUrl(" HTTPS://h/a/Desktop-Update/latest "));
    EXPECT_TRUE(isSelfUpdateManifestUrl("https://h/appcast/x"));
    // The ending would qualify, but the scheme is not https; the next link is the reverse, https
    // with nothing in its path that marks a manifest.
    EXPECT_FALSE(isSelfUpdateManifestUrl("http://h/x.json"));
    EXPECT_FALSE(isSelfUpdateManifestUrl("https://h/download"));
}
