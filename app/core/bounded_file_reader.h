#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavin {

// One bounded read of a file that a user or another program may have put in
// place: the status says why nothing was read.
struct BoundedRead {
    enum class Status {
        ok,
        // No file of that name (a dangling link, a file where a directory of the path should be).
        missing,
        // A FIFO, device, directory or socket; a link when links are not followed.
        notRegular,
        tooLarge,
        tooSmall,
        // The open or the read failed; `error` holds the system's reason.
        failed,
    };
    Status status = Status::missing;
    QByteArray bytes;
    QString error;

    bool ok() const { return status == Status::ok; }
    // What went wrong, for a message: "not a regular file", "larger than 1024 KiB", …; empty when ok.
    QString problem(qint64 maxBytes) const;
};

// Reads small files named by untrusted listings or left by other programs:
// the file is opened without blocking and must be a regular file of
// minBytes..maxBytes, so a FIFO or a device under a file's name can neither
// hang nor flood the reader. Nothing is ever written.
class BoundedFileReader {
public:
    // `followLink`: whether a link as the last path component is followed.
    static BoundedRead readFile(const QByteArray &path, qint64 minBytes, qint64 maxBytes, bool followLink);
    static BoundedRead readFile(const QString &path, qint64 minBytes, qint64 maxBytes, bool followLink);
    // The bytes, or none for any refusal.
    static std::optional<QByteArray> read(const QByteArray &path, qint64 minBytes, qint64 maxBytes, bool followLink);
};

} // namespace tavin
