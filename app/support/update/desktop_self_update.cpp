/*
 * Carries an update from a manifest link to a started installer. runDesktopSelfUpdate() leads: it
 * fetches and parses the manifest, picks the platform's artifact, checks that it can be installed,
 * downloads and hashes it, and starts the installer. Both transfers run through httpsGet(), which
 * hands headers and chunks to its caller's handlers. Steps report trouble by throwing, and the
 * exception's type decides the outcome: an unusable manifest or artifact kind ends as
 * fallbackToExternal, a failed check or transfer as failed. After a successful start the
 * downloaded file stays on disk.
 */
#include "support/update/desktop_self_update.h"

#include "core/async.h"
#include "core/logger.h"
#include "settings/link_launcher.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace tavin {

namespace {

// Returns the value of the first key that is present and not null, as trimmed text; later keys are
// then not looked at, even if that value is empty. So {"url": "", "downloadUrl": "x"} read with
// both names gives an empty string. Numbers and booleans become their text, objects and arrays
// compact JSON.
QString jsonText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (value.isString())
            return value.toString().trimmed();
        if (value.isObject())
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)).trimmed();
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)).trimmed();
        return value.toVariant().toString().trimmed();
    }
    return {};
}

// Accepts a number or a text holding one, and the first key present decides. 12.9 is cut to 12 and
// "12" gives 12, while "12.5" gives nothing, because toLongLong() takes whole numbers only.
std::optional<qint64> jsonInteger(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (value.isDouble()) {
            const double number = std::trunc(value.toDouble());
            // A qint64 ends near 9.22e18, and casting a double beyond its range is undefined, so
            // the cut is made a little below that.
            if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
                return std::nullopt;
            return static_cast<qint64>(number);
        }
        bool ok = false;
        const qint64 parsed = jsonText(object, {key}).toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

// 64 hex digits are the 32 bytes of a SHA-256 digest. Both cases are accepted, which fits the
// case-insensitive comparison in download().
bool isSha256Hex(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-fA-F0-9]{64}$"));
    return pattern.match(text).hasMatch();
}

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// A signed download link carries its credentials in the query (and sometimes
// the path): the log shows scheme and host only.
TypedException httpError(const QString &message, const QUrl &url)
{
    return TypedException(QStringLiteral("HttpException"), message + QStringLiteral(" ") + linkForLog(url.toString()));
}

// Removes a verified download that will not be installed, and its directory
// once empty (only the one this run made).
void discardDownload(const QString &path)
{
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

// The extension kept through a cut: the double ones the installer plan knows, else the last.
QString extensionOf(const QString &name)
{
    // "tool.tar.gz" keeps ".tar.gz", which is 7 characters like ".tar.xz". The name must be longer
    // than that, so that something is left as a stem.
    const QString lower = name.toLower();
    for (const char *twin : {".tar.gz", ".tar.xz"}) {
        if (lower.endsWith(QLatin1String(twin)) && name.size() > 7)
            return name.right(7);
    }
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start marks a hidden file and not an extension. A tail of more than 32
    // characters, dot included, is not kept either; the name is then simply cut at its end.
    if (dot <= 0 || name.size() - dot > 32)
        return {};
    return name.mid(dot);
}

// The longest prefix of `text` within `bytes` UTF-8 bytes, whole code points only.
QString utf8Prefix(const QString &text, qsizetype bytes)
{
    QString out;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units, and cutting between them
        // would leave half a character. Both are measured and added as one: with 5 bytes of room,
        // two emoji of 4 bytes each give one emoji.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString unit = pair ? text.mid(i, 2) : text.mid(i, 1);
        const qsizetype size = unit.toUtf8().size();
        if (used + size > bytes)
            break;
        out += unit;
        used += size;
        i += pair ? 1 : 0;
    }
    return out;
}

// Shared by the coroutine and the signal handlers of the reply. It is held by shared_ptr because
// the reply is deleted later than the coroutine ends, and its handlers may still run in between.
struct GetState {
    std::exception_ptr failure;
    bool headersSeen = false;
    // The fetch has ended: late signals touch nothing of it.
    bool closed = false;
};

// Closes the transfer forcibly however the fetch ends.
struct ReplyCloser {
    QNetworkAccessManager *manager;
    QNetworkReply *reply;
    std::shared_ptr<GetState> state;
    ~ReplyCloser()
    {
        // Set before abort(), which emits its signals at once: the handlers then see that the
        // fetch is over and return.
        state->closed = true;
        if (!reply->isFinished())
            reply->abort();
        // Deleted later and not directly, because this may run inside the reply's own finished
        // signal, which is what resumes the coroutine.
        reply->deleteLater();
        manager->deleteLater();
    }
};

// The caller's part of a transfer. onHeaders runs once, before the first chunk, and an exception
// from either handler ends the transfer and comes out of httpsGet().
struct GetHandlers {
    // Status already checked as 2xx; may throw.
    std::function<void(QNetworkReply *)> onHeaders;
    // Each chunk as it comes; may throw.
    std::function<void(const QByteArray &)> onChunk;
};

// One GET on a manager of its own: https at every hop, no content coding,
// chunks handed over as they arrive. `total` limits the whole transfer,
// `idle` the time without data.
// What a download may hold in memory ahead of its consumer.
constexpr qint64 kReadAheadBytes = 4 * 1024 * 1024;

// The handlers run inside Qt signals, and an exception must not pass through those. So fail()
// stores it and aborts the reply, the abort ends the wait, and the stored exception is thrown
// again from the coroutine, where the caller can catch it.
QCoro::Task<> httpsGet(QUrl url, const DesktopSelfUpdateLimits &limits, std::optional<std::chrono::milliseconds> total,
                       std::chrono::milliseconds idle, QString failureText, GetHandlers handlers)
{
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed() is emitted, which gives the
    // handler below the chance to look at the target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    // QNAM would inflate gzip silently: size and digest must be the served file's.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(static_cast<int>(idle.count()));
    QNetworkReply *reply = manager->get(request);
    // QNAM's network thread would otherwise keep reading ahead of the hashing
    // and writing here: memory would grow with the download.
    reply->setReadBufferSize(kReadAheadBytes);
    auto state = std::make_shared<GetState>();
    ReplyCloser closer{manager, reply, state};
    auto fail = [reply, state](std::exception_ptr error) {
        // The first error is the one kept, since aborting can bring further signals after it.
        if (state->closed)
            return;
        if (!state->failure)
            state->failure = error;
        reply->abort();
    };
    auto statusOk = [reply, failureText, url]() {
        // A reply without a status reads as 0 and so counts as a failure too.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            throw httpError(failureText, url);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, state, fail](const QUrl &target) {
        if (state->closed)
            return;
        if (!isHttps(target)) {
            fail(std::make_exception_ptr(StateError(QStringLiteral("Update redirect leaves https."))));
            return;
        }
        emit reply->redirectAllowed();
    });
    // The headers once, then every chunk that is there; may throw.
    auto deliver = [reply, state, statusOk, handlers]() {
        // deliver() runs for every readyRead and once more at the end; the flag keeps the status
        // check and onHeaders to a single run.
        if (!state->headersSeen) {
            state->headersSeen = true;
            statusOk();
            handlers.onHeaders(reply);
        }
        // Reads until nothing is left, in pieces of at most 256 KiB. The reply's buffer is
        // bounded, so data left in it would hold up the rest of the transfer.
        while (reply->bytesAvailable() > 0)
            handlers.onChunk(reply->read(256 * 1024));
    };
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, state, fail, deliver]() {
        if (state->failure || state->closed)
            return;
        try {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The body of a redirect answer is thrown away. Passing it on would run the status
            // check against a 3xx and end the fetch before the redirect is followed.
            if (status >= 300 && status < 400) {
                reply->readAll();
                return;
            }
            deliver();
        } catch (...) {
            fail(std::current_exception());
        }
    });
    if (total) {
        // The reply is the timer's context, so the timer dies with it and cannot fire into a
        // finished fetch.
        QTimer::singleShot(*total, reply, [fail]() {
            fail(std::make_exception_ptr(StateError(QStringLiteral("Update request timed out."))));
        });
    }

    // A reply that has already finished does not emit finished again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    // Looked at before reply->error(), which after fail() would only tell of the abort and not of
    // its cause.
    if (state->failure)
        std::rethrow_exception(state->failure);
    // Errors no handler recorded. With a 404 the status check throws the plain message; when the
    // connection breaks after a 200 the check passes, and the error's name is added instead.
    if (reply->error() != QNetworkReply::NoError) {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            statusOk();
        // The error's name, not its text: Qt's text quotes the whole address.
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        throw httpError(failureText + QStringLiteral(" (") + QString::fromLatin1(name ? name : "network error")
                            + QStringLiteral(")"),
                        url);
    }
    // An empty body brings no readyRead.
    deliver();
}

// Requires an absolute path to a regular file that belongs to `owner` and that neither its group
// nor others may write: mode 0755 passes, 0775 does not. stat() follows symbolic links, so the
// owner and mode judged are those of the target.
bool isTrustedOpener(const QString &path, uid_t owner)
{
    if (!QFileInfo(path).isAbsolute())
        return false;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The plan for the verified file, the last progress, then the installer's start.
QCoro::Task<> startInstallerOf(DesktopSelfUpdatePlatform platform, QString path, QString format, QString fileName,
                               DesktopSelfUpdateProgressCallback onProgress)
{
    // Made before the progress call, because it throws for an unknown kind and readyToInstall
    // should not be reported then.
    const InstallerLaunchPlan plan = installerPlanFor(path, format, platform.opener);
    if (onProgress)
        onProgress({DesktopSelfUpdateProgressPhase::readyToInstall, 0, std::nullopt, fileName});
    co_await platform.startInstaller(plan);
}

} // namespace

// Checks nothing: missing fields become empty strings or no size. runDesktopSelfUpdate() and
// download() judge the values afterwards.
DesktopUpdateArtifact DesktopUpdateArtifact::parse(const QJsonObject &object)
{
    DesktopUpdateArtifact artifact;
    artifact.url = jsonText(object, {"url", "downloadUrl", "download_url"});
    artifact.sha256 = jsonText(object, {"sha256", "sha256Digest"});
    artifact.format = jsonText(object, {"format", "type"});
    artifact.sizeBytes = jsonInteger(object, {"sizeBytes", "size"});
    artifact.fileName = jsonText(object, {"fileName", "filename"});
    return artifact;
}

// Accepts two shapes, a "platforms" object with an entry per system and a flat root with its own
// "url", and both may be present. Text that is not a JSON object, or that yields no artifact at
// all, is a FormatException.
DesktopUpdateManifest DesktopUpdateManifest::parse(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatException(QStringLiteral("Desktop update manifest must be an object."));
    const QJsonObject root = document.object();
    DesktopUpdateManifest manifest;
    const QJsonValue platforms = root.value(QLatin1String("platforms"));
    if (platforms.isObject()) {
        const QJsonObject entries = platforms.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QString key = normalizeUpdatePlatformKey(it.key().trimmed());
            // An unusable entry is skipped, so one bad platform does not cost the others their
            // update.
            if (key.isEmpty() || !it.value().isObject())
                continue;
            manifest.m_artifacts.insert(key, DesktopUpdateArtifact::parse(it.value().toObject()));
        }
    }
    if (!jsonText(root, {"url"}).isEmpty()) {
        QString key = normalizeUpdatePlatformKey(jsonText(root, {"platform", "os"}));
        // A flat manifest that names no system is stored as "current", the key
        // runDesktopSelfUpdate() tries when its own platform has no entry.
        if (key.isEmpty())
            key = QStringLiteral("current");
        // Inserted last, so it replaces an entry of the same key: with "appimage" under
        // "platforms" and "os": "linux" at the root, both become "linux" and the root's artifact
        // stays.
        manifest.m_artifacts.insert(key, DesktopUpdateArtifact::parse(root));
    }
    if (manifest.m_artifacts.isEmpty())
        throw FormatException(QStringLiteral("Desktop update manifest has no artifacts."));
    return manifest;
}

std::optional<DesktopUpdateArtifact> DesktopUpdateManifest::artifactFor(const QString &platform) const
{
    // The same normalizing as in parse(), without which an alias would miss its entry.
    const auto it = m_artifacts.constFind(normalizeUpdatePlatformKey(platform));
    if (it == m_artifacts.constEnd())
        return std::nullopt;
    return *it;
}

// Brings the spellings of a system to one key: " Darwin " gives "macos", "win64" gives "windows"
// and "appimage" gives "linux". A name it does not know comes back trimmed and in lower case.
QString normalizeUpdatePlatformKey(const QString &key)
{
    const QString lower = key.trimmed().toLower();
    if (lower == QLatin1String("mac") || lower == QLatin1String("darwin") || lower == QLatin1String("osx"))
        return QStringLiteral("macos");
    if (lower == QLatin1String("win") || lower == QLatin1String("win32") || lower == QLatin1String("win64"))
        return QStringLiteral("windows");
    if (lower == QLatin1String("appimage"))
        return QStringLiteral("linux");
    return lower;
}

// Makes a single file name out of a text from the manifest or the link: "a/b:c.deb" becomes
// "a_b_c.deb". With both slashes replaced, and "." and ".." refused below, the name cannot point
// out of the download directory.
QString sanitizeUpdateFileName(const QString &name)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString safe = name.trimmed();
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        // Besides the reserved characters this replaces the control characters: below 0x20, DEL at
        // 0x7f, and 0x80 to 0x9f.
        if (reserved.contains(c) || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            c = QLatin1Char('_');
    }
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        return QStringLiteral("tavin-update");
    // Linux file systems commonly allow 255 bytes for a name, and download() still appends
    // ".part". The limit counts UTF-8 bytes, not characters.
    constexpr qsizetype maxBytes = 200;
    if (safe.toUtf8().size() > maxBytes) {
        const QString extension = extensionOf(safe);
        const QString stem = safe.left(safe.size() - extension.size());
        // The stem gives way and the extension stays, because installerPlanFor() may have to read
        // the kind from it. A plain name of 250 letters plus ".deb" keeps 196 letters and the 4 of
        // the extension.
        safe = utf8Prefix(stem, maxBytes - extension.toUtf8().size()) + extension;
    }
    return safe;
}

// Tells a manifest link from an ordinary download page by its path alone; the query is not looked
// at. "/v2/latest.json" counts as a manifest, "/files/app.deb" does not.
bool isSelfUpdateManifestUrl(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!isHttps(url))
        return false;
    const QString path = url.path().toLower();
    return path.endsWith(QLatin1String(".json")) || path.contains(QLatin1String("desktop-update"))
        || path.contains(QLatin1String("update-manifest")) || path.contains(QLatin1String("/appcast/"));
}

// The manifest's format wins, and the file name is read only when it is blank. Throws
// UnsupportedUpdateArtifact for any other kind, also when no kind can be found. It only looks at
// strings, so it can be asked before the file exists.
InstallerLaunchPlan installerPlanFor(const QString &downloadedPath, const QString &format, const QString &opener)
{
    QString kind = format.trimmed().toLower();
    if (kind.isEmpty()) {
        // The double extensions are tried first, since the last dot of "tool.tar.gz" would give
        // just "gz", which is not in the list below.
        const QString lower = downloadedPath.toLower();
        if (lower.endsWith(QLatin1String(".tar.gz")))
            kind = QStringLiteral("tar.gz");
        else if (lower.endsWith(QLatin1String(".tar.xz")))
            kind = QStringLiteral("tar.xz");
        else if (lower.endsWith(QLatin1String(".appimage")))
            kind = QStringLiteral("appimage");
        else if (const auto dot = lower.lastIndexOf(QLatin1Char('.')); dot >= 0)
            kind = lower.mid(dot + 1);
    }
    // An AppImage is itself the program to start, so it needs the execute permission and no
    // arguments. The other kinds are passed to the opener as its one argument.
    if (kind == QLatin1String("appimage"))
        return {downloadedPath, {}, true};
    static const QStringList opened{QStringLiteral("deb"), QStringLiteral("rpm"), QStringLiteral("tar.gz"),
                                    QStringLiteral("tar.xz"), QStringLiteral("tgz")};
    if (opened.contains(kind))
        return {opener, {downloadedPath}, false};
    throw UnsupportedUpdateArtifact(QStringLiteral("Unsupported Linux update artifact: ") + kind + QStringLiteral("."));
}

DesktopSelfUpdatePlatform linuxSelfUpdatePlatform(LinuxSelfUpdateOptions options)
{
    DesktopSelfUpdatePlatform platform;
    platform.opener = options.opener;
    platform.limits = options.limits;
    // The callbacks hold their own copies of the options, because they are called long after this
    // function has returned.
    platform.fetchManifest = [limits = options.limits](QUrl url) {
        return fetchUpdateManifest(std::move(url), limits);
    };
    platform.startInstaller = [options](InstallerLaunchPlan plan) {
        return startUpdateInstaller(std::move(plan), options);
    };
    return platform;
}

QCoro::Task<QString> fetchUpdateManifest(QUrl url, DesktopSelfUpdateLimits limits)
{
    if (!isHttps(url))
        throw StateError(QStringLiteral("Update manifests are fetched over HTTPS only."));
    QByteArray body;
    GetHandlers handlers;
    handlers.onHeaders = [](QNetworkReply *) {};
    // The size is tested before the chunk is added, so body never grows past the limit. Holding
    // body by reference works because this coroutine waits for the transfer and keeps it alive.
    handlers.onChunk = [&body, max = limits.maxManifestBytes](const QByteArray &chunk) {
        if (body.size() + chunk.size() > max)
            throw StateError(QStringLiteral("Update manifest is too large."));
        body += chunk;
    };
    // The same time serves as the limit for the whole transfer and for a pause in it.
    co_await httpsGet(url, limits, limits.manifestTimeout, limits.manifestTimeout,
                      QStringLiteral("Update manifest request failed."), std::move(handlers));
    // In stateless mode a character cut off at the end counts as an error, where the default would
    // wait for further input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError())
        throw FormatException(QStringLiteral("Desktop update manifest is not valid UTF-8."));
    co_return text;
}

QCoro::Task<> startUpdateInstaller(InstallerLaunchPlan plan, LinuxSelfUpdateOptions options)
{
    // download() creates the file with mode 0600, so an AppImage cannot run until its owner gets
    // the execute bit here.
    if (plan.makeExecutable
        && !QFile::setPermissions(plan.executable,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw StateError(QStringLiteral("Could not make the update executable."));
    if (!plan.makeExecutable && !isTrustedOpener(plan.executable, options.openerOwner))
        throw StateError(QStringLiteral("The file opener is missing or not trusted: ") + plan.executable);
    // Covers the AppImage too, which skips the opener check above. A bare name would be searched
    // for in PATH and could start another program.
    if (!QFileInfo(plan.executable).isAbsolute())
        throw StateError(QStringLiteral("Installers are started by absolute path only."));
    // True means that the process was started. How the installation ends is not known here.
    if (!QProcess::startDetached(plan.executable, plan.arguments))
        throw StateError(QStringLiteral("Could not start the update installer."));
    co_return;
}

DesktopSelfUpdateService::DesktopSelfUpdateService(qint64 maxArtifactBytes, DesktopSelfUpdateLimits limits)
    : m_maxArtifactBytes(maxArtifactBytes), m_limits(limits)
{
}

// Streams the artifact into a ".part" file and hashes it on the way. The file gets its final name
// only after size and digest have matched, so a file under that name has passed both. On success
// the caller owns the file and its directory; on failure both are removed here and the exception
// goes on.
QCoro::Task<QString> DesktopSelfUpdateService::download(QUrl url, QString expectedSha256,
                                                        std::optional<qint64> expectedSize, QString fileName,
                                                        DesktopSelfUpdateProgressCallback onProgress)
{
    if (!isHttps(url))
        throw TypedException(QStringLiteral("ArgumentError"),
                             QStringLiteral("Update artifacts must be downloaded over HTTPS."), QStringLiteral("uri"));
    if (!isSha256Hex(expectedSha256))
        throw FormatException(QStringLiteral("Update checksum must be a SHA-256 digest."));
    if (expectedSize && *expectedSize < 0)
        throw FormatException(QStringLiteral("Update artifact size must be positive."));
    if (m_maxArtifactBytes < 1)
        throw FormatException(QStringLiteral("Maximum artifact size must be positive."));
    auto report = [&onProgress](DesktopSelfUpdateProgress progress) {
        if (onProgress)
            onProgress(progress);
    };

    // 0700, kept: the installer runs from here after this run has ended.
    QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/tavin-release-XXXXXX"));
    // The arguments are checked before this point, so a bad digest or size leaves nothing on disk.
    if (!directory.isValid())
        throw StateError(QStringLiteral("Could not create the update directory."));
    directory.setAutoRemove(false);
    const QString safeName = sanitizeUpdateFileName(fileName);
    const QString finalPath = directory.path() + QLatin1Char('/') + safeName;
    const QString partPath = finalPath + QStringLiteral(".part");

    QFile part;
    try {
        QFile::remove(partPath);
        // Never through a planted link, never onto an existing file.
        const int fd =
            ::open(QFile::encodeName(partPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            throw StateError(QStringLiteral("Could not create the update file."));
        // Once opened, the QFile owns the descriptor and closes it. If opening fails it is still
        // held here and must be closed by hand.
        if (!part.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw StateError(QStringLiteral("Could not open the update file."));
        }

        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 count = 0;
        std::optional<qint64> total;
        const qint64 max = m_maxArtifactBytes;
        GetHandlers handlers;
        handlers.onHeaders = [&](QNetworkReply *reply) {
            // A missing or unreadable length gives 0 and counts as not announced.
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            const std::optional<qint64> announced = length >= 1 ? std::optional<qint64>(length) : std::nullopt;
            // The total shown as progress is the manifest's size if there is one, else the
            // server's, else unknown.
            total = expectedSize ? expectedSize : announced;
            // Either size can end the transfer before a byte is written. With a limit of 100 and
            // no size in the manifest, an announced length of 120 is refused at once.
            if ((expectedSize && *expectedSize > max) || (announced && *announced > max))
                throw httpError(QStringLiteral("Update artifact is too large."), url);
            if (expectedSize && announced && *expectedSize != *announced)
                throw UpdateVerificationException(QStringLiteral("Update file size does not match the manifest."));
            report({DesktopSelfUpdateProgressPhase::downloadingArtifact, 0, total, safeName});
        };
        handlers.onChunk = [&](const QByteArray &chunk) {
            count += chunk.size();
            // Before the write: the file never holds more than the limit.
            if (count > max)
                throw httpError(QStringLiteral("Update artifact is too large."), url);
            hash.addData(chunk);
            if (part.write(chunk) != chunk.size())
                throw StateError(QStringLiteral("Could not write the update file."));
            report({DesktopSelfUpdateProgressPhase::downloadingArtifact, count, total, safeName});
        };
        // No limit on the total time: a large file on a slow line may take as long as it needs,
        // provided data keeps coming within artifactStallTimeout.
        co_await httpsGet(url, m_limits, std::nullopt, m_limits.artifactStallTimeout,
                          QStringLiteral("Update artifact request failed."), std::move(handlers));
        // Writes are buffered, so a full disk may show only here. close() returns nothing and
        // would hide it.
        if (!part.flush())
            throw StateError(QStringLiteral("Could not write the update file."));
        part.close();

        // Needed besides the check on the headers, since a server may announce no length at all.
        if (expectedSize && count != *expectedSize)
            throw UpdateVerificationException(QStringLiteral("Update file size does not match the manifest."));
        report({DesktopSelfUpdateProgressPhase::verifyingArtifact, count, total, safeName});
        const QString digest = QString::fromLatin1(hash.result().toHex());
        if (digest.compare(expectedSha256, Qt::CaseInsensitive) != 0)
            throw UpdateVerificationException(QStringLiteral("Update file verification failed."));
        QFile::remove(finalPath);
        if (!QFile::rename(partPath, finalPath))
            throw StateError(QStringLiteral("Could not move the update file into place."));
        report({DesktopSelfUpdateProgressPhase::readyToInstall, count, total, safeName});
    } catch (...) {
        // Closed first, so that the descriptor is released before the file is removed. This does
        // nothing if the file was never opened.
        part.close();
        QFile::remove(partPath);
        // Only when empty: removes the directory this run made and nothing else.
        QDir().rmdir(directory.path());
        // Thrown on unchanged, because runDesktopSelfUpdate() picks the outcome by the exception's
        // type.
        throw;
    }
    co_return finalPath;
}

// Reports its end through the returned outcome: started, failed or fallbackToExternal. Failures of
// the steps inside the try block are logged and turned into one of the last two.
QCoro::Task<DesktopSelfUpdateResult> runDesktopSelfUpdate(DesktopSelfUpdatePlatform platform, QString link,
                                                          DesktopSelfUpdateProgressCallback onProgress)
{
    const QString trimmed = link.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    // A link that is not an https manifest is no error; it is left to the external way without a
    // log line or a progress call.
    if (!isHttps(url) || !isSelfUpdateManifestUrl(trimmed))
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::fallbackToExternal, {}};
    auto report = [&onProgress](DesktopSelfUpdateProgress progress) {
        if (onProgress)
            onProgress(progress);
    };
    try {
        report({DesktopSelfUpdateProgressPhase::fetchingManifest, 0, std::nullopt, {}});
        const QString text = co_await platform.fetchManifest(url);
        const DesktopUpdateManifest manifest = DesktopUpdateManifest::parse(text);
        std::optional<DesktopUpdateArtifact> artifact = manifest.artifactFor(platform.platform);
        if (!artifact)
            artifact = manifest.artifactFor(QStringLiteral("current"));
        const QUrl artifactUrl = artifact ? QUrl(artifact->url, QUrl::StrictMode) : QUrl();
        // Without an https address and a well-formed digest the file could not be checked after
        // the download, so none is begun.
        if (!artifact || !isHttps(artifactUrl) || !isSha256Hex(artifact->sha256))
            co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::fallbackToExternal, {}};

        // The name comes from the manifest, else from the last part of the link's path, else it is
        // a fixed one.
        QString fileName = artifact->fileName;
        if (fileName.isEmpty())
            fileName = artifactUrl.fileName();
        if (fileName.trimmed().isEmpty())
            fileName = QStringLiteral("tavin-update");

        // The plan follows from the manifest's format and the file name the
        // download will have: an artifact this platform cannot install is
        // refused before up to the size limit is downloaded for nothing.
        installerPlanFor(sanitizeUpdateFileName(fileName), artifact->format, platform.opener);

        DesktopSelfUpdateService service(platform.maxArtifactBytes, platform.limits);
        const QString path =
            co_await service.download(artifactUrl, artifact->sha256, artifact->sizeBytes, fileName, onProgress);
        // Only a file whose digest matched reaches this point; one that is
        // not installed does not stay behind.
        const Outcome<void> installing =
            co_await outcomeOf(startInstallerOf(platform, path, artifact->format, fileName, onProgress));
        // The failure is caught as a value so that the file can be removed before it goes on to
        // the handlers below.
        if (installing.failure) {
            discardDownload(path);
            std::rethrow_exception(installing.failure);
        }
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::started, {}};
    } catch (const UpdateVerificationException &error) {
        // The one case whose message is handed back in the result; other failures return an empty
        // text and leave their details in the log.
        logLine(QStringLiteral("⚠️ Desktop update verification failed: ") + error.message());
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::failed, error.message()};
    } catch (const FormatException &error) {
        // Also reached from download()'s own checks: a manifest with "sizeBytes": -5 parses, is
        // refused there, and ends as a fallback.
        logLine(QStringLiteral("⚠️ Desktop update manifest unusable: ") + error.message());
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::fallbackToExternal, {}};
    } catch (const UnsupportedUpdateArtifact &error) {
        logLine(QStringLiteral("⚠️ Desktop update unusable: ") + error.message());
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::fallbackToExternal, {}};
    } catch (...) {
        // Takes what is left, such as network errors, a full disk or an installer that did not
        // start.
        logLine(QStringLiteral("⚠️ Desktop update failed: ") + textFormOf(std::current_exception()));
        co_return DesktopSelfUpdateResult{DesktopSelfUpdateOutcome::failed, {}};
    }
}

} // namespace tavin
