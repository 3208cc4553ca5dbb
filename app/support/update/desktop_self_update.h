#pragma once

// The desktop self-update: an https update manifest names the Linux artifact,
// its size and SHA-256; the artifact is streamed into a fresh private
// directory, hashed as it arrives, and handed to an installer only once its
// digest equals the manifest's. Anything that is not a usable manifest sends
// the caller to the browser instead.
//
// Every fetch follows only https redirects; failures name the address by
// scheme and host only (a signed link carries credentials in its query). The
// installer plan is checked before the download, so an artifact this platform
// cannot install is never fetched. An AppImage is made 0700 and started;
// packages and archives go to /usr/bin/xdg-open only when it is root-owned and
// not writable by group or others.

#include "core/app_exception.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

class QJsonObject;

namespace tavin {

enum class DesktopSelfUpdateProgressPhase { fetchingManifest, downloadingArtifact, verifyingArtifact, readyToInstall };

struct DesktopSelfUpdateProgress {
    DesktopSelfUpdateProgressPhase phase = DesktopSelfUpdateProgressPhase::fetchingManifest;
    qint64 receivedBytes = 0;
    std::optional<qint64> totalBytes;
    QString fileName;

    bool operator==(const DesktopSelfUpdateProgress &) const = default;
};

using DesktopSelfUpdateProgressCallback = std::function<void(const DesktopSelfUpdateProgress &)>;

enum class DesktopSelfUpdateOutcome { started, fallbackToExternal, unavailable, failed };

struct DesktopSelfUpdateResult {
    DesktopSelfUpdateOutcome outcome = DesktopSelfUpdateOutcome::failed;
    // The verification message for a size or digest mismatch, else empty.
    QString message;
};

struct DesktopUpdateArtifact {
    QString url;
    QString sha256;
    QString format;
    std::optional<qint64> sizeBytes;
    QString fileName;

    static DesktopUpdateArtifact parse(const QJsonObject &object);
};

// Platform key (normalised) to artifact; never empty.
class DesktopUpdateManifest {
public:
    // Throws FormatException for text that is not a JSON object with artifacts.
    static DesktopUpdateManifest parse(const QString &text);
    std::optional<DesktopUpdateArtifact> artifactFor(const QString &platform) const;
    const QMap<QString, DesktopUpdateArtifact> &artifacts() const { return m_artifacts; }

private:
    QMap<QString, DesktopUpdateArtifact> m_artifacts;
};

// A size or digest that does not match the manifest.
class UpdateVerificationException : public AppException {
public:
    using AppException::AppException;
};

// An artifact format this platform cannot install.
class UnsupportedUpdateArtifact : public AppException {
public:
    using AppException::AppException;
};

struct InstallerLaunchPlan {
    QString executable;
    QStringList arguments;
    bool makeExecutable = false;
};

// Trim and lower-case; mac/darwin/osx -> macos, win/win32/win64 -> windows, appimage -> linux.
QString normalizeUpdatePlatformKey(const QString &key);
// Path separators, reserved characters, NUL and control characters become
// "_"; at most 200 UTF-8 bytes with the extension kept; empty, "." or ".."
// gives "tavin-update".
QString sanitizeUpdateFileName(const QString &name);
// An https link whose path ends in ".json" or names a manifest.
bool isSelfUpdateManifestUrl(const QString &link);
// appimage: the file itself, made executable; deb, rpm, tar.gz, tar.xz, tgz:
// the opener with the path; else UnsupportedUpdateArtifact.
InstallerLaunchPlan installerPlanFor(const QString &downloadedPath, const QString &format, const QString &opener);

struct DesktopSelfUpdateLimits {
    std::chrono::milliseconds manifestTimeout{30000};
    qint64 maxManifestBytes = 1024 * 1024;
    // Without a byte of the artifact for this long the download fails.
    std::chrono::milliseconds artifactStallTimeout{60000};
    int maxRedirects = 10;
};

// The platform's operations, handed down from the root view.
struct DesktopSelfUpdatePlatform {
    QString platform = QStringLiteral("linux");
    std::function<QCoro::Task<QString>(QUrl)> fetchManifest;
    std::function<QCoro::Task<>(InstallerLaunchPlan)> startInstaller;
    // The desktop's file opener: absolute, root-owned, not writable by group or others.
    QString opener = QStringLiteral("/usr/bin/xdg-open");
    DesktopSelfUpdateLimits limits;
    qint64 maxArtifactBytes = 1024LL * 1024 * 1024;
};

struct LinuxSelfUpdateOptions {
    QString opener = QStringLiteral("/usr/bin/xdg-open");
    // The owner the opener must have (root; tests give their own uid).
    uid_t openerOwner = 0;
    DesktopSelfUpdateLimits limits;
};

// {linux, fetchUpdateManifest, startUpdateInstaller} with these options.
DesktopSelfUpdatePlatform linuxSelfUpdatePlatform(LinuxSelfUpdateOptions options = {});

// GET over https only (every redirect checked), within the limits; the body
// as UTF-8 text (malformed input is a FormatException).
QCoro::Task<QString> fetchUpdateManifest(QUrl url, DesktopSelfUpdateLimits limits);
// Makes the file 0700 when asked, checks the opener when it is the one to
// run, then starts the executable detached, without a shell.
QCoro::Task<> startUpdateInstaller(InstallerLaunchPlan plan, LinuxSelfUpdateOptions options);

class DesktopSelfUpdateService {
public:
    explicit DesktopSelfUpdateService(qint64 maxArtifactBytes = 1024LL * 1024 * 1024,
                                      DesktopSelfUpdateLimits limits = {});

    // Streams the artifact into a new tavin-release-* directory of the system's
    // temporary directory, hashing each chunk as it is written; gives the path
    // of the verified file. On any failure the part file and the then-empty
    // directory are removed.
    QCoro::Task<QString> download(QUrl url, QString expectedSha256, std::optional<qint64> expectedSize,
                                  QString fileName, DesktopSelfUpdateProgressCallback onProgress);

private:
    qint64 m_maxArtifactBytes;
    DesktopSelfUpdateLimits m_limits;
};

// The whole flow; never fails.
QCoro::Task<DesktopSelfUpdateResult> runDesktopSelfUpdate(DesktopSelfUpdatePlatform platform, QString link,
                                                          DesktopSelfUpdateProgressCallback onProgress);

} // namespace tavin
