#pragma once

// The root view's state: starts the window behaviour (prevent-close, the
// fixed policy, show and focus), and builds the application shell (dark
// theme, language, navigator) around the client version gate and the
// authentication gate. Lives for the whole process.
//
// Only the shell, the version gate and the auth gate are compiled for the
// first frame: Main.qml names the signed-in page by its address in a Loader,
// and once the session controller reports a session the page is compiled in
// the background and kept, so the hand-off does not compile it (signed out,
// nothing of it is). malloc_trim hands start-up's free heap pages back once
// that compile ends, or 3 s after the first frame. Quitting from the tray
// stops the VPN within 5 s, disposes the tray, lets the window close and ends
// the application.

#include "settings/appearance_settings.h"
#include "frame/desktop_tray_controller.h"
#include "frame/frame_routes.h"
#include "frame/window_manager.h"
#include "home/routing/app_icon_cache.h"
#include "ui/quick_ui_host.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace tavin {

// What the tray asks of the desktop VPN service.
struct TrayVpnHooks {
    std::function<bool()> running;
    // Display name of the location last connected from the tray, none without one.
    std::function<std::optional<QString>()> trayLocationName;
    // Connects to the tray location (the service's default without one).
    std::function<QCoro::Task<>()> connectToTrayLocation;
    // A user-initiated stop.
    std::function<QCoro::Task<>()> disconnect;
    // The connect half of Reconnect: the tray location, else the last connect's configuration.
    std::function<QCoro::Task<>()> reconnectConnect;
    // Helper stopped and a cleanup run.
    std::function<QCoro::Task<>()> shutdownForQuit;
    // The diagnostics report of the support area; none until it exists.
    std::function<QCoro::Task<>()> sendDiagnostics;
};

// What later modules plug into the start-up. Each one left empty does nothing.
struct StartupHooks {
    // Starts the system tray, 1 s after initState.
    std::function<QCoro::Task<>()> startTray;
    // Rebuilds the tray menu; run on every connection status event and locale change.
    std::function<void()> rebuildTrayMenu;
    // Subscribes to the desktop VPN service's status stream; each event runs the callback.
    std::function<void(std::function<void()> onStatus)> subscribeConnectionStatus;
    // Cleans stale network state of an earlier run, 500 ms after initState.
    std::function<QCoro::Task<>()> startupCleanup;
    // Sets up launch at startup; nothing to do on this platform (start at
    // login is the settings screen's), a failure is only logged.
    std::function<QCoro::Task<>()> launchAtStartupSetup;
    // With it, the root view creates the tray controller.
    std::optional<TrayVpnHooks> tray;
    // Ends the process once the quit sequence is done (QCoreApplication::quit).
    std::function<void()> exitApplication;
};

struct VpnAppTimings {
    std::chrono::milliseconds trayStartDelay{1000};
    std::chrono::milliseconds startupCleanupDelay{500};
    std::chrono::milliseconds windowReadyTopPulse{100};
    std::chrono::milliseconds startPolicyTopPulse{200};
    // Quit: the VPN shutdown step is bounded, then a short pause.
    std::chrono::milliseconds quitShutdownLimit{5000};
    std::chrono::milliseconds quitPause{250};
};

class VpnAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application's start-up")
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QString title READ title NOTIFY languageChanged)
    // The one window size (fixedWindowSize), bound by the shell.
    Q_PROPERTY(int windowWidth READ windowWidth CONSTANT)
    Q_PROPERTY(int windowHeight READ windowHeight CONSTANT)
    // The window's host, made before the shell loads so that the screens QML
    // makes get it with their services; the shell's NavigationHost shows it.
    Q_PROPERTY(tavin::QuickUiHost *uiHost READ uiHost CONSTANT)
    // The signed-in page's QML: the shell loads it by this address, so the
    // first frame does not wait for its compilation (build() starts that).
    Q_PROPERTY(QUrl mainPageUrl READ mainPageUrl CONSTANT)

public:
    VpnAppState(StartupHooks hooks = {}, VpnAppTimings timings = {}, WindowManager *windows = nullptr,
                QObject *parent = nullptr);
    ~VpnAppState() override;

    // Synchronous; what it starts runs later on the event loop.
    void initState();
    QCoro::Task<> applyWindowStartPolicy();
    // Provides the screens' services (ScreenServices), then loads the shell
    // into `engine`; the created window is attached to the window manager.
    // Returns false when the QML could not be created.
    bool build(QQmlApplicationEngine &engine);
    void dispose();

    // The close event of the window (prevent-close is on): the window hides
    // into the tray, or is minimised while no tray host exists.
    void onWindowClose();

    // The tray and its handlers.
    QCoro::Task<> startTray();
    QCoro::Task<DesktopTrayLabels> loadTrayLabels(bool connected);
    QCoro::Task<> showWindowViaTray();
    QCoro::Task<> trayConnect();
    QCoro::Task<> trayDisconnect();
    QCoro::Task<> trayReconnect();
    QCoro::Task<> traySendDiagnostics();
    QCoro::Task<> openPageFromTray(QString route, QVariantMap properties);
    // Runs once: VPN shutdown (bounded), tray disposed, prevent-close off, window destroyed, exit.
    QCoro::Task<> quitFromTray();
    DesktopTrayController *trayController() const { return m_trayController; }

    // The effective language: the chosen one, else the system's first supported one.
    QString language() const;
    bool rightToLeft() const;
    // applicationTitle of the current language ("Тавин VPN" in Russian).
    QString title() const;
    static int windowWidth() { return fixedWindowSize.width(); }
    static int windowHeight() { return fixedWindowSize.height(); }

    // The navigator (the shell's StackView), once built.
    QQuickItem *navigator() const { return m_navigator; }
    // The window's UiHost.
    QuickUiHost *uiHost() const { return m_uiHost; }
    static QUrl mainPageUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Home/MainPage.qml")); }
    // The application icons the home shows and the "appicon" provider draws.
    AppIconCache &appIcons() { return m_appIcons; }
    QWindow *window() const;

    bool quitting() const { return m_quitting; }
    void setQuitting(bool quitting) { m_quitting = quitting; }
    bool trayDiagnosticsBusy() const { return m_trayDiagnosticsBusy; }
    void setTrayDiagnosticsBusy(bool busy) { m_trayDiagnosticsBusy = busy; }

    // Opens a link from the shell (version gate, support pages).
    Q_INVOKABLE void openLink(const QString &url);
    // Registered by the shell's StackView.
    Q_INVOKABLE void setNavigator(QQuickItem *navigator);

signals:
    void languageChanged();

private:
    QCoro::Task<> startTrayAfterDelay();
    QCoro::Task<> startupCleanupAfterDelay();
    void onLocaleChanged();
    void applyLanguage();
    void rebuildTrayMenu();
    // The composition root's half of ScreenServices: every QML-made screen's services.
    void provideScreenServices();
    void warmUpMainPageOnceSignedIn();
    // Once, over the first frame: the settings file could not be read.
    void tellOfDamagedSettings();
    void startMainPageWarmup();
    static constexpr std::chrono::seconds kStartupTrimDelay{3};
    // Runs a tray action's step; a failure is logged with `failureLine`; the menu is rebuilt.
    QCoro::Task<> runTrayStep(std::function<QCoro::Task<>()> step, QString failureLine);

    AppearanceSettings &m_appearance;
    QPointer<DesktopTrayController> m_trayController;
    StartupHooks m_hooks;
    VpnAppTimings m_timings;
    WindowManager &m_windows;
    QPointer<QQuickItem> m_navigator;
    QPointer<QuickUiHost> m_uiHost;
    AppIconCache m_appIcons;
    // The factories given to ScreenServices; withdrawn (the previous ones put
    // back) when this state ends.
    struct ScreenServiceProviders;
    std::unique_ptr<ScreenServiceProviders> m_screenServices;
    bool m_trayStarted = false;
    bool m_quitting = false;
    bool m_trayDiagnosticsBusy = false;
    bool m_disposed = false;
    QMetaObject::Connection m_closeConnection;
    QMetaObject::Connection m_localeConnection;
    QPointer<QQmlApplicationEngine> m_engine;
    // The signed-in page's QML, compiled in the background after the first
    // frame and kept, so the hand-off creates it without compiling.
    QPointer<QQmlComponent> m_mainPageWarmup;
};

// Shows the window once the window manager reports it ready: the fixed
// policy, show, focus, taskbar entry, and a 100 ms always-on-top pulse.
QCoro::Task<> onWindowReady(WindowManager &windows,
                            std::chrono::milliseconds topPulse = std::chrono::milliseconds(100));

} // namespace tavin
