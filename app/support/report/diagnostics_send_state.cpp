/*
 * Runs a diagnostics report as a coroutine, publishes its progress and shows it in an overlay that
 * can cancel it. Each run has its own shared bool, which serves as its cancel flag and as its
 * identity: m_run holds the latest one, and code resuming after a wait checks that its run still
 * counts. Cancelling updates the screen at once, while the service learns of it through the
 * isCancelled hook. A new run may therefore start while a cancelled one is still winding down.
 */
#include "support/report/diagnostics_send_state.h"

#include "support/report/diagnostics_texts.h"

#include "core/async.h"
#include "settings/screen_hooks.h"
#include "support/support_routes.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace tavin {

DiagnosticsSendState::DiagnosticsSendState(UiHost *ui, DebugReportService *service, std::function<bool()> shown,
                                           QObject *parent)
    : QObject(parent), m_ui(ui), m_service(service), m_shown(std::move(shown))
{
    // An empty function is replaced by one that answers true, so m_shown can be called without a
    // test.
    if (!m_shown)
        m_shown = [] { return true; };
}

DebugReportService *DiagnosticsSendState::reports() const
{
    return m_service ? m_service : DebugReportService::processWide();
}

QString DiagnosticsSendState::stageText() const
{
    return m_stageText.value_or(diagnostics_texts::stageChecking.in(currentAppLocalizations()));
}

// The bounds belong to the later stage: 0.49 is checking, 0.5 is sending and 0.9 is finishing.
QString DiagnosticsSendState::stageFor(double progress, const AppLocalizations &language)
{
    if (progress < 0.5)
        return diagnostics_texts::stageChecking.in(language);
    if (progress >= 0.9)
        return diagnostics_texts::stageFinishing.in(language);
    return diagnostics_texts::stageSending.in(language);
}

void DiagnosticsSendState::send() { spawnLogged(sendTask(), QStringLiteral("Diagnostics report")); }

QCoro::Task<> DiagnosticsSendState::sendTask()
{
    DebugReportService *service = reports();
    if (m_sending || !service)
        co_return;
    // A fresh flag for each run: a cancelled run keeps its own true value, and starting another
    // cannot clear it.
    auto run = std::make_shared<bool>(false);
    m_run = run;
    m_progress = 0;
    m_stageText.reset();
    openOverlay(run);
    m_sending = true;
    emit changed();

    // The stage texts stay in the language the run started in.
    const AppLocalizations &language = currentAppLocalizations();
    // The object may be destroyed while the report is being sent, so the code after the wait and
    // the progress hook go through this guarded pointer.
    QPointer<DiagnosticsSendState> self(this);
    SendReportHooks hooks;
    // Holds the flag itself and not this object, so the service can still ask after the object is
    // gone.
    hooks.isCancelled = [run] { return *run; };
    hooks.onProgress = [self, run, &language](double value) {
        if (!self || !self->isCurrent(run))
            return;
        self->m_progress = std::clamp(value, 0.0, 1.0);
        self->m_stageText = stageFor(value, language);
        emit self->changed();
    };
    // A failure is kept in the outcome instead of thrown here, so the check below comes before any
    // handling of it and a stale run shows no error.
    Outcome<void> outcome = co_await outcomeOf(service->sendReport(hooks));
    if (!self || !self->isCurrent(run) || *run)
        co_return; // gone, overtaken by a newer run, or cancelled: nothing more to show
    const QString failed = language.reportSendFailed();
    std::optional<QString> result;
    try {
        // Rethrows a kept failure into the handlers below. A cancellation leaves the result empty,
        // so the overlay closes without a message.
        outcome.take();
        result = language.reportSentToSupport();
    } catch (const DebugReportCancelledException &) {
    } catch (const DebugReportUploadException &e) {
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        const QString detail = e.message().trimmed();
        result = detail.isEmpty() ? failed : failed + " " + detail;
    } catch (...) {
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        result = failed;
    }
    m_sending = false;
    emit changed();
    // The result shows over the screen the run started from.
    closeOverlay();
    if (result)
        m_ui->showSnack(*result, SnackOptions::seconds(4));
}

void DiagnosticsSendState::cancel()
{
    // Set before the overlay closes: sendTask then returns at its check without a second message,
    // and cancelWhenDismissed finds the flag true and does not cancel again.
    if (m_run)
        *m_run = true;
    m_sending = false;
    emit changed();
    closeOverlay();
    m_ui->showSnack(diagnostics_texts::reportCancelled.in(currentAppLocalizations()), SnackOptions::seconds(4));
}

void DiagnosticsSendState::openOverlay(const std::shared_ptr<bool> &run)
{
    if (!m_ui)
        return;
    const QVariantMap properties{{QStringLiteral("run"), QVariant::fromValue(static_cast<QObject *>(this))}};
    m_overlay =
        m_ui->open(support_routes::diagnosticReport, properties, RouteOptions::fullScreenDialogPage().ownedBy(this));
    // A host that could not show it has finished it already: the run goes on unseen.
    if (!m_overlay.isFinished())
        spawnLogged(cancelWhenDismissed(m_overlay, run), QStringLiteral("Diagnostics overlay"));
}

QCoro::Task<> DiagnosticsSendState::cancelWhenDismissed(RouteHandle overlay, std::shared_ptr<bool> run)
{
    QPointer<DiagnosticsSendState> self(this);
    // By the time this resumes, the run may have finished, been cancelled or been replaced; in
    // those cases the dismissal must not cancel anything.
    const RouteResult closed = co_await overlay.result();
    // Closed with a value: by the run itself. Dismissed (Escape, or removed
    // with the screen): the user's Cancel.
    if (closed || !self || self->m_run != run || *run || !self->m_sending)
        co_return;
    self->cancel();
}

void DiagnosticsSendState::closeOverlay()
{
    // The handle leaves m_overlay before the close, so a call made during it does not meet the
    // same overlay again.
    const RouteHandle overlay = std::exchange(m_overlay, RouteHandle());
    if (m_ui && !overlay.isRoot() && !overlay.isFinished())
        m_ui->close(overlay, true);
}

} // namespace tavin
