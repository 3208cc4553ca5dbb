/*
 * Opens the bug report sheet, files what its form submits and passes the diagnostics run's changes
 * on to QML. openBugReportTask waits on the sheet's route while the form calls back into
 * saveBugReportDraft and submitBugReport; a successful filing closes that route, which lets the
 * waiting task delete the form. The draft belongs to this state, so it survives a dismissed sheet
 * or a failed filing. The state can be destroyed while a coroutine is suspended, so resumed code
 * checks a QPointer before touching members.
 */
#include "support/report/support_reports_state.h"

#include "core/changed_value.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "settings/app_localizations.h"
#include "settings/appearance_settings.h"
#include "settings/screen_hooks.h"
#include "support/report/bug_report_texts.h"
#include "support/support_routes.h"

#include <QQmlEngine>

namespace tavin {

SupportReportsServices SupportReportsServices::process(UiHost *ui)
{
    SupportReportsServices s;
    s.ui = ui;
    return s;
}

SupportReportsState::SupportReportsState(QObject *parent)
    : SupportReportsState(ScreenServices<SupportReportsServices>::make(), parent)
{
}

// m_ownBugReports is built from the member m_services, not the moved-from parameter, which relies
// on m_services being declared before it.
SupportReportsState::SupportReportsState(SupportReportsServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_ownBugReports(m_services.reports)
{
    m_diagnostics = new DiagnosticsSendState(
        m_services.ui, m_services.reports, [this] { return shown(); }, this);
    connect(m_diagnostics, &DiagnosticsSendState::changed, this, &SupportReportsState::changed);
    // The stage text follows the application language.
    onLanguageChange(this, [this] { emit changed(); });
}

SupportReportsState::~SupportReportsState() { m_disposed = true; }

void SupportReportsState::openBugReport() { spawnLogged(openBugReportTask(), QStringLiteral("Bug report sheet")); }

QCoro::Task<> SupportReportsState::openBugReportTask()
{
    if (m_bugReportSending || !m_services.ui)
        co_return;
    QPointer<SupportReportsState> self(this);
    BugReportFormOptions options;
    options.initial = m_draft;
    options.onDraftChanged = [self](BugReportDraft draft) {
        if (self)
            self->saveBugReportDraft(draft.title, draft.description, draft.category);
    };
    // Not a coroutine itself: with the state gone, the exception leaves the call rather than a
    // returned task.
    options.onSubmit = [self](BugReportDraft draft) -> QCoro::Task<> {
        if (!self)
            throw BugReportFormFailure(bug_report_texts::sendFailed);
        return self->submitBugReport(draft.title, draft.description, draft.category);
    };
    // The form has no parent and is marked C++-owned, so the QML engine cannot collect it; this
    // coroutine frees it once the route closes, even if the state is gone by then.
    auto *form = new BugReportFormState(std::move(options));
    QQmlEngine::setObjectOwnership(form, QQmlEngine::CppOwnership);
    m_bugReportForm = form;
    const QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(static_cast<QObject *>(form))}};
    const RouteHandle route =
        m_services.ui->open(support_routes::bugReport, properties, RouteOptions::contentSheet(sheet_heights::maximum));
    m_bugReportRoute = route;
    const RouteResult closed = co_await route.result();
    Q_UNUSED(closed)
    form->detach();
    form->deleteLater();
    // A sheet opened later has stored its own route here, which must stay.
    if (self && m_bugReportRoute == route)
        m_bugReportRoute = RouteHandle();
}

void SupportReportsState::saveBugReportDraft(QString title, QString description, QString category)
{
    m_draft = {std::move(title), std::move(description), std::move(category)};
}

QCoro::Task<> SupportReportsState::submitBugReport(QString title, QString description, QString category)
{
    QPointer<SupportReportsState> self(this);
    setIfChanged(this, m_bugReportSending, true, &SupportReportsState::changed);
    BugReportService &service = m_services.bugReports ? *m_services.bugReports : m_ownBugReports;
    std::optional<BugReportReceipt> receipt;
    // Kept rather than thrown at once, so the sending flag is cleared before the form gets it.
    std::optional<BugReportFormFailure> failure;
    // The backend's refusal carries the text the form shows; anything else is the generic one.
    try {
        // submit takes category, description, title, the reverse of this method's order; all three
        // are QString, so a swap would still compile.
        QCoro::Task<BugReportReceipt> filing =
            service.submit(std::move(category), std::move(description), std::move(title));
        receipt = co_await std::move(filing);
    } catch (const BugReportSubmissionException &e) {
        logError(QStringLiteral("⚠️ Bug report submission failed: "), std::current_exception());
        const QString message = e.message().trimmed();
        failure =
            message.isEmpty() ? BugReportFormFailure(bug_report_texts::sendFailed) : BugReportFormFailure(message);
    } catch (...) {
        logError(QStringLiteral("⚠️ Bug report submission failed: "), std::current_exception());
        failure = BugReportFormFailure(bug_report_texts::sendFailed);
    }
    if (!self || !shown())
        co_return;
    // Set without a signal: each outcome below emits once, on success only after the draft is
    // reset.
    m_bugReportSending = false;
    if (failure) {
        emit changed();
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        // The form shows its failure's text.
        throw *failure;
    }
    saveBugReportDraft(QString(), QString(), QStringLiteral("connection"));
    emit changed();
    // The form's fields must not report the sent texts back as they lose focus.
    if (m_bugReportForm)
        m_bugReportForm->detach();
    if (!m_bugReportRoute.isRoot() && !m_bugReportRoute.isFinished())
        m_services.ui->close(m_bugReportRoute);
    // Without a failure the receipt is set. An empty key gives way to the id: key "" with id "42"
    // shows 42.
    const QString ticket = receipt->ticketKey.isEmpty() ? receipt->bugTicketId : receipt->ticketKey;
    m_services.ui->showSnack(bug_report_texts::created.in(currentAppLocalizations()).arg(isolated(ticket)),
                             SnackOptions::seconds(4));
}

} // namespace tavin
