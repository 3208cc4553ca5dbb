#include "settings/preferences_store.h"

#include "core/app_exception.h"
#include "core/bounded_file_reader.h"
#include "core/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavin {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString scratchTemplate() { return QDir::tempPath() + QStringLiteral("/tavin-settings-XXXXXX.ini"); }

// QSettings reads only files, and caches what it parsed per path: each parse
// gets a scratch file of its own name, so no earlier parse is reused.
std::optional<QVariantMap> decodeIni(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QVariantMap();
    QTemporaryFile scratch(scratchTemplate());
    if (!scratch.open() || scratch.write(bytes) != bytes.size() || !scratch.flush())
        throw AppException(
            QStringLiteral("Could not read the settings: no scratch file (%1)").arg(scratch.errorString()));
    scratch.close();
    const QSettings settings(scratch.fileName(), QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    // Sections are parsed on first access: their errors show only now.
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    return values;
}

QByteArray encodeIni(const QVariantMap &values, const QString &path)
{
    QTemporaryFile scratch(scratchTemplate());
    if (!scratch.open())
        throw AppException(QStringLiteral("Could not write the settings file %1 (no scratch file: %2)")
                               .arg(path, scratch.errorString()));
    scratch.close();
    {
        QSettings settings(scratch.fileName(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            throw AppException(QStringLiteral("Could not write the settings file %1 (scratch file)").arg(path));
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        throw AppException(
            QStringLiteral("Could not write the settings file %1 (scratch file: %2)").arg(path, written.errorString()));
    return written.readAll();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A hard link keeps the unreadable file in place until the new one replaces
// it; where links are not possible it is renamed instead. Never replaces an
// existing name. The kept name, or the failure's reason.
struct KeptFile {
    QByteArray name;
    bool renamed = false;
    QString error;
};

QByteArray keptName(const QByteArray &target, int n)
{
    return target + ".broken" + (n == 0 ? QByteArray() : "." + QByteArray::number(n));
}

constexpr int kKeptNames = 10;

// The name keepAside would choose now.
QByteArray nextKeptName(const QByteArray &target)
{
    for (int n = 0; n < kKeptNames; ++n) {
        struct stat st {};
        const QByteArray name = keptName(target, n);
        if (::lstat(name.constData(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return QByteArray();
}

// A link to the settings file (a dotfiles checkout) stays a link: the file
// written and kept is its target.
QByteArray writtenTarget(const QString &path)
{
    const QFileInfo info(path);
    return QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : path);
}

// A save writes "<file>.saving-XXXXXX" beside the file it replaces (the Xs
// are mkostemp's letters and digits) and holds a lock on it until it is
// renamed into place or removed: a name of that form no process holds locked
// is what a save killed half-way left.
constexpr char kSavingMark[] = ".saving-";
constexpr qsizetype kRandomLetters = 6;

bool isSavingName(const char *name, const QByteArray &base)
{
    const QByteArray prefix = base + kSavingMark;
    const QByteArray given(name);
    if (given.size() != prefix.size() + kRandomLetters || !given.startsWith(prefix))
        return false;
    return std::all_of(given.cbegin() + prefix.size(), given.cend(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void removeAbandonedSaves(const QByteArray &target)
{
    const QFileInfo file(QFile::decodeName(target));
    const QByteArray base = QFile::encodeName(file.fileName());
    DIR *folder = ::opendir(QFile::encodeName(file.absolutePath()).constData());
    if (!folder)
        return;
    const int at = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isSavingName(entry->d_name, base))
            continue;
        // Never through a link, never blocking on a FIFO of that name.
        const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// The locked temporary of a save beside `target` (its name in `name`), or -1 with errno set.
int createSaving(const QByteArray &target, QByteArray &name)
{
    for (;;) {
        name = target + kSavingMark + QByteArray(kRandomLetters, 'X');
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // Where no lock can be had, no sweep removes the file either.
        if (locked != 0)
            return fd;
        // A sweep may have taken the name between its creation and the lock:
        // the name must still be this file once it is locked.
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd, &mine) == 0 && ::lstat(name.constData(), &named) == 0 && mine.st_ino == named.st_ino
            && mine.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
}

KeptFile keepAside(const QByteArray &target)
{
    KeptFile kept;
    for (int n = 0; n < kKeptNames; ++n) {
        const QByteArray name = keptName(target, n);
        if (::link(target.constData(), name.constData()) == 0) {
            kept.name = name;
            return kept;
        }
        if (errno == EEXIST)
            continue;
        if (::renameat2(AT_FDCWD, target.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
            kept.name = name;
            kept.renamed = true;
            return kept;
        }
        if (errno == EEXIST)
            continue;
        kept.error = systemError(errno);
        return kept;
    }
    kept.error = QFile::decodeName(target) + QStringLiteral(".broken and .broken.1 to .broken.9 exist already");
    return kept;
}

} // namespace

SettingsFileUnusable::SettingsFileUnusable(QString path, QString problem, Cause cause, QString where)
    : AppException(QStringLiteral("Could not write the settings file %1 (%2)").arg(path, problem)),
      m_path(std::move(path)),
      m_cause(cause),
      m_where(where.isEmpty() ? m_path : std::move(where))
{
}

PreferencesStore &PreferencesStore::instance()
{
    static PreferencesStore store(defaultFilePath());
    return store;
}

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tavin-vpn/settings.ini");
}

PreferencesStore::PreferencesStore(QString path) : m_path(std::move(path)) {}

PreferencesStore::Loaded PreferencesStore::load()
{
    if (!m_sweptAbandonedSaves) {
        m_sweptAbandonedSaves = true;
        removeAbandonedSaves(writtenTarget(m_path));
    }
    // Read afresh each time: another process may have changed the file.
    BoundedRead read = BoundedFileReader::readFile(m_path, 0, kMaxBytes, true);
    Loaded loaded;
    switch (read.status) {
    case BoundedRead::Status::missing: loaded.state = FileState::missing; return loaded;
    case BoundedRead::Status::ok: break;
    case BoundedRead::Status::tooLarge:
        loaded.state = FileState::unreadable;
        loaded.problem = read.problem(kMaxBytes);
        return loaded;
    default:
        loaded.state = FileState::unusable;
        loaded.problem = read.problem(kMaxBytes);
        loaded.notRegular = read.status == BoundedRead::Status::notRegular;
        return loaded;
    }
    if (m_cachedBytes && *m_cachedBytes == read.bytes) {
        loaded.state = FileState::ok;
        loaded.values = m_cachedValues;
        return loaded;
    }
    std::optional<QVariantMap> values = decodeIni(read.bytes);
    if (!values) {
        loaded.state = FileState::unreadable;
        loaded.problem = QStringLiteral("malformed");
        return loaded;
    }
    m_cachedBytes = std::move(read.bytes);
    m_cachedValues = *values;
    loaded.state = FileState::ok;
    loaded.values = std::move(*values);
    return loaded;
}

std::optional<PreferencesStore::Damage> PreferencesStore::damage()
{
    const Loaded loaded = load();
    if (loaded.state == FileState::ok || loaded.state == FileState::missing)
        return std::nullopt;
    Damage damage;
    damage.problem = loaded.problem;
    if (loaded.state == FileState::unreadable) {
        damage.keptOnWrite = true;
        damage.keptAs = QFile::decodeName(nextKeptName(writtenTarget(m_path)));
    }
    return damage;
}

const QVariantMap &PreferencesStore::values()
{
    static const QVariantMap none;
    Loaded loaded = load();
    if (loaded.state == FileState::missing) {
        m_cachedBytes = QByteArray();
        m_cachedValues.clear();
    } else if (loaded.state != FileState::ok) {
        // The application runs on the defaults rather than not at all; the
        // frame tells the user (damage()).
        if (m_loggedProblem != loaded.problem)
            logLine(QStringLiteral("⚠️ Could not read the settings file %1 (%2): the defaults are used")
                        .arg(m_path, loaded.problem));
        m_loggedProblem = loaded.problem;
        return none;
    }
    m_loggedProblem.clear();
    return m_cachedValues;
}

void PreferencesStore::update(const QString &key, const std::optional<QVariant> &value)
{
    const Loaded loaded = load();
    // A key is removed from what the readers see; a damaged file shows them
    // none, so a removal (a sign-out, a migrated secret) leaves it as it is.
    if (!value && loaded.state != FileState::ok)
        return;
    using Cause = SettingsFileUnusable::Cause;
    if (loaded.state == FileState::unusable)
        throw SettingsFileUnusable(m_path, loaded.problem, loaded.notRegular ? Cause::notRegular : Cause::unreadable);
    QVariantMap next = loaded.values;
    if (value)
        next.insert(key, *value);
    else if (next.remove(key) == 0)
        return;
    const QByteArray bytes = encodeIni(next, m_path);

    auto fail = [this](const QString &reason) {
        throw AppException(QStringLiteral("Could not write the settings file %1 (%2)").arg(m_path, reason));
    };
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw SettingsFileUnusable(m_path, QStringLiteral("could not create its directory"), Cause::missingFolder,
                                   info.absolutePath());
    const QByteArray target = writtenTarget(m_path);
    const QString folder = QFileInfo(QFile::decodeName(target)).absolutePath();
    // What the error says of the folder when trying again at once cannot help.
    auto failIn = [&](int code) {
        switch (code) {
        case EROFS: throw SettingsFileUnusable(m_path, systemError(code), Cause::readOnlyFolder, folder);
        case EACCES:
        case EPERM: throw SettingsFileUnusable(m_path, systemError(code), Cause::noPermission, folder);
        case ENOSPC:
        case EDQUOT: throw SettingsFileUnusable(m_path, systemError(code), Cause::diskFull, folder);
        default: fail(systemError(code));
        }
    };
    removeAbandonedSaves(target);

    // The new content goes to a private file beside the target, replacing it only when complete.
    QByteArray temporary;
    const int fd = createSaving(target, temporary);
    if (fd < 0) {
        const int code = errno;
        // A link's folder exists (the link is in it): what is missing is its target's.
        if ((code == ENOENT || code == ENOTDIR) && info.isSymLink())
            throw SettingsFileUnusable(m_path, systemError(code), Cause::danglingLink, QFile::decodeName(target));
        if (code == ENOENT || code == ENOTDIR)
            throw SettingsFileUnusable(m_path, systemError(code), Cause::missingFolder, folder);
        failIn(code);
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        failIn(code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        failIn(code);
    }
    KeptFile kept;
    if (loaded.state == FileState::unreadable) {
        kept = keepAside(target);
        if (kept.name.isEmpty()) {
            ::unlink(temporary.constData());
            fail(QStringLiteral("could not keep the unreadable file: ") + kept.error);
        }
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        if (kept.renamed)
            ::rename(kept.name.constData(), target.constData());
        else if (!kept.name.isEmpty())
            ::unlink(kept.name.constData());
        failIn(code);
    }
    // The file has changed: from here on the write has succeeded. The
    // folder is made private once a file is written in it, and only then.
    ::chmod(QFile::encodeName(info.absolutePath()).constData(), 0700);
    if (!kept.name.isEmpty())
        logLine(QStringLiteral("⚠️ The settings file %1 could not be read (%2): kept as %3, saved to a fresh file")
                    .arg(m_path, loaded.problem, QFile::decodeName(kept.name)));
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_cachedBytes = bytes;
    m_cachedValues = std::move(next);
}

bool PreferencesStore::contains(const QString &key) { return values().contains(key); }

std::optional<QString> PreferencesStore::text(const QString &key)
{
    const QVariant value = values().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

std::optional<bool> PreferencesStore::boolean(const QString &key)
{
    const QVariant value = values().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString t = value.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QStringList> PreferencesStore::textList(const QString &key)
{
    const QVariant value = values().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        return value.toStringList();
    const QString single = value.toString();
    return single.isEmpty() ? QStringList() : QStringList{single};
}

void PreferencesStore::setText(const QString &key, const QString &value) { update(key, QVariant(value)); }

void PreferencesStore::setBoolean(const QString &key, bool value) { update(key, QVariant(value)); }

void PreferencesStore::setTextList(const QString &key, const QStringList &value) { update(key, QVariant(value)); }

void PreferencesStore::remove(const QString &key) { update(key, std::nullopt); }

} // namespace tavin
