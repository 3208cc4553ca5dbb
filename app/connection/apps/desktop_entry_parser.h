#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tavin {

// Reads the "[Desktop Entry]" group of a desktop entry file: its keys with
// their trimmed values, the first value of a key winning. Localised keys
// ("Name[de]") are keys of their own.
class DesktopEntryParser {
public:
    static QHash<QString, QString> mainGroup(const QByteArray &content);
};

} // namespace tavin
