// Traffic statistics on a real TUN device, inside a private network and mount
// namespace (unshare -C -m -n) with its own sysfs.

#include "connection/fake_helper_environment.h"
#include "common/manual_clock.h"
#include "common/run_sync.h"

#include "connection/health/traffic_statistics_service.h"

#include <QFileInfo>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstring>

using namespace tavin;
using namespace tavin::test;
using namespace std::chrono_literals;

namespace {

const char *const kDevice = "tvstat0";

// Creates the device, gives it its address and brings it up. The caller must close the returned
// descriptor; the device exists only as long as it is open.
int openTun()
{
    // O_NONBLOCK lets a read loop end when no packet is waiting, instead of hanging.
    const int fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    ifreq request{};
    // IFF_NO_PI leaves out the four bytes of packet information, so reads and writes carry bare IP
    // packets and the byte counts match their sizes.
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // Copies at most IFNAMSIZ - 1 characters into a zeroed struct, so the name stays terminated.
    std::strncpy(request.ifr_name, kDevice, IFNAMSIZ - 1);
    EXPECT_EQ(::ioctl(fd, TUNSETIFF, &request), 0) << std::strerror(errno);
    sh(QStringLiteral("ip addr add 10.77.0.1/24 dev %1 && ip link set %1 up").arg(kDevice));
    return fd;
}

// The Internet checksum: 16-bit big-endian words added up, carries folded back in, the result
// inverted. A last odd byte is ignored, which is fine for the 20-byte header.
quint16 checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += (data[i] << 8) | data[i + 1];
    // Adds the bits above 16 to the lower ones: 0x1fffe becomes 0xfffe + 1 = 0xffff.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// An IPv4/UDP packet of `size` bytes from 10.77.0.2 to the device's 10.77.0.1.
std::vector<unsigned char> udpPacket(size_t size)
{
    // `size` must be at least 28, or the two headers are copied past the end. The bytes after them
    // stay as filler.
    std::vector<unsigned char> packet(size, 0x5a);
    // Version 4 with five 32-bit words of header, so no options. The total length is split into
    // two bytes: 1000 becomes 0x03, 0xe8.
    const unsigned char header[20] = {0x45,
                                      0,
                                      static_cast<unsigned char>(size >> 8),
                                      static_cast<unsigned char>(size & 0xff),
                                      0,
                                      1,
                                      0x40,
                                      0,
                                      64,
                                      17,
                                      0,
                                      0,
                                      10,
                                      77,
                                      0,
                                      2,
                                      10,
                                      77,
                                      0,
                                      1};
    std::memcpy(packet.data(), header, 20);
    // Computed while bytes 10 and 11 are still zero, as the checksum field counts as zero in its
    // own sum. For 1000 bytes the words add up to 0xdd97, which gives 0x2268.
    const quint16 sum = checksum(packet.data(), 20);
    packet[10] = sum >> 8;
    packet[11] = sum & 0xff;
    const size_t udpLength = size - 20;
    // Ports 12345 to 12346. The last two bytes are a zero checksum, which for UDP over IPv4 means
    // that none was computed.
    const unsigned char udp[8] = {0x30,
                                  0x39,
                                  0x30,
                                  0x3a,
                                  static_cast<unsigned char>(udpLength >> 8),
                                  static_cast<unsigned char>(udpLength & 0xff),
                                  0,
                                  0};
    std::memcpy(packet.data() + 20, udp, 8);
    return packet;
}

class TrafficTunNetnsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // /sys shows the namespace that mounted it: mount our own.
        sh(QStringLiteral("ip link set lo up && mount -t sysfs sysfs /sys"));
    }
    void TearDown() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Negative while no device is open, so TearDown closes only a descriptor the test still holds,
    // also after a failed assertion.
    int fd = -1;
};

} // namespace

TEST_F(TrafficTunNetnsTest, RatesOfARealDevice)
{
    fd = openTun();
    ManualClock clock;
    // The default reader looks in /sys/class/net, and the one-hour interval leaves the sampling to
    // the test.
    TrafficStatisticsService service(InterfaceCounterReader(), clock, 1h);
    service.start(QString(kDevice));
    const TrafficStatistics first = service.statistics();
    EXPECT_TRUE(first.running);
    ASSERT_TRUE(first.rxBytes);
    EXPECT_FALSE(first.downloadMbps);

    const auto packet = udpPacket(1000);
    // What is written to the descriptor counts as received by the device. 1000 packets of 1000
    // bytes are 1000000 bytes, or 8 Mbps over the second the clock is moved.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(::write(fd, packet.data(), packet.size()), 1000) << std::strerror(errno);
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics().downloadMbps, 8.0);
    EXPECT_EQ(*service.statistics().rxBytes, *first.rxBytes + 1000000);

    // Upload: datagrams routed out through the device, read back from its fd.
    QUdpSocket socket;
    const QByteArray payload(500, 'u');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(socket.writeDatagram(payload, QHostAddress("10.77.0.2"), 9999), payload.size());
    std::array<unsigned char, 2048> buffer{};
    int read = 0;
    waitUntil(
        [&] {
            // Each read returns one packet, and the loop ends when none is left.
            while (::read(fd, buffer.data(), buffer.size()) > 0)
                ++read;
            return read >= 10;
        },
        3000);
    // A lower bound, as the kernel may send packets of its own through a device that is up. For
    // the same reason the upload rate is only checked to be above zero.
    EXPECT_GE(read, 10);
    clock.ms += 1000;
    runSync(service.sample());
    ASSERT_TRUE(service.statistics().uploadMbps);
    EXPECT_GT(*service.statistics().uploadMbps, 0.0);
    EXPECT_EQ(service.statistics().downloadMbps, 0.0);

    // The device goes away: running, the name, nothing else.
    ::close(fd);
    // Keeps TearDown from closing the same number again, which could by then belong to another
    // descriptor.
    fd = -1;
    ASSERT_TRUE(waitUntil([] { return !QFileInfo::exists(QStringLiteral("/sys/class/net/") + kDevice); }, 3000));
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics(), TrafficStatistics::runningOn(kDevice));

    // Back with counters from zero: a rate of 0, not negative.
    fd = openTun();
    clock.ms += 1000;
    runSync(service.sample());
    EXPECT_EQ(service.statistics().downloadMbps, 0.0);
    EXPECT_EQ(service.statistics().uploadMbps, 0.0);
    EXPECT_TRUE(service.statistics().rxBytes);

    service.start(QString("  "));
    EXPECT_EQ(service.statistics(), TrafficStatistics::idle());
    EXPECT_FALSE(service.isSampling());
}
