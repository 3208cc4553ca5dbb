#include "support/report/diagnostics_send_state.h"

#include "support/report/diagnostics_texts.h"

#include "core/async.h"
#include "settings/screen_hooks.h"

#include <QPointer>

#include <algorithm>

namespace tavin {


DiagnosticsSendState::DiagnosticsSendState(UiHost *ui, DebugReportService *service, std::function<bool()> shown,
                                           QObject *parent)
    : QObject(parent), m_ui(ui), m_service(service), m_shown(std::move(shown))
{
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
    auto run = std::make_shared<bool>(false);
    m_run = run;
    m_sending = true;
    m_progress = 0;
    m_stageText.reset();
    emit changed();

    // The stage texts stay in the language the run started in.
    const AppLocalizations &language = currentAppLocalizations();
    QPointer<DiagnosticsSendState> self(this);
    SendReportHooks hooks;
    hooks.isCancelled = [run] { return *run; };
    hooks.onProgress = [self, run, &language](double value) {
        if (!self || !self->isCurrent(run))
            return;
        self->m_progress = std::clamp(value, 0.0, 1.0);
        self->m_stageText = stageFor(value, language);
        emit self->changed();
    };
    Outcome<void> outcome = co_await outcomeOf(service->sendReport(hooks));
    if (!self || !self->isCurrent(run) || *run)
        co_return; // gone, overtaken by a newer run, or cancelled: nothing more to show
    const QString failed = language.reportSendFailed();
    try {
        outcome.take();
        m_ui->showSnack(language.reportSentToSupport(), SnackOptions::seconds(4));
    } catch (const DebugReportCancelledException &) {
    } catch (const DebugReportUploadException &e) {
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        const QString detail = e.message().trimmed();
        m_ui->showSnack(detail.isEmpty() ? failed : failed + " " + detail, SnackOptions::seconds(4));
    } catch (...) {
        spawnLogged(tapFeedback(), QStringLiteral("Tap feedback"));
        m_ui->showSnack(failed, SnackOptions::seconds(4));
    }
    m_sending = false;
    emit changed();
}

void DiagnosticsSendState::cancel()
{
    if (m_run)
        *m_run = true;
    m_sending = false;
    emit changed();
    m_ui->showSnack(diagnostics_texts::reportCancelled.in(currentAppLocalizations()), SnackOptions::seconds(4));
}

} // namespace tavin
