#pragma once

// The settings screen's report actions: "Send report to support" (the
// diagnostics run with its progress overlay and Cancel) and "Report a bug"
// (the bug report sheet with its kept draft). QML makes it over
// ScreenServices<SupportReportsServices>, which the frame provides.

#include "support/report/bug_report_form_state.h"
#include "support/report/bug_report_service.h"
#include "support/report/diagnostics_send_state.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tavin {

struct SupportReportsServices {
    UiHost *ui = nullptr;
    // Null: the process-wide report service (none: the actions are unavailable).
    DebugReportService *reports = nullptr;
    // Null: one over `reports` and the process's backend.
    BugReportService *bugReports = nullptr;

    static SupportReportsServices process(UiHost *ui);
};

class SupportReportsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reportSending READ reportSending NOTIFY changed)
    Q_PROPERTY(bool bugReportSending READ bugReportSending NOTIFY changed)
    // The actions exist once a report service is installed.
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    // From QML: over ScreenServices<SupportReportsServices>.
    explicit SupportReportsState(QObject *parent = nullptr);
    explicit SupportReportsState(SupportReportsServices services, QObject *parent = nullptr);
    ~SupportReportsState() override;

    bool reportSending() const { return m_diagnostics->sending(); }
    bool reportCancelRequested() const { return m_diagnostics->cancelRequested(); }
    DiagnosticsSendState &diagnostics() { return *m_diagnostics; }
    bool bugReportSending() const { return m_bugReportSending; }
    bool available() const { return m_diagnostics->available(); }

    Q_INVOKABLE void sendDiagnosticsReport() { m_diagnostics->send(); }
    Q_INVOKABLE void openBugReport();
    // Opens the sheet with the kept draft; completes once it has closed.
    // Ignored while a report is being filed.
    QCoro::Task<> openBugReportTask();
    // The sheet's callbacks: keep the draft (no redraw); file the report,
    // failing with the text the form shows (BugReportFormFailure).
    void saveBugReportDraft(QString title, QString description, QString category);
    QCoro::Task<> submitBugReport(QString title, QString description, QString category);

    // The kept bug report draft.
    QString bugReportDraftTitle() const { return m_draft.title; }
    QString bugReportDraftDescription() const { return m_draft.description; }
    QString bugReportDraftCategory() const { return m_draft.category; }
    // The open bug report sheet's state, null while none is shown.
    BugReportFormState *bugReportForm() const { return m_bugReportForm; }

signals:
    void changed();

private:
    bool shown() const { return !m_disposed; }

    SupportReportsServices m_services;
    bool m_disposed = false;
    DiagnosticsSendState *m_diagnostics = nullptr;
    BugReportService m_ownBugReports;
    QPointer<BugReportFormState> m_bugReportForm;
    RouteHandle m_bugReportRoute;
    bool m_bugReportSending = false;
    BugReportDraft m_draft{{}, {}, QStringLiteral("connection")};
};

} // namespace tavin
