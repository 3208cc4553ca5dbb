#pragma once

// The failures of the diagnostics flows.

#include "core/app_exception.h"

#include <functional>

namespace tavin {

// The run was cancelled; thrown at the next checkpoint after the cancel.
class DebugReportCancelledException : public TypedException {
public:
    DebugReportCancelledException()
        : TypedException(QStringLiteral("DebugReportCancelledException"), QStringLiteral("Report collection cancelled"))
    {
    }
};

// The backend refused the report, or the report was refused here.
// Prints "DebugReportUploadException(code): message", without a code
// "DebugReportUploadException: message".
class DebugReportUploadException : public TypedException {
public:
    explicit DebugReportUploadException(QString message, std::optional<QString> code = std::nullopt)
        : TypedException(QStringLiteral("DebugReportUploadException"), std::move(message), nonEmpty(std::move(code)))
    {
    }

    static std::optional<QString> nonEmpty(std::optional<QString> code)
    {
        if (code && code->isEmpty())
            return std::nullopt;
        return code;
    }
};

// A bug report the backend refused or that was refused here.
class BugReportSubmissionException : public TypedException {
public:
    explicit BugReportSubmissionException(QString message, std::optional<QString> code = std::nullopt)
        : TypedException(QStringLiteral("BugReportSubmissionException"), std::move(message),
                         DebugReportUploadException::nonEmpty(std::move(code)))
    {
    }
};

// A checkpoint: throws DebugReportCancelledException once the run is cancelled.
using ThrowIfCancelled = std::function<void()>;

} // namespace tavin
