#pragma once

// One-shot runs of system tools and of the helper's short modes: the program
// is started directly with an argument list (never through a shell), both
// output streams are collected as text in the system's encoding, and the run
// completes when the program has exited.

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace tavin {

struct ProcessResult {
    // The exit status, or minus the signal number when a signal ended it.
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

class ProcessRunner {
public:
    // Fails with a "ProcessException" when the program cannot be started.
    static QCoro::Task<ProcessResult> run(QString program, QStringList arguments);

    // run() with the arguments listed in place. (Braced lists inside an
    // expression that is awaited trip g++ 12, so callers use this form.)
    template <typename... Arguments>
    static QCoro::Task<ProcessResult> tool(QString program, Arguments... arguments)
    {
        return run(std::move(program), QStringList{QString(arguments)...});
    }
};

} // namespace tavin
