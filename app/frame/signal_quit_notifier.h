#pragma once

// SIGTERM, SIGINT and SIGHUP delivered on the event loop: the handler only
// writes the signal number into a self-pipe, a socket notifier reads it.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace tavin {

class SignalQuitNotifier : public QObject {
    Q_OBJECT
public:
    // One per process; installs the handlers. Fails (logged) without a pipe.
    explicit SignalQuitNotifier(QObject *parent = nullptr);
    ~SignalQuitNotifier() override;

signals:
    void signalReceived(int signalNumber);

private:
    void onReadable();
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace tavin
