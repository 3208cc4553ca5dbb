/*
 * Wraps one child process and turns its QProcess events into line signals, a stored exit code and
 * a shared result that coroutines can await. Output passes through one splitter per stream; on
 * exit the remainder is flushed before the code is published. m_exitCode and m_finished are set
 * together and never reset, so an object serves a single start().
 */
#include "connection/helper_bridge/linux_helper_process.h"

#include <csignal>
#include <sys/types.h>

namespace tavin {

LinuxHelperProcess::LinuxHelperProcess()
{
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &LinuxHelperProcess::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &LinuxHelperProcess::readError);
    connect(&m_process, &QProcess::finished, this, &LinuxHelperProcess::onFinished);
}

LinuxHelperProcess::~LinuxHelperProcess()
{
    // A still running helper must not outlive its owner: kill and reap it
    // (QProcess waits for a killed child in its destructor).
    if (m_process.state() != QProcess::NotRunning) {
        // Without this, waitForFinished() could run onFinished() and emit signals from an object
        // that is being destroyed.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QCoro::Task<> LinuxHelperProcess::start(QString program, QStringList arguments)
{
    auto started = SharedResult<>::create();
    auto onStarted = connect(&m_process, &QProcess::started, this, [started]() { started->complete(); });
    auto onError =
        connect(&m_process, &QProcess::errorOccurred, this, [this, started, program](QProcess::ProcessError error) {
            // Other errors are ignored here: a crash, for instance, also arrives through
            // finished().
            if (error == QProcess::FailedToStart) {
                started->fail(std::make_exception_ptr(
                    TypedException(QStringLiteral("ProcessException"),
                                   m_process.errorString() + QStringLiteral("\n  Command: ") + program)));
            }
        });
    m_process.start(program, arguments, QIODevice::ReadWrite);
    // The outcome is held back so that both temporary connections are removed on failure too;
    // take() hands the failure to the caller at the end.
    Outcome<void> start = co_await outcomeOf(awaitResult(started));
    disconnect(onStarted);
    disconnect(onError);
    // QProcess emits no finished() for a program that did not start, so the result is completed
    // here to release anyone awaiting it. exited() is not emitted in this case.
    if (start.failure) {
        m_exitCode = -1;
        m_finished->complete(-1);
    }
    start.take();
}

bool LinuxHelperProcess::isRunning() const { return m_process.state() != QProcess::NotRunning && !m_exitCode; }

qint64 LinuxHelperProcess::pid() const { return m_process.processId(); }

QCoro::Task<> LinuxHelperProcess::terminate(std::chrono::milliseconds grace)
{
    if (!isRunning())
        co_return;
    // The local copy keeps the result alive during the wait, independent of this object's member.
    auto finished = m_finished;
    m_process.terminate();
    try {
        co_await withTimeout(awaitResult(finished), grace);
    } catch (const TimeoutException &) {
        // The exit may have been recorded just as the time ran out, in which case there is nothing
        // left to kill.
        if (!finished->isCompleted())
            m_process.kill();
    }
}

// Uses deleteLater() so that it may be called from a slot handling one of this object's own
// signals.
void LinuxHelperProcess::deleteWhenFinished()
{
    if (!isRunning()) {
        deleteLater();
        return;
    }
    m_deleteWhenFinished = true;
}

void LinuxHelperProcess::readOutput()
{
    for (const QString &line : m_stdout.feed(m_process.readAllStandardOutput()))
        emit standardOutputLine(line);
}

void LinuxHelperProcess::readError()
{
    for (const QString &line : m_stderr.feed(m_process.readAllStandardError()))
        emit standardErrorLine(line);
}

// Reads what is left in both pipes first, then flushes the splitters, so a last line without a
// newline is still delivered before exited(). A helper ended by SIGKILL (9) reports -9.
void LinuxHelperProcess::onFinished(int code, QProcess::ExitStatus status)
{
    readOutput();
    readError();
    for (const QString &line : m_stdout.finish())
        emit standardOutputLine(line);
    for (const QString &line : m_stderr.finish())
        emit standardErrorLine(line);
    // QProcess reports the signal number as the code of a crashed process.
    const int exitCode = status == QProcess::CrashExit ? -code : code;
    // Stored before exited() is emitted, so its slots already see isRunning() as false and can
    // read exitCode().
    m_exitCode = exitCode;
    m_finished->complete(exitCode);
    emit exited(exitCode);
    if (m_deleteWhenFinished)
        deleteLater();
}

} // namespace tavin
