/*
 * Carries a termination signal out of the handler, where few calls are allowed, into ordinary code
 * on the event loop. The constructor opens the pipe, watches its read end and then installs the
 * handlers, so a signal finds the pipe ready; onReadable turns the bytes back into signalReceived.
 */
#include "frame/signal_quit_notifier.h"

#include "core/logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavin {

namespace {

// At file scope because a signal handler gets no object pointer. -1 means not opened yet; a later
// notifier reuses an open pipe.
int pipeFds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write() may change errno while the interrupted code is about to read its own.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe only drops a signal that is already waiting to be read.
    [[maybe_unused]] ssize_t written = ::write(pipeFds[1], &number, 1);
    errno = saved;
}

} // namespace

SignalQuitNotifier::SignalQuitNotifier(QObject *parent) : QObject(parent)
{
    // O_NONBLOCK keeps the handler from hanging on a full pipe and lets the loop in onReadable end
    // on an empty one.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        logLine(QStringLiteral("⚠️ Could not watch for termination signals: ")
                + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalQuitNotifier::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

SignalQuitNotifier::~SignalQuitNotifier()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

void SignalQuitNotifier::onReadable()
{
    unsigned char number = 0;
    while (::read(pipeFds[0], &number, 1) == 1)
        emit signalReceived(number);
}

} // namespace tavin
