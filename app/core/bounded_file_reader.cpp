/*
 * Opens a path, checks what was opened and reads it into memory within the given bounds, reporting
 * each outcome as a status. The checks run on the open descriptor rather than the path, so
 * swapping the file after the open cannot change what was checked. The QString overload and read()
 * both pass through the QByteArray overload of readFile.
 */
#include "core/bounded_file_reader.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavin {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

QString BoundedRead::problem(qint64 maxBytes) const
{
    switch (status) {
    case Status::ok: return {};
    case Status::missing: return QStringLiteral("no such file");
    case Status::notRegular: return QStringLiteral("not a regular file");
    // Whole KiB limits print as such: 1048576 gives "larger than 1024 KiB", 1000 gives "larger
    // than 1000 bytes".
    case Status::tooLarge:
        return maxBytes % 1024 == 0 ? QStringLiteral("larger than %1 KiB").arg(maxBytes / 1024)
                                    : QStringLiteral("larger than %1 bytes").arg(maxBytes);
    case Status::tooSmall: return QStringLiteral("too small");
    case Status::failed: return error;
    }
    return error;
}

BoundedRead BoundedFileReader::readFile(const QString &path, qint64 minBytes, qint64 maxBytes, bool followLink)
{
    return readFile(QFile::encodeName(path), minBytes, maxBytes, followLink);
}

BoundedRead BoundedFileReader::readFile(const QByteArray &path, qint64 minBytes, qint64 maxBytes, bool followLink)
{
    BoundedRead result;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. O_NOFOLLOW concerns only the
    // last component; links in parent directories are still followed.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int code = errno;
        // ENOTDIR: a component of the path is a file, so there is none under it.
        if (code == ENOENT || code == ENOTDIR)
            result.status = BoundedRead::Status::missing;
        // ELOOP: a link under O_NOFOLLOW; ENXIO: a socket or a device without its driver.
        else if (code == ELOOP || code == ENXIO || code == ENODEV || code == EISDIR)
            result.status = BoundedRead::Status::notRegular;
        else
            result.status = BoundedRead::Status::failed;
        result.error = systemError(code);
        return result;
    }
    // From here on no branch returns early, so the descriptor always reaches the close below.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.status = BoundedRead::Status::failed;
        result.error = systemError(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.status = BoundedRead::Status::notRegular;
    } else if (st.st_size > maxBytes) {
        // Tested before the buffer is allocated, so maxBytes also bounds the memory used.
        result.status = BoundedRead::Status::tooLarge;
    } else {
        // The size may change while reading: never read past the bound.
        QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qint64 filled = 0;
        int readError = 0;
        // One read may deliver less than asked, so the loop goes on until the buffer is full, the
        // file ends or an error other than an interruption occurs. A file that grows meanwhile is
        // cut at the size fstat saw.
        while (filled < data.size()) {
            const ssize_t n = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                readError = errno;
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        data.truncate(filled);
        if (readError != 0) {
            result.status = BoundedRead::Status::failed;
            // Bytes read before the error are discarded; the result carries data only with status
            // ok.
            result.error = systemError(readError);
        } else if (filled < minBytes) {
            // The minimum applies to the bytes really read: a file of 100 bytes that shrinks to 10
            // fails a minimum of 16. With a minimum of 0 an empty file is ok.
            result.status = BoundedRead::Status::tooSmall;
        } else {
            result.status = BoundedRead::Status::ok;
            result.bytes = std::move(data);
        }
    }
    ::close(fd);
    return result;
}

std::optional<QByteArray> BoundedFileReader::read(const QByteArray &path, qint64 minBytes, qint64 maxBytes,
                                                  bool followLink)
{
    BoundedRead result = readFile(path, minBytes, maxBytes, followLink);
    // An empty file that was accepted gives an empty array, which differs from nullopt for a
    // refusal.
    if (!result.ok())
        return std::nullopt;
    return std::move(result.bytes);
}

} // namespace tavin
