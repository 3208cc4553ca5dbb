#include "connection/health/measure_tcp_connect.h"

#include "connection/net/host_lookup.h"
#include "connection/net/owned_socket.h"
#include "core/async.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tavin {

namespace {

// A notice later than this after the handshake (by the kernel's clock, which
// counts in jiffies of up to 10 ms) is a busy thread's, and its lag is taken
// off the figure.
constexpr qint64 kLateNoticeMs = 10;

socklen_t socketAddressOf(const QHostAddress &address, quint16 port, sockaddr_storage &storage)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto &v4 = reinterpret_cast<sockaddr_in &>(storage);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        v4.sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof v4;
    }
    auto &v6 = reinterpret_cast<sockaddr_in6 &>(storage);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&v6.sin6_addr, &bytes, sizeof bytes);
    bool numeric = false;
    const uint scope = address.scopeId().toUInt(&numeric);
    v6.sin6_scope_id = numeric ? scope : ::if_nametoindex(address.scopeId().toUtf8().constData());
    return sizeof v6;
}

// The connect's own time since `clock` started, or none when the connection
// did not open. Reads the kernel's view of the socket, so a connection that
// opened while this thread was busy counts, without the time it sat unseen.
std::optional<qint64> openedAfter(int fd, const QElapsedTimer &clock)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    const qint64 seen = clock.elapsed();
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    // Open, or open and already closed by the peer (a FIN, no reset).
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT)
        return std::nullopt;
    // The SYN-ACK is the last segment received unless the peer sent more since.
    const qint64 sinceHandshake = info.tcpi_last_ack_recv;
    return sinceHandshake >= kLateNoticeMs ? qMax<qint64>(0, seen - sinceHandshake) : seen;
}

// One non-blocking connect on this thread's event loop: no thread, no timer
// that fires when the answer comes in time.
QCoro::Task<std::optional<qint64>> connectOnce(QHostAddress address, quint16 port, QElapsedTimer clock, qint64 limitMs)
{
    sockaddr_storage target;
    const socklen_t targetLength = socketAddressOf(address, port, target);
    OwnedSocket socket(::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.fd < 0)
        co_return std::nullopt;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr *>(&target), targetLength) != 0) {
        if (errno != EINPROGRESS)
            co_return std::nullopt;
        // Writable once the handshake ends either way; the limit ends the wait otherwise.
        auto settled = SharedResult<>::create();
        QSocketNotifier writable(socket.fd, QSocketNotifier::Write);
        QObject::connect(&writable, &QSocketNotifier::activated, &writable, [settled] { settled->complete(); });
        QTimer limit;
        limit.setSingleShot(true);
        // A coarse timer may end the wait up to 5 % before the limit.
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &limit, [settled] { settled->complete(); });
        limit.start(int(qMax<qint64>(0, limitMs - clock.elapsed())));
        co_await settled->wait();
        writable.setEnabled(false);
    }
    const std::optional<qint64> opened = openedAfter(socket.fd, clock);
    if (!opened || *opened > limitMs)
        co_return std::nullopt;
    // Closed on return, without a byte sent.
    co_return opened;
}

} // namespace

QCoro::Task<TcpConnectResult> measureTcpConnect(QString host, int port, std::chrono::milliseconds limit)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return TcpConnectResult::unreachable();

    QElapsedTimer clock;
    clock.start();
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(host)) {
        addresses.append(literal);
    } else {
        // Qt's lookup threads cannot be interrupted; past the limit the answer is dropped.
        try {
            const QHostInfo info = co_await withTimeout(lookupHost(host), limit);
            addresses = info.addresses();
        } catch (const TimeoutException &) {
            co_return TcpConnectResult::unreachable();
        }
    }
    // In the resolver's order, as QTcpSocket tries them, within the one limit.
    for (const QHostAddress &address : std::as_const(addresses)) {
        if (clock.elapsed() >= limit.count())
            break;
        if (address.protocol() != QAbstractSocket::IPv4Protocol && address.protocol() != QAbstractSocket::IPv6Protocol)
            continue;
        const std::optional<qint64> opened =
            co_await connectOnce(address, static_cast<quint16>(port), clock, limit.count());
        if (opened)
            co_return TcpConnectResult::connectedAfter(*opened);
    }
    co_return TcpConnectResult::unreachable();
}

} // namespace tavin
