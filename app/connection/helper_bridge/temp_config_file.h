#pragma once

// The helper's configuration file in the temporary directory. It holds the
// account's credential, and the directory is shared with every local user:
// the file is created fresh (never opened through a planted link or file),
// readable by its owner only.

#include "core/clock.h"

#include <QByteArray>
#include <QString>

namespace tavin {

class TempConfigFile {
public:
    // Writes `contents` to "<directory>/tavin_vpn_linux_config_<ms>.json"
    // and returns the path; when the name exists, the next millisecond is
    // tried. Fails with a FileSystemException.
    static QString write(const QString &directory, const QByteArray &contents, const Clock &clock = Clock::system());
};

} // namespace tavin
