/*
 * Writes, reads and removes the XDG autostart file that starts the application at login. The
 * command is built by execLine alone, both for writing the entry and for recognising it, so an
 * entry counts as enabled only when it names this executable in exactly this quoting. The
 * coroutines do their file work directly in the calling thread, and their failures leave as
 * AppException.
 */
#include "frame/autostart_desktop_entry.h"

#include "core/app_exception.h"
#include "core/bounded_file_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pwd.h>
#include <unistd.h>

namespace tavin {

namespace {

QString stringEscapes(QString value)
{
    // Backslashes go first; otherwise the ones added by the later replacements would be doubled
    // and a newline would be read back as a backslash and an n.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    // Readers strip blanks before a value (GLib among them): a leading one is written as \s.
    if (value.startsWith(QLatin1Char(' ')))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

bool needsQuoting(const QString &argument)
{
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (c.isSpace() || reserved.contains(c))
            return true;
    }
    return false;
}

QString defaultConfigDirectory()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid and counts as unset.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        // Without HOME the passwd record of the user supplies the directory; its bytes are in the
        // file system's encoding, hence decodeName.
        if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = QFile::decodeName(entry->pw_dir);
    }
    return home + QStringLiteral("/.config");
}

} // namespace

QString quoteDesktopExecArg(const QString &argument)
{
    // An empty argument written without quotes would vanish from the command.
    if (argument.isEmpty())
        return QStringLiteral("\"\"");
    QString out = argument;
    if (needsQuoting(argument)) {
        // Backslashes first here too, so that those placed before a quote, dollar or backtick are
        // not escaped again.
        out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        out.replace(QLatin1Char('"'), QLatin1String("\\\""));
        out.replace(QLatin1Char('$'), QLatin1String("\\$"));
        out.replace(QLatin1Char('`'), QLatin1String("\\`"));
        out = QLatin1Char('"') + out + QLatin1Char('"');
    }
    // A second layer over the quoting, because readers undo the string escapes before they split
    // the command. For /opt/a$b the quoting gives "/opt/a\$b" and this step "/opt/a\\$b".
    out = stringEscapes(out);
    // A single percent sign starts a field code such as %u on the Exec line, so a literal one is
    // doubled.
    out.replace(QLatin1Char('%'), QLatin1String("%%"));
    return out;
}

// This value is a plain path and not a command line, so quotes or a doubled percent sign would
// become part of the file name.
QString escapeDesktopTryExec(const QString &path) { return stringEscapes(path); }

AutostartDesktopEntry::AutostartDesktopEntry(QString executablePath, std::optional<QString> configDir)
    : m_executable(std::move(executablePath)), m_configDir(configDir ? *configDir : defaultConfigDirectory())
{
}

AutostartDesktopEntry AutostartDesktopEntry::forRunningApplication()
{
    // applicationFilePath resolves /proc/self/exe, so links are already resolved.
    return AutostartDesktopEntry(QCoreApplication::applicationFilePath());
}

QString AutostartDesktopEntry::entryFile() const
{
    return m_configDir + QStringLiteral("/autostart/tavin-vpn.desktop");
}

QString AutostartDesktopEntry::execLine(const QStringList &extraArguments) const
{
    // Each argument is quoted on its own, so the joining blanks are the only ones outside quotes.
    QStringList parts{quoteDesktopExecArg(m_executable)};
    for (const QString &argument : extraArguments)
        parts << quoteDesktopExecArg(argument);
    return parts.join(QLatin1Char(' '));
}

QByteArray AutostartDesktopEntry::entryText() const
{
    // The two-argument form of arg() fills both places in one pass, so a path that contains "%2"
    // is not taken for a place marker.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tavin VPN\n"
                                        "Comment=Tavin VPN startup\n"
                                        "Exec=%1\n"
                                        "TryExec=%2\n"
                                        "StartupNotify=false\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execLine(), escapeDesktopTryExec(m_executable));
    return text.toUtf8();
}

bool AutostartDesktopEntry::textEnables(const QString &text) const
{
    const QString exec = QStringLiteral("Exec=") + execLine();
    // A match is only remembered, since a line further down that turns the entry off still wins.
    bool found = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Startup tools turn an entry off with one of these instead of deleting it.
        if (line.trimmed() == QLatin1String("Hidden=true")
            || line.trimmed() == QLatin1String("X-GNOME-Autostart-enabled=false"))
            return false;
        // Further arguments are accepted, but the blank is required: with /opt/tavin as the
        // executable, "Exec=/opt/tavin --x" matches and "Exec=/opt/tavin2" does not.
        if (line == exec || line.startsWith(exec + QLatin1Char(' ')))
            found = true;
    }
    return found;
}

QCoro::Task<bool> AutostartDesktopEntry::isEnabled() const
{
    const QString path = entryFile();
    const BoundedRead read = BoundedFileReader::readFile(path, 0, kMaxEntryBytes, true);
    // A missing file is the ordinary disabled state. Other failed reads throw, so an unreadable
    // entry is not reported as off.
    if (read.status == BoundedRead::Status::missing)
        co_return false;
    if (!read.ok())
        throw AppException(
            QStringLiteral("Could not read the autostart entry %1 (%2)").arg(path, read.problem(kMaxEntryBytes)));
    co_return textEnables(QString::fromUtf8(read.bytes));
}

QCoro::Task<> AutostartDesktopEntry::enable() const
{
    const QString path = entryFile();
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw AppException(QStringLiteral("Could not create ") + dir);
    // The text goes to a temporary file that replaces the target in commit(), so a reader does not
    // meet a half-written entry and a failure keeps the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppException(file.errorString());
    // The result needs no check here: QSaveFile remembers a write error and commit() then returns
    // false.
    file.write(entryText());
    // QSaveFile flushes and fsyncs before the rename.
    if (!file.commit())
        throw AppException(file.errorString());
    co_return;
}

QCoro::Task<> AutostartDesktopEntry::disable() const
{
    QFile file(entryFile());
    // A file that is already absent counts as success, so disabling twice works.
    if (file.exists() && !file.remove())
        throw AppException(file.errorString());
    co_return;
}

} // namespace tavin
