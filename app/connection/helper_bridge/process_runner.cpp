/*
 * Gives each run its own heap-allocated QProcess and bridges its signals to the awaiting coroutine
 * through a shared result. A non-zero exit is an ordinary result for the caller to judge; only a
 * failed start throws. There is no time limit.
 */
#include "connection/helper_bridge/process_runner.h"

#include "core/async.h"

#include <QProcess>

#include <memory>

namespace tavin {

QCoro::Task<ProcessResult> ProcessRunner::run(QString program, QStringList arguments)
{
    auto done = SharedResult<ProcessResult>::create();
    auto *process = new QProcess();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setInputChannelMode(QProcess::ManagedInputChannel);
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        ProcessResult result;
        result.exitCode = status == QProcess::CrashExit ? -code : code;
        result.standardOutput = QString::fromLocal8Bit(process->readAllStandardOutput());
        result.standardError = QString::fromLocal8Bit(process->readAllStandardError());
        done->complete(std::move(result));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done, program](QProcess::ProcessError error) {
                         // A crash raises this signal as well but is followed by finished(), which
                         // delivers the result.
                         if (error != QProcess::FailedToStart)
                             return;
                         done->fail(std::make_exception_ptr(
                             TypedException(QStringLiteral("ProcessException"),
                                            process->errorString() + QStringLiteral("\n  Command: ") + program)));
                         process->deleteLater();
                     });
    // Handlers are connected beforehand because a failure can be reported from within start().
    process->start(program, arguments, QIODevice::ReadWrite);
    // A program that reads its input sees the end at once and does not wait for data.
    process->closeWriteChannel();
    co_return co_await done->wait();
}

} // namespace tavin
