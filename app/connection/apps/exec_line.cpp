/*
 * Turns the command of a desktop entry into the name of the process it starts. splitExecLine()
 * cuts the value into words, and appIdFromExec() then moves an index past whatever precedes the
 * program. If that program is a flatpak or snap launcher, a helper looks for the inner command in
 * the words after "run". The outcome goes through normalisedProgram(), whichever way it was found.
 */
#include "connection/apps/exec_line.h"

#include <QHash>

namespace tavin {

namespace {

// Without a separator lastIndexOf gives -1, so mid(0) returns the whole word.
QString lastPart(const QString &word, QChar separator) { return word.mid(word.lastIndexOf(separator) + 1); }

// The last "/" part, trimmed; browser launchers give their browser's process.
QString normalisedProgram(const QString &word)
{
    static const QHash<QString, QString> browsers = {
        {QStringLiteral("google-chrome"), QStringLiteral("chrome")},
        {QStringLiteral("google-chrome-stable"), QStringLiteral("chrome")},
        {QStringLiteral("google-chrome-beta"), QStringLiteral("chrome")},
        {QStringLiteral("google-chrome-unstable"), QStringLiteral("chrome")},
        {QStringLiteral("chromium-browser"), QStringLiteral("chromium")},
        {QStringLiteral("brave-browser"), QStringLiteral("brave")},
        {QStringLiteral("brave-browser-stable"), QStringLiteral("brave")},
        {QStringLiteral("brave-browser-beta"), QStringLiteral("brave")},
        {QStringLiteral("brave-browser-nightly"), QStringLiteral("brave")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("msedge")},
        {QStringLiteral("microsoft-edge-stable"), QStringLiteral("msedge")},
        {QStringLiteral("microsoft-edge-beta"), QStringLiteral("msedge")},
        {QStringLiteral("microsoft-edge-dev"), QStringLiteral("msedge")},
    };
    const QString name = lastPart(word, QLatin1Char('/')).trimmed();
    // The lookup ignores case, but a name not in the table keeps its own: "/opt/Foo" gives "Foo",
    // "/usr/bin/google-chrome-stable" gives "chrome".
    return browsers.value(name.toLower(), name);
}

// After `flatpak run`: the --command given before the application
// reference, else the reference's last "." part.
QString flatpakCommand(const QStringList &words, qsizetype from)
{
    for (qsizetype i = from; i < words.size(); ++i) {
        const QString &word = words[i];
        // 10 is the length of "--command=". An empty value makes the caller fall back to the
        // launcher's own name.
        if (word.startsWith(QLatin1String("--command=")))
            return word.mid(10);
        if (word == QLatin1String("--command"))
            return i + 1 < words.size() ? words[i + 1] : QString();
        // The first word that is no option is taken as the reference: "org.example.Viewer" gives
        // "Viewer".
        if (!word.startsWith(QLatin1Char('-')))
            return lastPart(word, QLatin1Char('.'));
    }
    return {};
}

// The first word that is no option names the snap, and its last "." part is the command:
// "suite.writer" gives "writer".
QString snapCommand(const QStringList &words, qsizetype from)
{
    for (qsizetype i = from; i < words.size(); ++i) {
        if (!words[i].startsWith(QLatin1Char('-')))
            return lastPart(words[i], QLatin1Char('.'));
    }
    return {};
}

} // namespace

QStringList splitExecLine(const QString &exec)
{
    QStringList words;
    QString word;
    bool escaped = false;
    QChar quote;
    for (const QChar c : exec) {
        // Tested before the quotes, so a backslash also escapes inside them, single quotes
        // included.
        if (escaped) {
            word.append(c);
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else if (!quote.isNull()) {
            // Only the quote character that opened the group closes it, so "it's" in double quotes
            // keeps its apostrophe. Closing does not end the word: a"b c"d becomes the one word ab
            // cd.
            if (c == quote)
                quote = QChar();
            else
                word.append(c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

std::optional<QString> appIdFromExec(const QString &exec)
{
    QStringList words;
    for (const QString &word : splitExecLine(exec)) {
        // Field codes such as %U stand for arguments, not programs, and are dropped before any
        // position is counted.
        if (!word.isEmpty() && !word.startsWith(QLatin1Char('%')))
            words.append(word);
    }
    if (words.isEmpty())
        return std::nullopt;
    qsizetype j = 0;
    // For "env A=1 B=2 app" the index goes from 1 to 3, which is "app".
    if (words[0] == QLatin1String("env")) {
        j = 1;
        while (j < words.size() && words[j].contains(QLatin1Char('=')))
            ++j;
    }
    while (j < words.size() && words[j].startsWith(QLatin1Char('-')))
        ++j;
    if (j >= words.size())
        return std::nullopt;

    // In "/usr/bin/flatpak run --command=view org.example.Viewer" the base is "flatpak" and the
    // next word is "run", so the search starts at j + 2 and finds "view".
    const QString base = lastPart(words[j], QLatin1Char('/')).trimmed();
    const bool run = j + 1 < words.size() && words[j + 1] == QLatin1String("run");
    QString wrapped;
    if (run && base == QLatin1String("flatpak"))
        wrapped = flatpakCommand(words, j + 2);
    else if (run && base == QLatin1String("snap"))
        wrapped = snapCommand(words, j + 2);
    // With nothing found after "run" the launcher itself is used: a bare "flatpak run" gives
    // "flatpak".
    const QString id = normalisedProgram(wrapped.isEmpty() ? words[j] : wrapped);
    // Happens when the program word ends in a slash, as in "/opt/app/".
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace tavin
