/*
 * Goes through the text line by line with one flag that tells whether the current group is the
 * wanted one.
 */
#include "connection/apps/desktop_entry_parser.h"

#include <QStringView>

namespace tavin {

QHash<QString, QString> DesktopEntryParser::mainGroup(const QByteArray &content)
{
    QHash<QString, QString> keys;
    const QString text = QString::fromUtf8(content);
    bool inMain = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any other header clears the flag, so the Exec of a "[Desktop Action new]" group
            // cannot stand in for the main one.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Covers both a missing sign (-1) and an empty key (0). Only the first sign splits:
        // "Exec=env A=1 app" gives "env A=1 app".
        if (equals < 1)
            continue;
        const QString key = line.left(equals).toString();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed().toString());
    }
    return keys;
}

} // namespace tavin
