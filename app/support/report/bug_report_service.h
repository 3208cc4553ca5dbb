#pragma once

// Filing a bug report: title, category and description typed by the user and
// the debug report built without probes, scanned once more before it is sent.

#include "support/report/debug_report_errors.h"

#include "usermanager.pb.h"

#include <QCoroTask>
#include <QString>

namespace tavin {

class BackendApi;
class DebugReportService;

struct BugReportReceipt {
    QString bugTicketId;
    QString ticketKey;
};

class BugReportService {
public:
    // Null: the process-wide report service and backend.
    explicit BugReportService(DebugReportService *reports = nullptr, BackendApi *backend = nullptr);

    // Fails with BugReportSubmissionException, or with the error of a step it calls.
    QCoro::Task<BugReportReceipt> submit(QString category, QString description, QString title);
    QCoro::Task<usermanager::CreateBugReportResponse> createBugReport(usermanager::CreateBugReportRequest request);

    // Trimmed, every run of white space one blank; empty fails with
    // "<field> is required".
    static QString normalizeRequiredText(const QString &value, const QString &fieldName);
    // Trimmed; empty gives "bug", else lower case with blanks as "_".
    static QString normalizeCategory(const QString &category);
    // The report's version text split at its first "+": "0.1.0" and "1".
    static QString appVersion();
    static QString buildNumber();

private:
    DebugReportService *m_reports;
    BackendApi *m_backend;
};

} // namespace tavin
