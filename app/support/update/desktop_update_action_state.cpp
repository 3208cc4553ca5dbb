/*
 * Runs a press of the update button and turns its state into what the button shows. press() spawns
 * start(), which marks the object busy, tries the self-update for a manifest link, and otherwise
 * opens the link through openLink. Progress reports land in m_progress, from which the button and
 * status texts are derived. Changes of label, busy and progress share one changed signal, and a
 * run that has begun clears busy and progress at its end if the object still exists.
 */
#include "support/update/desktop_update_action_state.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "settings/link_launcher.h"
#include "support/update/update_action_texts.h"
#include "ui/ui_host.h"

#include <QPointer>

#include <cmath>

namespace tavin {

DesktopUpdateActionState::DesktopUpdateActionState(DesktopUpdateActionInputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{
    // start() calls openLink without testing it, and an empty std::function would throw, so a
    // default is filled in here.
    if (!m_inputs.openLink)
        m_inputs.openLink = [](QString link) { return openUrlExternally(std::move(link)); };
}

bool DesktopUpdateActionState::enabled() const { return !m_inputs.updateUrl.trimmed().isEmpty() && !m_busy; }

std::optional<int> desktopUpdatePercent(const std::optional<DesktopSelfUpdateProgress> &progress)
{
    // A missing or zero total gives no percentage, which also keeps the division below from
    // dividing by zero.
    if (!progress || !progress->totalBytes || *progress->totalBytes < 1)
        return std::nullopt;
    // The clamp covers more bytes than announced: 150 of 100 gives 100. 1 of 8 is 12.5 and rounds
    // to 13.
    const double ratio = std::clamp(static_cast<double>(progress->receivedBytes) / *progress->totalBytes, 0.0, 1.0);
    return static_cast<int>(std::round(ratio * 100));
}

QString desktopUpdateProgressLabel(bool compact, const std::optional<DesktopSelfUpdateProgress> &progress)
{
    const std::optional<int> value = desktopUpdatePercent(progress);
    if (compact)
        return value ? QStringLiteral("%1%").arg(*value) : update_action_texts::preparing.current();
    const QString label =
        update_action_texts::phaseLabel(progress ? std::optional(progress->phase) : std::nullopt).current();
    return value ? QStringLiteral("%1 %2%").arg(label).arg(*value) : label;
}

QString DesktopUpdateActionState::buttonText() const
{
    return m_busy ? desktopUpdateProgressLabel(m_inputs.compact, m_progress) : m_inputs.label;
}

void DesktopUpdateActionState::setLabel(const QString &label)
{
    if (m_inputs.label == label)
        return;
    // During a run this only stores the text; buttonText() reads it again once busy is cleared.
    m_inputs.label = label;
    emit changed();
}

QString DesktopUpdateActionState::statusLine() const
{
    if (m_inputs.compact || !m_busy)
        return {};
    return update_action_texts::phaseText(m_progress ? std::optional(m_progress->phase) : std::nullopt).current();
}

void DesktopUpdateActionState::press()
{
    if (!enabled())
        return;
    spawnLogged(start(), QStringLiteral("Desktop update"));
}

QCoro::Task<> DesktopUpdateActionState::start()
{
    const QString link = m_inputs.updateUrl.trimmed();
    // start() is public, so it repeats the test made by press(). Nothing is awaited between this
    // test and setBusy(true), so a second call on the same thread finds m_busy set.
    if (link.isEmpty() || m_busy)
        co_return;
    // QPointer turns null when the object is destroyed. The coroutine can resume after that, so
    // self must be tested after each co_await before a member is touched.
    QPointer<DesktopUpdateActionState> self(this);
    setBusy(true);
    setProgress(std::nullopt);
    try {
        if (isSelfUpdateManifestUrl(link)) {
            // The callback and the task are made before the co_await: GCC 12
            // destroys the callback's temporaries in a co_await expression
            // twice, which released the QPointer's reference twice (a double
            // free once the download failed and the button was gone).
            DesktopSelfUpdateProgressCallback onProgress = [self](const DesktopSelfUpdateProgress &progress) {
                if (self)
                    self->setProgress(progress);
            };
            QCoro::Task<DesktopSelfUpdateResult> run =
                runDesktopSelfUpdate(m_inputs.platform, link, std::move(onProgress));
            const DesktopSelfUpdateResult result = co_await std::move(run);
            if (!self)
                co_return;
            switch (result.outcome) {
            case DesktopSelfUpdateOutcome::started:
                snack(update_action_texts::installerOpening.current());
                setBusy(false);
                setProgress(std::nullopt);
                co_return;
            case DesktopSelfUpdateOutcome::failed:
                snack(update_action_texts::couldNotPrepare.current());
                setBusy(false);
                setProgress(std::nullopt);
                co_return;
            // Both leave the switch, not the coroutine: the button stays busy while the link is
            // opened below.
            case DesktopSelfUpdateOutcome::fallbackToExternal:
            case DesktopSelfUpdateOutcome::unavailable:
                snack(update_action_texts::openingDownloadPage.current());
                break;
            }
        }
        const bool opened = co_await m_inputs.openLink(link);
        if (!self)
            co_return;
        if (!opened)
            snack(update_action_texts::couldNotPrepare.current());
        setBusy(false);
        setProgress(std::nullopt);
    } catch (...) {
        // An exception can arrive after the object is gone, so the reset is guarded; the rethrow
        // passes it on to whoever awaits the task.
        if (self) {
            self->setBusy(false);
            self->setProgress(std::nullopt);
        }
        throw;
    }
}

void DesktopUpdateActionState::setBusy(bool busy)
{
    setIfChanged(this, m_busy, busy, &DesktopUpdateActionState::changed);
}

void DesktopUpdateActionState::setProgress(std::optional<DesktopSelfUpdateProgress> progress)
{
    setIfChanged(this, m_progress, std::move(progress), &DesktopUpdateActionState::changed);
}

void DesktopUpdateActionState::snack(const QString &text)
{
    UiHost *host = m_inputs.ui;
    if (host)
        host->showSnack(text, SnackOptions{std::chrono::milliseconds(4000)});
}

} // namespace tavin
