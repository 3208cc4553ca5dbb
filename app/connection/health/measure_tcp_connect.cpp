#include "connection/health/measure_tcp_connect.h"

#include "core/async.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tavin {

QCoro::Task<TcpConnectResult> measureTcpConnect(QString host, int port, std::chrono::milliseconds limit)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return TcpConnectResult::unreachable();

    // The outcome is fixed inside the signal handlers, so the latency never
    // includes the time until this coroutine resumes.
    auto outcome = SharedResult<TcpConnectResult>::create();
    auto socket = std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    limitTimer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer stopwatch;

    QObject::connect(socket.get(), &QAbstractSocket::connected, socket.get(), [outcome, &stopwatch]() {
        outcome->complete(TcpConnectResult::connectedAfter(stopwatch.elapsed()));
    });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(),
                     [outcome]() { outcome->complete(TcpConnectResult::unreachable()); });
    QObject::connect(&limitTimer, &QTimer::timeout, &limitTimer,
                     [outcome]() { outcome->complete(TcpConnectResult::unreachable()); });

    stopwatch.start();
    limitTimer.start(limit);
    socket->connectToHost(host, static_cast<quint16>(port));

    const TcpConnectResult result = co_await outcome->wait();
    limitTimer.stop();
    // Torn down at once, a lookup or handshake still running included.
    socket->disconnect();
    socket->abort();
    socket.reset();
    co_return result;
}

} // namespace tavin
