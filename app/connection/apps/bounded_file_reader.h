#pragma once

#include <QByteArray>

#include <optional>

namespace tavin {

// Reads small files named by untrusted listings: the file is opened without
// blocking and must be a regular file of minBytes..maxBytes, so a FIFO or a
// device under a file's name can neither hang nor flood the reader.
class BoundedFileReader {
public:
    // `followLink`: whether a link as the last path component is followed.
    static std::optional<QByteArray> read(const QByteArray &path, qint64 minBytes, qint64 maxBytes, bool followLink);
};

} // namespace tavin
