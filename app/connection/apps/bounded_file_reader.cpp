/*
 * Opens, checks and reads a file through one descriptor, so the type and size tested belong to the
 * very file that is read.
 */
#include "connection/apps/bounded_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavin {

std::optional<QByteArray> BoundedFileReader::read(const QByteArray &path, qint64 minBytes, qint64 maxBytes, bool followLink)
{
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. O_NOFOLLOW concerns the
    // last path component only; links in earlier ones are still resolved.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= minBytes && st.st_size <= maxBytes) {
        // The size may change while reading: never read past the bound.
        QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qint64 filled = 0;
        bool failed = false;
        while (filled < data.size()) {
            const ssize_t n = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
            // A signal interrupted the call before any byte arrived, so the same range is asked
            // for again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        data.truncate(filled);
        // A file that shrank after fstat is accepted at its shorter length if it still has
        // minBytes; a read error discards even the bytes already received.
        if (!failed && filled >= minBytes)
            result = std::move(data);
    }
    ::close(fd);
    return result;
}

} // namespace tavin
