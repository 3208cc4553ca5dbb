#include "settings/preferences_store.h"

#include "core/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavin {

namespace {

// Creates the directory (0700) and an empty file (0600) before QSettings
// first writes it; QSettings keeps the mode of an existing file when it
// replaces it, but would create a new one world-readable under the usual umask.
void prepareFile(const QString &path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    ::chmod(QFile::encodeName(info.absolutePath()).constData(), 0700);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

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

QSettings &PreferencesStore::settings()
{
    if (!m_settings) {
        prepareFile(m_path);
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    // Picks up changes another process made since the last read.
    m_settings->sync();
    if (const QSettings::Status status = m_settings->status(); status != QSettings::NoError) {
        m_settings.reset();
        throw AppException(QStringLiteral("Could not read the settings file %1 (%2)")
                               .arg(m_path, status == QSettings::FormatError ? QStringLiteral("malformed")
                                                                             : QStringLiteral("access error")));
    }
    return *m_settings;
}

void PreferencesStore::commit(const QString &what)
{
    m_settings->sync();
    // A settings file replaced from outside keeps private mode too.
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError)
        return;
    // QSettings keeps its first error for good and would retry the unsaved
    // change later: start over from the file as it is.
    m_settings.reset();
    if (status == QSettings::FormatError)
        throw AppException(QStringLiteral("The settings file %1 is malformed (%2)").arg(m_path, what));
    throw AppException(QStringLiteral("Could not write the settings file %1 (%2)").arg(m_path, what));
}

bool PreferencesStore::contains(const QString &key) { return settings().contains(key); }

std::optional<QString> PreferencesStore::text(const QString &key)
{
    const QVariant value = settings().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

std::optional<bool> PreferencesStore::boolean(const QString &key)
{
    const QVariant value = settings().value(key);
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
    const QVariant value = settings().value(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        return value.toStringList();
    const QString single = value.toString();
    return single.isEmpty() ? QStringList() : QStringList{single};
}

void PreferencesStore::setText(const QString &key, const QString &value)
{
    settings().setValue(key, value);
    commit(key);
}

void PreferencesStore::setBoolean(const QString &key, bool value)
{
    settings().setValue(key, value);
    commit(key);
}

void PreferencesStore::setTextList(const QString &key, const QStringList &value)
{
    settings().setValue(key, value);
    commit(key);
}

void PreferencesStore::remove(const QString &key)
{
    if (!settings().contains(key))
        return;
    settings().remove(key);
    commit(key);
}

} // namespace tavin
