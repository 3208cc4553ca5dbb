#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavin {

// The words of a desktop entry's Exec value: blanks separate words, single
// and double quotes group, a backslash takes the next character literally.
// Never yields empty words; an unclosed quote runs to the end.
QStringList splitExecLine(const QString &exec);

// The process name an Exec value starts: past `env` assignments and leading
// options, through `flatpak run` and `snap run`, with browser launchers
// mapped to their browser's process. None when no word names a program.
std::optional<QString> appIdFromExec(const QString &exec);

} // namespace tavin
