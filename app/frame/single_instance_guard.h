#pragma once

// One running application per user. The first instance listens on a local
// socket in the user's runtime directory; a later launch asks it to show its
// window and leaves, so it never runs a second start-up (whose network
// cleanup would tear down the first instance's tunnel).

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

namespace tavin {

class SingleInstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        primary, // this process is the instance; showRequested follows later launches
        forwarded, // another instance runs and was asked to show its window
    };

    // $XDG_RUNTIME_DIR/tavin-vpn/instance (Qt's private runtime directory when unset).
    static QString defaultSocketPath();

    explicit SingleInstanceGuard(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);

    // Blocking, before the event loop runs. When the socket cannot be set up
    // the process still runs as the instance (the failure is logged).
    Claim claim(std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(2000));

signals:
    void showRequested();

private:
    void onConnection();

    QString m_path;
    QLocalServer m_server;
};

} // namespace tavin
