#pragma once

// The long-running network helper as a child process: started directly with
// an argument list and piped standard streams, its output delivered as text
// lines, its exit reported once, and stopped with SIGTERM followed by SIGKILL.

#include "connection/helper_bridge/utf8_line_splitter.h"
#include "core/async.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace tavin {

class LinuxHelperProcess : public QObject {
    Q_OBJECT
public:
    LinuxHelperProcess();
    ~LinuxHelperProcess() override;

    // Completes once the program runs; fails with a "ProcessException"
    // carrying the platform's error when it cannot be started.
    QCoro::Task<> start(QString program, QStringList arguments);

    bool isRunning() const;
    qint64 pid() const;
    // The exit code once exited (minus the signal number when killed).
    std::optional<int> exitCode() const { return m_exitCode; }

    // SIGTERM, then SIGKILL when the process has not exited within `grace`.
    // Does not wait for the process after SIGKILL; it is reaped when it ends.
    QCoro::Task<> terminate(std::chrono::milliseconds grace);

    // Deletes this object once the process has ended (at once when it has).
    void deleteWhenFinished();

signals:
    void standardOutputLine(const QString &line);
    void standardErrorLine(const QString &line);
    // Emitted once, after the last output lines.
    void exited(int exitCode);

private:
    void readOutput();
    void readError();
    void onFinished(int code, QProcess::ExitStatus status);

    QProcess m_process;
    Utf8LineSplitter m_stdout;
    Utf8LineSplitter m_stderr;
    std::optional<int> m_exitCode;
    std::shared_ptr<SharedResult<int>> m_finished = SharedResult<int>::create();
    bool m_deleteWhenFinished = false;
};

} // namespace tavin
