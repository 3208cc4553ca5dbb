#pragma once

// The plain preferences file: one INI file at a fixed path under the user's
// config directory, mode 0600. QSettings keeps no types in INI files (a
// one-element list reads back as a text, a boolean as "true"), so every read
// goes through a typed reader.
//
// The file is read by the store itself, without blocking and up to
// kMaxBytes, and must be a regular file; QSettings only turns its bytes into
// values and back on a private scratch copy (its cache of an earlier parse of
// a path would otherwise hide a malformed file the second time). Every write
// replaces the file atomically, so a write either changes it and succeeds or
// fails and changes nothing.

#include "core/app_exception.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tavin {

// A write refused for a cause trying again at once does not mend: the file at
// the settings path cannot be replaced (not a regular file) or read, the path
// is a link to a file that does not exist and cannot be made, the folder the
// file goes to is missing and cannot be made, is read-only or not the user's
// to write, or its disk is full. Printed "Could not write the settings file
// <path> (<problem>)".
class SettingsFileUnusable : public AppException {
public:
    enum class Cause {
        // A FIFO, directory, device or socket stands at the path.
        notRegular,
        // The file at the path cannot be read (no permission, an I/O error).
        unreadable,
        // The path is a link whose target does not exist, in a folder that does not either.
        danglingLink,
        // The folder does not exist and cannot be made.
        missingFolder,
        // The folder exists on a read-only mount.
        readOnlyFolder,
        // The folder exists and the user may not write in it (owned by another user, immutable).
        noPermission,
        // No space (or no quota) is left on the folder's disk.
        diskFull,
    };
    // `where`: what the user must mend: the link's target, the folder; the path for the others.
    SettingsFileUnusable(QString path, QString problem, Cause cause, QString where = {});
    const QString &path() const { return m_path; }
    Cause cause() const { return m_cause; }
    const QString &where() const { return m_where; }

private:
    QString m_path;
    Cause m_cause;
    QString m_where;
};

class PreferencesStore {
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // The process-wide store, opened on first use.
    static PreferencesStore &instance();

    // $XDG_CONFIG_HOME/tavin-vpn/settings.ini (~/.config when unset).
    static QString defaultFilePath();

    // A store over another file (tests, tools).
    explicit PreferencesStore(QString path);

    QString filePath() const { return m_path; }

    // A settings file that cannot be read: the readers give the defaults
    // while it stays so.
    struct Damage {
        QString problem;
        // Malformed or too large: the next write keeps it as `keptAs` and
        // starts a fresh file. Otherwise (not a regular file) it is never
        // written over: every write fails.
        bool keptOnWrite = false;
        QString keptAs;
    };
    // Reads the file; nullopt when it is readable or missing.
    std::optional<Damage> damage();

    bool contains(const QString &key);
    // nullopt when missing. A stored list reads as its elements joined by ", ".
    std::optional<QString> text(const QString &key);
    // nullopt when missing or not a recognisable boolean.
    std::optional<bool> boolean(const QString &key);
    // nullopt when missing; a stored single text is a one-element list (an empty text an empty list).
    std::optional<QStringList> textList(const QString &key);

    // A file that cannot be read (not a regular file, larger than kMaxBytes,
    // malformed) reads as empty, so every reader gives its default; it is
    // logged once and left as it is. A writer keeps a malformed or oversized
    // file as "<file>.broken" (an existing one is never replaced: ".broken.1",
    // … then) and writes a fresh file; a file that is not a regular one fails
    // every writer, as do a dangling link, a folder that is missing, read-only
    // or not writable, and a full disk (SettingsFileUnusable). Any other
    // failure throws AppException. A failed write changes nothing. A save
    // killed half-way leaves "<file>.saving-XXXXXX" beside the file: the first
    // read of a store and every write remove those no save holds (a lock).
    void setText(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void setTextList(const QString &key, const QStringList &value);
    void remove(const QString &key);

private:
    enum class FileState { ok, missing, unreadable, unusable };
    struct Loaded {
        FileState state = FileState::missing;
        QVariantMap values;
        QString problem;
        bool notRegular = false;
    };

    Loaded load();
    const QVariantMap &values();
    void update(const QString &key, const std::optional<QVariant> &value);

    QString m_path;
    bool m_sweptAbandonedSaves = false;
    // The problem last logged, so a damaged file is logged once.
    QString m_loggedProblem;
    // The last bytes read and their values, so an unchanged file is not parsed again.
    std::optional<QByteArray> m_cachedBytes;
    QVariantMap m_cachedValues;
};

} // namespace tavin
