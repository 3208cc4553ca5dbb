/*
 * Checks that one socket path admits a single primary instance, using real Unix sockets in a
 * temporary folder. A later claim on a held path must be forwarded, while a socket file with no
 * listener must not block a new primary.
 */
#include "frame/single_instance_guard.h"

#include "frame_test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavin;
using namespace std::chrono_literals;

TEST(SingleInstanceGuard, ALaterLaunchIsForwardedToTheRunningInstance)
{
    QTemporaryDir dir;
    // The tavin-vpn folder does not exist yet, so claiming must also cope with a missing parent.
    const QString path = dir.filePath("tavin-vpn/instance");
    SingleInstanceGuard first(path);
    ASSERT_EQ(first.claim(), SingleInstanceGuard::Claim::primary);
    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);

    // Same thread: the first cannot answer while the second waits, so the wait is short.
    SingleInstanceGuard second(path);
    EXPECT_EQ(second.claim(100ms), SingleInstanceGuard::Claim::forwarded);
    // The wait runs the event loop, which lets the first guard handle the request left by the
    // second.
    EXPECT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);
}

TEST(SingleInstanceGuard, ASocketLeftByADeadInstanceIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    // A bound socket whose owner is gone leaves its file behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroing supplies the terminator that the copy of the path below leaves out.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstanceGuard guard(path);
    EXPECT_EQ(guard.claim(100ms), SingleInstanceGuard::Claim::primary);
    SingleInstanceGuard later(path);
    EXPECT_EQ(later.claim(100ms), SingleInstanceGuard::Claim::forwarded);
}
