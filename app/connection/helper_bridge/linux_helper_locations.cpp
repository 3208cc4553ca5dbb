/*
 * Builds each path from the executable's directory, the environment and the overrides, then looks
 * at the disk to choose between candidates. A non-empty override wins over the matching lookup.
 * The packaged helper is the reference: the installed copy is chosen only while its bytes are the
 * same, so a changed package falls back to the packaged one. Results are not cached, so a later
 * call sees files that were installed or replaced in between.
 */
#include "connection/helper_bridge/linux_helper_locations.h"

#include "connection/helper_bridge/helper_bridge_texts.h"

#include "core/app_exception.h"
#include "core/logger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tavin {

namespace {

// Feeds the open file to the hash as a stream, so the contents are never held in memory whole. An
// empty optional means the file could not be opened or read, which keeps a failed read apart from
// a real digest.
std::optional<QByteArray> sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

QString trimmedEnv(const char *name) { return qEnvironmentVariable(name).trimmed(); }

} // namespace

QString LinuxHelperLocations::executableDirectory() const
{
    if (!m_overrides.executableDirectory.isEmpty())
        return m_overrides.executableDirectory;
    // The kernel's link names the running binary whatever the current directory or argv[0] is. An
    // empty target, as when /proc is not mounted, leads to the path Qt reports.
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!target.isEmpty()) {
        // canonicalFilePath() is empty for a path that does not exist. If the binary was replaced
        // while running, the link reads like "/opt/app/prog (deleted)"; the raw target is then
        // used, and its directory still comes out as /opt/app.
        const QString resolved = QFileInfo(target).canonicalFilePath();
        return QFileInfo(resolved.isEmpty() ? target : resolved).absolutePath();
    }
    const QString reported = QCoreApplication::applicationFilePath();
    const QString resolved = QFileInfo(reported).canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? reported : resolved).absolutePath();
}

QString LinuxHelperLocations::applicationSupportDirectory() const
{
    if (!m_overrides.applicationSupportDirectory.isEmpty())
        return m_overrides.applicationSupportDirectory;
    // The generic location carries no application name, so the identifier is appended here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + QLatin1String(kApplicationId);
}

QString LinuxHelperLocations::bundledHelperPath() const
{
    return executableDirectory() + QLatin1Char('/') + QLatin1String(kHelperName);
}

QString LinuxHelperLocations::requireBundledHelperPath() const
{
    const QString path = bundledHelperPath();
    if (!QFileInfo::exists(path))
        throw StateError(QString::fromUtf8(helper_bridge_texts::helperMissing).arg(path));
    return path;
}

// Starts from HOME, not from applicationSupportDirectory(), so XDG_DATA_HOME or that override
// affects the result only when HOME is unset or blank.
QString LinuxHelperLocations::installedHelperPath() const
{
    const QString home = trimmedEnv("HOME");
    if (!home.isEmpty()) {
        return home + QStringLiteral("/.local/share/") + QLatin1String(kApplicationId) + QLatin1Char('/')
            + QLatin1String(kHelperName);
    }
    return applicationSupportDirectory() + QLatin1Char('/') + QLatin1String(kHelperName);
}

bool LinuxHelperLocations::isInstalledHelperCurrent(const QString &installed, const QString &packaged)
{
    const QFileInfo a(installed), b(packaged);
    // Comparing sizes first avoids hashing two files that cannot be equal.
    if (!a.exists() || !b.exists() || a.size() != b.size())
        return false;
    const auto left = sha256Of(installed);
    const auto right = sha256Of(packaged);
    // Both digests must be present: two empty optionals compare equal, so two unreadable files
    // would otherwise pass as the same.
    return left && right && *left == *right;
}

// Throws when the packaged helper is missing, even if an installed copy exists, because there is
// then nothing to compare that copy with.
QString LinuxHelperLocations::resolveHelperPath() const
{
    const QString packaged = requireBundledHelperPath();
    const QString installed = installedHelperPath();
    return isInstalledHelperCurrent(installed, packaged) ? installed : packaged;
}

QString LinuxHelperLocations::resolveXrayLibraryPath() const
{
    // The helper accepts only an absolute path to a regular file.
    const auto usable = [](const QString &path) {
        // isFile() follows links and would accept a link to a regular file, so links are excluded
        // separately.
        const QFileInfo info(path);
        return info.isFile() && !info.isSymLink();
    };
    const QString bundled = executableDirectory() + QStringLiteral("/data/") + QLatin1String(kAssetDirectory)
        + QStringLiteral("/assets/xray/linux/libXray.so");
    if (usable(bundled))
        return QFileInfo(bundled).absoluteFilePath();
    const QString base = m_overrides.workingDirectory.isEmpty() ? QDir::currentPath() : m_overrides.workingDirectory;
    const QString relative = QDir(base).absoluteFilePath(QStringLiteral("assets/xray/linux/libXray.so"));
    if (usable(relative))
        return relative;
    throw StateError(QString::fromUtf8(helper_bridge_texts::coreLibraryMissing));
}

QString LinuxHelperLocations::assetRoot() const
{
    if (!m_overrides.assetRoot.isEmpty())
        return m_overrides.assetRoot;
    const QString packaged = executableDirectory() + QStringLiteral("/data/") + QLatin1String(kAssetDirectory);
    if (QFileInfo(packaged).isDir())
        return packaged;
    // ":" is the root of Qt's resource system, so the geo data is then read from paths such as
    // ":/assets/xray/common/geoip.dat".
    return QStringLiteral(":");
}

// Handles each file in its own try block, so a failure with one is logged and the other is still
// attempted. Errors do not reach the caller.
void LinuxHelperLocations::installGeoData(const QString &directory) const
{
    QDir().mkpath(directory);
    for (const char *name : {"geoip.dat", "geosite.dat"}) {
        const QString fileName = QLatin1String(name);
        const QString target = directory + QLatin1Char('/') + fileName;
        try {
            const QFileInfo existing(target);
            // An empty file counts as missing and is replaced. One with content is kept without
            // comparing it to the asset.
            if (existing.exists() && existing.size() > 0)
                continue;
            QFile asset(assetRoot() + QStringLiteral("/assets/xray/common/") + fileName);
            if (!asset.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("Unable to load asset: ") + asset.fileName());
            const QByteArray bytes = asset.readAll();
            // QSaveFile writes to a temporary file and renames it on commit. A short or failed
            // write therefore leaves no partial target, which the size check above would accept on
            // the next run.
            QSaveFile out(target);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                throw AppException(QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + out.errorString());
            logLine(QStringLiteral("📁 Copied ") + fileName + QStringLiteral(" to ") + target);
        } catch (...) {
            logLine(QStringLiteral("⚠️ Failed to copy geo file: ") + textFormOf(std::current_exception()));
        }
    }
}

QString LinuxHelperLocations::temporaryDirectory()
{
    const QString dir = qEnvironmentVariable("TMPDIR");
    return dir.isEmpty() ? QStringLiteral("/tmp") : dir;
}

} // namespace tavin
