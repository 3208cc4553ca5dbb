/*
 * Shows the home's messages through the window's host and decides which of them are held back.
 * Ordinary snack bars pass a filter on their text, while the crash notice and the unstable dialog
 * compare the clock with the time they were last shown. Open flags keep a second copy of a dialog
 * from stacking on the first. The coroutines watch this object through a QPointer, since it can be
 * destroyed while they wait, and touch its members afterwards only if it is still there.
 */
#include "home/home_notices.h"

#include "home/home_routes.h"
#include "home/home_texts.h"

#include "backend/client_version_policy.h"
#include "core/async.h"
#include "settings/screen_hooks.h"

#include <QPointer>
#include <QVariantMap>

namespace tavin {

// The clock is kept by reference and must outlive this object; the timings are copied. One repeat
// window serves both the text filter and the crash notice.
HomeNotices::HomeNotices(UiHost *ui, const Clock &clock, const HomeTimings &timings,
                         std::function<QCoro::Task<>()> tapFeedback, QObject *parent)
    : QObject(parent),
      m_ui(ui),
      m_clock(clock),
      m_timings(timings),
      m_tapFeedback(std::move(tapFeedback)),
      m_snackFilter(clock, timings.repeatWindow)
{
}

void HomeNotices::showSnack(const QString &text, bool tapFeedback)
{
    // The filter comes first, so a suppressed repeat gives no tap feedback either.
    if (!m_snackFilter.admit(text))
        return;
    // Started without waiting: the snack bar does not depend on the feedback finishing.
    if (tapFeedback)
        spawnLogged(m_tapFeedback(), QStringLiteral("Tap feedback"));
    plainSnack(text);
}

QCoro::Task<bool> HomeNotices::featureAllowed(QString feature, QString fallback, bool showMessage)
{
    QPointer<HomeNotices> self(this);
    ClientVersionPolicy &policy = clientVersionPolicy();
    const bool allowed = co_await policy.isFeatureAllowed(feature);
    if (allowed)
        co_return true;
    // The answer is false even when this object is gone; only the message is dropped then.
    if (showMessage && self) {
        QString text = clientVersionPolicy().userMessage();
        if (text.isEmpty())
            text = fallback;
        // With neither a policy message nor a fallback the refusal stays silent.
        if (!text.isEmpty())
            showSnack(text, true);
    }
    co_return false;
}

void HomeNotices::plainSnack(const QString &text)
{
    m_ui->showSnack(text, SnackOptions{std::chrono::seconds(4), false, true});
}

void HomeNotices::showCrashNotice()
{
    const QDateTime now = m_clock.now();
    // Only a shown notice moves the time. With a window of 10 s and a notice at 0 s, a crash at 6
    // s is dropped and one at 10 s shows again.
    if (m_lastCrashNoticeAt && m_lastCrashNoticeAt->msecsTo(now) < m_timings.repeatWindow.count())
        return;
    m_lastCrashNoticeAt = now;
    m_ui->showSnack(home_texts::crashNotice.current(), SnackOptions{m_timings.crashNoticeDuration, true, true});
}

QCoro::Task<> HomeNotices::showConnectionDropped()
{
    QPointer<HomeNotices> self(this);
    co_await m_tapFeedback();
    if (!self)
        co_return;
    const QString text = home_texts::connectionDropped.current();
    UiHost *ui = m_ui;
    // The banner is replaced on each call; only the dialog below is limited by its window.
    ui->hideBanner();
    ui->showBanner(BannerSpec{BannerStyle::warning, QStringLiteral("warning"), text, true, home_texts::ok.current()});
    const QDateTime now = m_clock.now();
    if (m_unstableDialogOpen
        || (m_lastUnstableDialogAt && m_lastUnstableDialogAt->msecsTo(now) < m_timings.unstableDialogWindow.count()))
        co_return;
    m_unstableDialogOpen = true;
    // The window counts from the opening of the dialog, not from its closing.
    m_lastUnstableDialogAt = now;
    const QVariantMap properties{{QStringLiteral("icon"), QStringLiteral("warning")},
                                 {QStringLiteral("title"), home_texts::connectionUnstable.current()},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("confirmLabel"), home_texts::ok.current()}};
    const QString route = home_routes::unstable;
    co_await ui->openAndWait(route, properties, RouteOptions::dialog());
    // The flag belongs to this object, which may have been destroyed while the dialog was open.
    if (self)
        m_unstableDialogOpen = false;
}

QCoro::Task<bool> HomeNotices::askToRestoreAfterConflict(QString details)
{
    // Tested and set with no await in between, so two conflicts in a row cannot both open the
    // dialog.
    if (m_conflictDialogOpen)
        co_return false;
    QPointer<HomeNotices> self(this);
    m_conflictDialogOpen = true;
    const QString text = home_texts::conflictClose.current() + QStringLiteral("\n\n")
        + home_texts::conflictRestoreHint.current() + QStringLiteral("\n\n") + details;
    const QVariantMap properties{{QStringLiteral("title"), home_texts::conflictTitle.current()},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("cancelLabel"), home_texts::ok.current()},
                                 {QStringLiteral("confirmLabel"), home_texts::restore.current()}};
    UiHost *ui = m_ui;
    const QString route = home_routes::conflict;
    const RouteResult result = co_await ui->openAndWait(route, properties, RouteOptions::dialog());
    if (!self)
        co_return false;
    m_conflictDialogOpen = false;
    // A dialog closed without a result counts as a refusal, the same as a false one.
    co_return result && result->toBool();
}

} // namespace tavin
