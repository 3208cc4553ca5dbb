#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavin {

// One installed application that per-app routing can select.
struct InstalledApp {
    QString id; // on Linux the process name derived from the entry's Exec
    QString name;
    std::optional<QString> detail;
    std::optional<QString> path;
    std::optional<QString> iconUrl;
    std::optional<QByteArray> icon; // PNG, JPEG or WebP bytes
    bool systemApp = false;

    bool operator==(const InstalledApp &) const = default;
};

} // namespace tavin
