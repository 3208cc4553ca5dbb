#pragma once

// The settings screen's run of "Send report to support": sending, progress,
// stage text and Cancel. Each run carries its own cancel token, so a run
// cancelled while a step was under way never continues on the cleared flag of
// a run started after it; a run that ends after a newer one began leaves the
// newer run's state and snack bars alone. The run's progress overlay is a
// route of the UI host (support_routes::diagnosticReport, bound to this state
// as `run`): it holds the keys while the run lasts, Escape (its dismissal)
// cancels the run as its Cancel does, and it closes when the run ends.

#include "support/report/debug_report_service.h"

#include "settings/app_localizations.h"
#include "ui/ui_host.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tavin {

class DiagnosticsSendState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the report actions")
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString stageText READ stageText NOTIFY changed)

public:
    // `service` null: the process-wide one (none: nothing is sent). `shown`
    // answers whether the screen is still shown.
    DiagnosticsSendState(UiHost *ui, DebugReportService *service, std::function<bool()> shown,
                         QObject *parent = nullptr);

    bool available() const { return reports() != nullptr; }
    bool sending() const { return m_sending; }
    bool cancelRequested() const { return m_run && *m_run; }
    double progress() const { return m_progress; }
    // The stage text, or "Checking connection" when there is none.
    QString stageText() const;

    void send();
    QCoro::Task<> sendTask();
    // Closes the overlay at once; the run stops at its next check.
    Q_INVOKABLE void cancel();

    // "Checking connection" below 0.5, "Finishing" from 0.9, else "Sending report".
    static QString stageFor(double progress, const AppLocalizations &language);

signals:
    void changed();

private:
    DebugReportService *reports() const;
    bool isCurrent(const std::shared_ptr<bool> &run) const { return m_run == run && m_shown(); }
    // The overlay of `run`: opened before the run shows as sending, so the
    // control that started it gets the focus back when it closes.
    void openOverlay(const std::shared_ptr<bool> &run);
    QCoro::Task<> cancelWhenDismissed(RouteHandle overlay, std::shared_ptr<bool> run);
    void closeOverlay();

    UiHost *m_ui;
    DebugReportService *m_service;
    std::function<bool()> m_shown;
    bool m_sending = false;
    double m_progress = 0;
    std::optional<QString> m_stageText;
    // The current run's cancel token.
    std::shared_ptr<bool> m_run;
    RouteHandle m_overlay;
};

} // namespace tavin
