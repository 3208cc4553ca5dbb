#pragma once

// The update button of the version gate: compact in the banner, full-size on
// the update-required screen. A press runs the verified self-update for a
// manifest link and shows its phase and progress on the button; any other
// link, or a self-update that cannot be used, opens in the browser.

#include "support/update/desktop_self_update.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

#include <functional>
#include <optional>

namespace tavin {

class UiHost;

// received / total within 0..1, in whole per cent (halves away from zero);
// none without a total of at least one byte.
std::optional<int> desktopUpdatePercent(const std::optional<DesktopSelfUpdateProgress> &progress);
// The busy button's text: full-size "<phase label> <n>%" or the phase label,
// compact "<n>%" or "Preparing...".
QString desktopUpdateProgressLabel(bool compact, const std::optional<DesktopSelfUpdateProgress> &progress);

struct DesktopUpdateActionInputs {
    QString updateUrl;
    bool compact = false;
    // The button text when idle.
    QString label;
    // openUrlExternally by default.
    std::function<QCoro::Task<bool>(QString)> openLink;
    DesktopSelfUpdatePlatform platform;
    // Snack bars; none without a host.
    UiHost *ui = nullptr;
};

class DesktopUpdateActionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the version gate's state")

public:
    explicit DesktopUpdateActionState(DesktopUpdateActionInputs inputs, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    bool compact() const { return m_inputs.compact; }
    const std::optional<DesktopSelfUpdateProgress> &progress() const { return m_progress; }
    // A non-blank link and not busy.
    bool enabled() const;
    // The label when idle, else the progress label.
    QString buttonText() const;
    // Full-size and busy only: the phase text.
    QString statusLine() const;
    // The idle text, for a language switch.
    void setLabel(const QString &label);

    // The press; a press while busy or disabled does nothing. Ends without
    // touching anything once this object is gone.
    Q_INVOKABLE void press();
    QCoro::Task<> start();

signals:
    void changed();

private:
    void setBusy(bool busy);
    void setProgress(std::optional<DesktopSelfUpdateProgress> progress);
    void snack(const QString &text);

    DesktopUpdateActionInputs m_inputs;
    bool m_busy = false;
    std::optional<DesktopSelfUpdateProgress> m_progress;
};

} // namespace tavin
