#pragma once

// What the home screen tells the user outside its own layout: its snack bars
// (a text repeated within the repeat window shows once), the version policy's
// refusal of a feature, the engine crash
// notice, the dropped-connection banner and dialog, and the VPN conflict
// dialog, each at most once at a time and within its window.

#include "home/home_services.h"

#include "core/clock.h"
#include "ui/ui_host.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tavin {

class HomeNotices : public QObject {
public:
    HomeNotices(UiHost *ui, const Clock &clock, const HomeTimings &timings, std::function<QCoro::Task<>()> tapFeedback,
                QObject *parent = nullptr);

    // The home's snack bar; `tapFeedback`: a tap's feedback comes with it.
    void showSnack(const QString &text, bool tapFeedback = false);
    // The process's version policy allows `feature`; when it does not and
    // `showMessage`, its message (else `fallback`) shows as a snack bar.
    QCoro::Task<bool> featureAllowed(QString feature, QString fallback, bool showMessage);
    // Every time it is asked for (no repeat filter).
    void plainSnack(const QString &text);
    // The engine crashed: a snack bar, once within the repeat window.
    void showCrashNotice();
    // The health monitor found the connection unstable: the banner, and the
    // dialog unless open or shown within its window; completes when closed.
    QCoro::Task<> showConnectionDropped();
    // Another VPN holds the network: true when the user asks to restore it.
    // False at once while the dialog is already open.
    QCoro::Task<bool> askToRestoreAfterConflict(QString details);

private:
    UiHost *m_ui;
    const Clock &m_clock;
    HomeTimings m_timings;
    std::function<QCoro::Task<>()> m_tapFeedback;
    SnackRepeatFilter m_snackFilter;
    std::optional<QDateTime> m_lastCrashNoticeAt;
    std::optional<QDateTime> m_lastUnstableDialogAt;
    bool m_unstableDialogOpen = false;
    bool m_conflictDialogOpen = false;
};

} // namespace tavin
