/*
 * Turns the user's title, description and category, together with a freshly built debug report,
 * into one backend request and its receipt. submit cleans the three texts first, awaits the
 * report, adds the category to it, scans the finished JSON and then sends it through
 * createBugReport. The report service and backend pointers are not owned, and a null one is
 * resolved at the time of the call, not in the constructor.
 */
#include "support/report/bug_report_service.h"

#include "support/report/debug_report_redactor.h"
#include "support/report/debug_report_service.h"

#include "backend/backend_api.h"
#include "backend/request_builders.h"

#include <QRegularExpression>

namespace tavin {

namespace {

const QString kVersionText = QString::fromLatin1(DebugReportRedactor::kAppVersion);

} // namespace

BugReportService::BugReportService(DebugReportService *reports, BackendApi *backend)
    : m_reports(reports), m_backend(backend)
{
}

QString BugReportService::normalizeRequiredText(const QString &value, const QString &fieldName)
{
    // The Unicode option lets \s match blanks outside ASCII as well. Trimming comes first, so "  a
    // \n b " gives "a b" and no blank is left at the edges.
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString text = value.trimmed();
    text.replace(runs, QStringLiteral(" "));
    if (text.isEmpty())
        throw BugReportSubmissionException(fieldName + QStringLiteral(" is required"));
    return text;
}

QString BugReportService::normalizeCategory(const QString &category)
{
    const QString trimmed = category.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("bug");
    // Each blank is replaced singly, so "Sign  In" with two blanks gives "sign__in".
    return trimmed.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString BugReportService::appVersion()
{
    const qsizetype plus = kVersionText.indexOf(QLatin1Char('+'));
    // For "0.1.0+1" the index is 5, so left(5) gives "0.1.0"; a text without "+" or starting with
    // it is returned whole.
    return plus <= 0 ? kVersionText : kVersionText.left(plus);
}

QString BugReportService::buildNumber()
{
    const qsizetype plus = kVersionText.indexOf(QLatin1Char('+'));
    return plus < 0 ? QString() : kVersionText.mid(plus + 1);
}

QCoro::Task<usermanager::CreateBugReportResponse>
BugReportService::createBugReport(usermanager::CreateBugReportRequest request)
{
    BackendApi &backend = m_backend ? *m_backend : BackendApi::instance();
    co_return co_await backend.createBugReport(std::move(request));
}

QCoro::Task<BugReportReceipt> BugReportService::submit(QString category, QString description, QString title)
{
    const QString cleanTitle = normalizeRequiredText(title, QStringLiteral("title"));
    const QString cleanDescription = normalizeRequiredText(description, QStringLiteral("description"));
    const QString cleanCategory = normalizeCategory(category);
    DebugReportService *reports = m_reports ? m_reports : DebugReportService::processWide();
    if (!reports)
        throw StateError(QStringLiteral("No debug report service"));
    // No manifest is passed, so no probe runs and both probe parts of the report are null.
    Json payload = co_await reports->buildReport();
    payload["bugReport"] = Json{{"category", toStd(cleanCategory)}, {"submittedFrom", "settings"}};
    // The category was added after buildReport had redacted the report, so the scan has to run on
    // the encoded text that is sent.
    const std::string json = DebugReportRedactor::compactUtf8(payload);
    if (DebugReportRedactor::containsSensitiveData(QString::fromStdString(json)))
        throw BugReportSubmissionException(
            QStringLiteral("Bug report diagnostics still contain sensitive data after redaction"),
            QStringLiteral("diagnostics.payload_sensitive_data"));
    const auto response = co_await createBugReport(
        buildCreateBugReportRequest(cleanTitle, cleanDescription, cleanCategory, QStringLiteral("linux"), appVersion(),
                                    buildNumber(), QString::fromStdString(json)));
    if (response.success())
        co_return BugReportReceipt{QString::fromStdString(response.bug_ticket_id()),
                                   QString::fromStdString(response.ticket_key())};
    const QString message = QString::fromStdString(response.message());
    throw BugReportSubmissionException(message.isEmpty() ? QStringLiteral("Bug report submission failed") : message,
                                       QString::fromStdString(response.error_code()));
}

} // namespace tavin
