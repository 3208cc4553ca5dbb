#include "connection/health/measure_tcp_connect.h"

#include "core/async.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tavin {

namespace {

// Each probe blocks a worker for at most its limit (a name lookup aside); a
// pool of their own, so a sweep over many locations never waits for other work.
// An idle worker lives longer than the health monitor's 15 s period, so a
// running connection's probes reuse one thread instead of starting one per
// probe and waking again to end it.
QThreadPool &probeWorkers()
{
    static QThreadPool *pool = [] {
        auto *workers = new QThreadPool;
        workers->setMaxThreadCount(64);
        workers->setExpiryTimeout(30000);
        return workers;
    }();
    return *pool;
}

// On a worker, so that the figure is the connect's own: a busy UI thread
// delays only the delivery of the result, never the measured time.
TcpConnectResult connectOnWorker(const QString &host, quint16 port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QElapsedTimer stopwatch;
    stopwatch.start();
    socket.connectToHost(host, port);
    // The wait covers the name lookup and the connect.
    const bool connected = socket.waitForConnected(int(limit.count()));
    const qint64 elapsed = stopwatch.elapsed();
    // Torn down at once, without a byte sent.
    socket.abort();
    if (!connected || elapsed > limit.count())
        return TcpConnectResult::unreachable();
    return TcpConnectResult::connectedAfter(elapsed);
}

QCoro::Task<> relay(QFuture<TcpConnectResult> probe, std::shared_ptr<SharedResult<TcpConnectResult>> outcome)
{
    const TcpConnectResult result = co_await probe;
    outcome->complete(result);
}

// A blocking name lookup cannot be interrupted: past the limit and this
// grace the probe counts as unreachable whatever the worker still does.
constexpr std::chrono::milliseconds kLookupGrace{250};

} // namespace

QCoro::Task<TcpConnectResult> measureTcpConnect(QString host, int port, std::chrono::milliseconds limit)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return TcpConnectResult::unreachable();

    auto outcome = SharedResult<TcpConnectResult>::create();
    QFuture<TcpConnectResult> probe =
        QtConcurrent::run(&probeWorkers(), connectOnWorker, host, static_cast<quint16>(port), limit);
    spawnLogged(relay(std::move(probe), outcome), QStringLiteral("TCP connect probe"));
    QTimer stuckLookup;
    stuckLookup.setSingleShot(true);
    QObject::connect(&stuckLookup, &QTimer::timeout, &stuckLookup,
                     [outcome]() { outcome->complete(TcpConnectResult::unreachable()); });
    stuckLookup.start(limit + kLookupGrace);
    const TcpConnectResult result = co_await outcome->wait();
    stuckLookup.stop();
    co_return result;
}

} // namespace tavin
