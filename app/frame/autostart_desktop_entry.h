#pragma once

// The XDG autostart entry of one executable:
// <config dir>/autostart/tavin-vpn.desktop. Values are written as freedesktop.org
// desktop entry readers take them back (GLib's parser among others): the
// executable is quoted on the Exec line whenever it holds a reserved
// character, and both lines carry the string escapes.

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tavin {

// The argument as written on the Exec line: "" for an empty one; quoted
// (with " ` $ \ escaped inside) when it holds white space or one of
// " ' \ > < ~ | & ; $ * ? # ( ) `; then the string escapes (\ \n \t \r, a leading
// blank as \s) and %%.
QString quoteDesktopExecArg(const QString &argument);
// The TryExec value: the string escapes only (a leading blank as \s), not quoted.
QString escapeDesktopTryExec(const QString &path);

class AutostartDesktopEntry {
public:
    // A longer entry is not ours and is not read.
    static constexpr qint64 kMaxEntryBytes = 64 * 1024;

    // `configDir` none: XDG_CONFIG_HOME when set and absolute, else $HOME/.config,
    // else the passwd home's .config; read once, here.
    explicit AutostartDesktopEntry(QString executablePath, std::optional<QString> configDir = std::nullopt);

    // The running application, links resolved.
    static AutostartDesktopEntry forRunningApplication();

    const QString &executablePath() const { return m_executable; }
    const QString &configDirectory() const { return m_configDir; }
    QString entryFile() const;
    QString execLine(const QStringList &extraArguments = {}) const;
    QByteArray entryText() const;

    // Throws AppException when the file exists but cannot be read: not a
    // regular file (read without blocking), larger than kMaxEntryBytes.
    QCoro::Task<bool> isEnabled() const;
    // Throw AppException with the file system's reason.
    QCoro::Task<> enable() const;
    QCoro::Task<> disable() const;

    // The reading rule of isEnabled on a given text.
    bool textEnables(const QString &text) const;

private:
    QString m_executable;
    QString m_configDir;
};

} // namespace tavin
