/*
 * Creates a fresh file with POSIX calls, writes all bytes and returns its path. The kernel decides
 * in open() whether a name is free, so no gap lies between check and creation. A failed write or
 * close removes the file; after success, removal is left to the caller.
 */
#include "connection/helper_bridge/temp_config_file.h"

#include "core/app_exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavin {

namespace {

constexpr int kNameAttempts = 1000;

// Takes the error number as an argument because later calls may overwrite errno.
[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw TypedException(QStringLiteral("FileSystemException"),
                         what + QStringLiteral(", path = '") + path + QStringLiteral("' (OS Error: ")
                             + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(", errno = ")
                             + QString::number(error) + QStringLiteral(")"));
}

} // namespace

QString TempConfigFile::write(const QString &directory, const QByteArray &contents, const Clock &clock)
{
    const qint64 start = clock.now().toMSecsSinceEpoch();
    // The clock is read once: a start of 5000 tries 5000, 5001 and so on up to 5999.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = directory + QStringLiteral("/tavin_vpn_linux_config_") + QString::number(start + attempt)
            + QStringLiteral(".json");
        const QByteArray native = path.toLocal8Bit();
        // O_EXCL refuses any existing name, even a dangling link, and O_CLOEXEC keeps the
        // descriptor out of programs started meanwhile.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(QStringLiteral("Cannot create file"), path, errno);
        }
        // The umask cannot widen 0600, but it could narrow it; make it exact.
        ::fchmod(fd, 0600);
        qint64 written = 0;
        // write() may accept only part: of 5000 bytes, 4096 may go first and the remaining 904
        // next.
        while (written < contents.size()) {
            const ssize_t n = ::write(fd, contents.constData() + written, size_t(contents.size() - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                ::close(fd);
                ::unlink(native.constData());
                fail(QStringLiteral("Cannot write to file"), path, error);
            }
            written += n;
        }
        // Some file systems report a delayed write error only on close.
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(native.constData());
            fail(QStringLiteral("Cannot close file"), path, error);
        }
        return path;
    }
    fail(QStringLiteral("Cannot create file"),
         directory + QStringLiteral("/tavin_vpn_linux_config_") + QString::number(start) + QStringLiteral(".json"),
         EEXIST);
}

} // namespace tavin
