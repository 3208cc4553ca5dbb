#pragma once

// The plain preferences file: one INI file at a fixed path under the user's
// config directory, mode 0600. QSettings keeps no types in INI files (a
// one-element list reads back as a text, a boolean as "true"), so every read
// goes through a typed reader. Every write is synced and checked, so a file
// that cannot be written fails the caller instead of being lost silently.

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavin {

class PreferencesStore {
public:
    // The process-wide store, opened on first use.
    static PreferencesStore &instance();

    // $XDG_CONFIG_HOME/tavin-vpn/settings.ini (~/.config when unset).
    static QString defaultFilePath();

    QString filePath() const { return m_path; }

    bool contains(const QString &key);
    // nullopt when missing. A stored list reads as its elements joined by ", ".
    std::optional<QString> text(const QString &key);
    // nullopt when missing or not a recognisable boolean.
    std::optional<bool> boolean(const QString &key);
    // nullopt when missing; a stored single text is a one-element list (an empty text an empty list).
    std::optional<QStringList> textList(const QString &key);

    // A file that cannot be read fails every call with AppException.
    // Each write is flushed to disk; failures throw AppException.
    void setText(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void setTextList(const QString &key, const QStringList &value);
    void remove(const QString &key);

private:
    explicit PreferencesStore(QString path);
    QSettings &settings();
    void commit(const QString &what);

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tavin
