#pragma once

// Files a user or another program can put where the application reads one,
// and the checks every reader of them must pass: it returns (refused or
// within its bound) without stalling the event loop or growing the process
// by much, and leaves the file system exactly as it was. Every case lives in
// the test's own folder: none links to or names a system file or device.

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tavin::test {

struct HostileFile {
    const char *name;
    // Puts the case at `path`, whose directory exists.
    std::function<void(const QString &path)> make;
    // What a bounded reader must make of it: refuse it outright (not a
    // regular file, far too large) or read its content.
    enum Kind { notRegular, tooLarge, content } kind;
    bool refused() const { return kind != content; }
};

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// `validText` is a file the reader accepts; the last case is its first half.
inline std::vector<HostileFile> hostileFiles(const QByteArray &validText)
{
    auto fifo = [](const QString &path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); };
    using K = HostileFile::Kind;
    return {
        {"a FIFO", fifo, K::notRegular},
        {"a directory",
         [](const QString &path) {
             QDir().mkdir(path);
             writeBytes(path + QStringLiteral("/inside"), "kept");
         },
         K::notRegular},
        {"a link to a FIFO",
         [fifo](const QString &path) {
             fifo(path + QStringLiteral(".fifo"));
             QFile::link(path + QStringLiteral(".fifo"), path);
         },
         K::notRegular},
        // The test's own node of the zero device: a reader or writer that follows the
        // link and goes wrong damages the test's folder, never the machine's /dev/zero.
        {"a link to a zero device",
         [fifo](const QString &path) {
             const QString node = path + QStringLiteral(".zero");
             if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                 fifo(node); // No right to make device nodes (not root): still not a regular file.
             QFile::link(node, path);
         },
         K::notRegular},
        {"a sparse 1 GB file",
         [](const QString &path) {
             const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
             if (fd >= 0) {
                 (void)::ftruncate(fd, qint64(1) << 30);
                 ::close(fd);
             }
         },
         K::tooLarge},
        {"random bytes",
         [](const QString &path) {
             QRandomGenerator random(29);
             QByteArray bytes(8192, Qt::Uninitialized);
             for (char &c : bytes)
                 c = char(random.bounded(256));
             writeBytes(path, bytes);
         },
         K::content},
        {"truncated text", [validText](const QString &path) { writeBytes(path, validText.left(validText.size() / 2)); },
         K::content},
    };
}

// Everything observable of a directory's entries (one level): type, mode,
// size, times, link targets, the content of regular files (a hash; sparse
// files by their size and blocks), the names inside subdirectories.
inline QByteArray diskState(const QString &directory)
{
    QByteArray out;
    const QDir dir(directory);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        out += name.toUtf8() + ' ' + QByteArray::number(st.st_mode, 8) + ' ' + QByteArray::number(qint64(st.st_size))
            + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec))
            + ' ' + QByteArray::number(qint64(st.st_ino));
        if (S_ISLNK(st.st_mode)) {
            out += " -> " + QFile::encodeName(QFile::symLinkTarget(path));
        } else if (S_ISREG(st.st_mode) && st.st_size <= 16 * 1024 * 1024) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        } else if (S_ISREG(st.st_mode)) {
            out += " blocks " + QByteArray::number(qint64(st.st_blocks));
        } else if (S_ISDIR(st.st_mode)) {
            out += " ["
                + QDir(path)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
                      .join(',')
                      .toUtf8()
                + ']';
        }
        out += '\n';
    }
    return out;
}

struct TickReport {
    // The longest time between two ticks of a 10 ms timer while the work ran.
    qint64 longestGapMs = 0;
    int ticks = 0;
    // Growth of the process's peak resident size.
    qint64 peakGrowthKiB = 0;
};

inline qint64 peakResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `work` from the event loop while a timer ticks. Should the work hang
// in the open of a FIFO, a writer opens `fifos` after a few seconds so the
// test fails instead of hanging.
inline TickReport runWhileTicking(const std::function<void()> &work, const QStringList &fifos = {})
{
    TickReport report;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        report.longestGapMs = std::max(report.longestGapMs, now - last);
        last = now;
        ++report.ticks;
    });
    std::atomic<bool> done = false;
    std::thread release([&] {
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            for (const QString &fifo : fifos) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const qint64 peakBefore = peakResidentKiB();
    bool finished = false;
    QTimer::singleShot(0, [&] {
        last = clock.elapsed();
        timer.start();
        // Two ticks before and after the work, so the gap around it is measured.
        QTimer::singleShot(25, [&] {
            work();
            done = true;
            QTimer::singleShot(25, [&] { finished = true; });
        });
    });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    done = true;
    release.join();
    report.peakGrowthKiB = peakResidentKiB() - peakBefore;
    return report;
}

} // namespace tavin::test
