/*
 * Decides at launch whether this process becomes the instance or hands over to a running one.
 * claim() tries to connect to the socket: an answer means sending "show" and leaving, silence
 * means clearing the path and listening on it. From then on onConnection serves later launches
 * with a one-line exchange, "show" answered by "ok", and emits showRequested.
 */
#include "single_instance_guard.h"

#include "core/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace tavin {

QString SingleInstanceGuard::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tavin-vpn/instance");
}

SingleInstanceGuard::SingleInstanceGuard(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onConnection);
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim(std::chrono::milliseconds connectTimeout)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    // The lock file and the socket both live in this directory, so it has to exist before either
    // is made.
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0700);

    // Two launches at once: the lock lets one of them become the instance.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // A lock file older than 10 seconds counts as left behind and may be taken over.
    lock.setStaleLockTime(std::chrono::milliseconds(10000));
    // Held until claim() returns, past listen(), so a launch waiting here finds the new socket
    // when its turn comes.
    if (!lock.tryLock(std::chrono::milliseconds(5000)))
        logLine(QStringLiteral("⚠️ Could not lock the single-instance guard; checking without the lock"));

    {
        QLocalSocket running;
        running.connectToServer(m_path);
        // The connection alone decides: the claim is forwarded even if no reply arrives within the
        // timeout. Connecting, writing and reading each wait up to connectTimeout, so the default
        // of 2000 ms allows about 6 seconds in total.
        if (running.waitForConnected(int(connectTimeout.count()))) {
            running.write("show\n");
            running.waitForBytesWritten(int(connectTimeout.count()));
            // The reply confirms the request was read before this process leaves.
            running.waitForReadyRead(int(connectTimeout.count()));
            running.disconnectFromServer();
            return Claim::forwarded;
        }
    }

    // Nobody answers: a socket left by an instance that died is removed.
    QLocalServer::removeServer(m_path);
    // Takes effect in listen(), so it has to be set before it.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_path))
        logLine(QStringLiteral("⚠️ Could not start the single-instance guard: ") + m_server.errorString());
    return Claim::primary;
}

void SingleInstanceGuard::onConnection()
{
    // One newConnection may stand for several waiting clients, hence the loop.
    while (QLocalSocket *client = m_server.nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        auto handle = [this, client]() {
            // A request may arrive in pieces, so an unfinished line waits for the next readyRead.
            // More than 64 bytes without a line end is no request, and the client is dropped.
            if (!client->canReadLine()) {
                if (client->bytesAvailable() > 64)
                    client->abort();
                return;
            }
            const QByteArray request = client->readLine(64).trimmed();
            if (request == "show") {
                // Answered before the signal, so the other launch need not wait while the window
                // is being shown.
                client->write("ok\n");
                client->flush();
                emit showRequested();
            }
            client->disconnectFromServer();
        };
        connect(client, &QLocalSocket::readyRead, this, handle);
        // The request may already be buffered.
        if (client->bytesAvailable() > 0)
            handle();
    }
}
} // namespace tavin
