#pragma once

// What the authentication gate uses, as one struct: the session, the version
// policy, the window's host, the application's lifecycle, a clock, the
// timings and the seams of its sign-in flows. A gate made by QML takes
// ScreenServices<AuthGateServices>::make() (the composition root provides
// `AuthGateServices::process`); tests build the struct over their own peers.

#include "accounts/recovery/recovery_backup.h"
#include "accounts/recovery/recovery_phrase.h"
#include "accounts/telegram/telegram_sheet_state.h"

#include "core/clock.h"

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace tavin {

class ClientVersionPolicy;
class SessionController;
class UiHost;

// Where application state changes come from (QGuiApplication in the process).
class AppLifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Forwards QGuiApplication::applicationStateChanged; null without a GUI application.
    static AppLifecycleSource *application();

signals:
    void stateChanged(Qt::ApplicationState state);
};

struct AuthGateTimings {
    // The background check while authorized.
    std::chrono::milliseconds sessionCheckPeriod{30000};
    // The background check after the application became active again.
    std::chrono::milliseconds resumeDelay{1500};
};

// The platform's save and open dialogs: QFileDialog opened with open() and
// awaited (never exec(), which would spin a nested event loop under the
// gate's coroutines).
class QtBackupFileDialogs : public BackupFileDialogs {
public:
    // The process's one instance.
    static QtBackupFileDialogs &instance();
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override;
    QCoro::Task<std::optional<QString>> pickBackupFile(QString filterName, QString mimeType,
                                                       QStringList patterns) override;
};

// What the sign-in flows use besides the gate's own services.
struct AuthGateFlowServices {
    RecoveryPhraseService *recoveryPhrase = &processRecoveryPhraseService();
    BackupFileDialogs *backupDialogs = &QtBackupFileDialogs::instance();
    int backupIterations = kBackupIterations;
    // The Telegram sheet's seams; its session, host and clock are the gate's.
    TelegramSheetServices telegram = {};

    static RecoveryPhraseService &processRecoveryPhraseService();
};

struct AuthGateServices {
    // Required: the gate signs in through this session and shows on this host.
    SessionController *session = nullptr;
    UiHost *ui = nullptr;
    // Default: the process-wide slot (backend/client_version_policy.h).
    ClientVersionPolicy *policy = defaultPolicy();
    // None: no check when the application comes back to the foreground.
    AppLifecycleSource *lifecycle = nullptr;
    const Clock *clock = &Clock::system();
    AuthGateTimings timings = {};
    // Stops the VPN after a sign-out (default: completes at once).
    std::function<QCoro::Task<>()> stopVpn = [] { return noVpnToStop(); };
    // Whether the process runs as a test program (default: isTestBinding).
    std::function<bool()> testBinding = [] { return processIsTestBinding(); };
    AuthGateFlowServices flows = {};

    // The process's session, policy, lifecycle and VPN service over the given host.
    static AuthGateServices process(UiHost *ui);

private:
    static ClientVersionPolicy *defaultPolicy();
    static QCoro::Task<> noVpnToStop();
    static bool processIsTestBinding();
};

} // namespace tavin
