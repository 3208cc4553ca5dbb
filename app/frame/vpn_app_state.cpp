/*
 * Builds the application's shell and runs what surrounds it: the window's start and close
 * behaviour, the tray, language changes and the quit. build() comes first, loading Main.qml and
 * attaching its window; initState() then shows that window while the tray and the clean-up wait
 * out their delays. Tray entries run as coroutines over the hooks passed in, and log their
 * failures. m_quitting and m_disposed are the shared brakes: the first stops close handling and
 * rebuilding of the own tray menu, the second stops the delayed starts.
 */
#include "vpn_app_state.h"

#include "accounts/session/session_controller.h"
#include "accounts/sign_in/auth_gate_services.h"
#include "backend/client_version_policy_service.h"
#include "billing/account/account_screen_state.h"
#include "billing/devices/devices_panel_state.h"
#include "core/logger.h"
#include "core/screen_services.h"
#include "frame/frame_routes.h"
#include "frame/settings_screen_state.h"
#include "home/home_service_adapters.h"
#include "home/home_routes.h"
#include "settings/app_localizations.h"
#include "settings/link_launcher.h"
#include "settings/preferences_store.h"
#include "settings/settings_save_failure.h"
#include "support/update/client_version_gate_state.h"
#include "support/report/debug_report_service.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/contacts/support_section_state.h"
#include "support/report/support_reports_state.h"
#include "ui/quick_ui_host.h"
#include "ui/ui_routes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QTimer>

#include <malloc.h>

namespace tavin {

// Filled by position in provideScreenServices, so the order of the members and of the list there
// must agree.
struct VpnAppState::ScreenServiceProviders {
    ScopedScreenServices<AuthGateServices> gate;
    ScopedScreenServices<HomeServices> home;
    ScopedScreenServices<SettingsScreenServices> settings;
    ScopedScreenServices<ClientVersionGateServices> versionGate;
    ScopedScreenServices<SupportChatServices> supportChat;
    ScopedScreenServices<AccountScreenServices> account;
    ScopedScreenServices<DevicesPanelServices> devices;
    ScopedScreenServices<SupportSectionServices> supportSection;
    ScopedScreenServices<SupportReportsServices> supportReports;
};

// Always-on-top is held just for topPulse: it lifts the window above the others without pinning it
// there. The reference is used after the delay, so the window manager has to outlive the task.
QCoro::Task<> onWindowReady(WindowManager &windows, std::chrono::milliseconds topPulse)
{
    logLine(QStringLiteral("🪟 Window ready, showing..."));
    co_await applyFixedWindowPolicy(windows);
    windows.show();
    windows.focus();
    windows.setSkipTaskbar(false);
    windows.setAlwaysOnTop(true);
    co_await delay(topPulse);
    windows.setAlwaysOnTop(false);
    logLine(QStringLiteral("✅ Window shown successfully"));
}

// Touches no window yet. A null windows means the process-wide WindowManager.
VpnAppState::VpnAppState(StartupHooks hooks, VpnAppTimings timings, WindowManager *windows, QObject *parent)
    : QObject(parent),
      m_appearance(AppearanceSettings::instance()),
      m_hooks(std::move(hooks)),
      m_timings(timings),
      m_windows(windows ? *windows : WindowManager::instance()),
      m_uiHost(new QuickUiHost(this))
{
}

VpnAppState::~VpnAppState() { dispose(); }

// Starts the parts side by side without waiting for them. Failures inside the spawned tasks go to
// spawnLogged; the catch here sees those of the setup itself.
void VpnAppState::initState()
{
    logLine(QStringLiteral("🎯 TavinVpnApp initState started"));
    try {
        logLine(QStringLiteral("✅ Settings already preloaded"));
        // Without the tray hooks there is no controller, and later code takes a null
        // m_trayController to mean no tray.
        if (m_hooks.tray) {
            DesktopTrayController::Window window{[this]() { m_windows.show(); }, [this]() { m_windows.focus(); },
                                                 [this]() { m_windows.hide(); }};
            m_trayController = new DesktopTrayController(std::move(window), this);
        }
        // A QCoro task runs at once up to its first suspension, so the close handler is connected
        // before this call returns.
        spawnLogged(applyWindowStartPolicy(), QStringLiteral("Window start policy"));
        logLine(QStringLiteral("✅ Window initialization started"));
        spawnLogged(startTrayAfterDelay(), QStringLiteral("System tray start"));
        if (m_hooks.subscribeConnectionStatus)
            m_hooks.subscribeConnectionStatus([this]() { rebuildTrayMenu(); });
        m_localeConnection =
            connect(&m_appearance, &AppearanceSettings::localeChanged, this, &VpnAppState::onLocaleChanged);
        logLine(QStringLiteral("✅ Connection status listener started"));
        spawnLogged(startupCleanupAfterDelay(), QStringLiteral("Startup cleanup"));
        logLine(QStringLiteral("✅ TavinVpnApp initState completed"));
    } catch (...) {
        logError(QStringLiteral("🚨 Error in initState: "), std::current_exception());
    }
}

QCoro::Task<> VpnAppState::startTrayAfterDelay()
{
    // The object may be deleted while the coroutine is suspended. The QPointer turns null then,
    // and has to be checked before any member is read; m_disposed covers an object that was shut
    // down but still exists.
    QPointer<VpnAppState> self(this);
    co_await delay(m_timings.trayStartDelay);
    if (!self || m_disposed)
        co_return;
    logLine(QStringLiteral("🔔 Starting system tray initialization..."));
    m_trayStarted = true;
    // The own tray and the one from the hook start independently, so a failure of one does not
    // stop the other.
    spawnLogged(startTray(), QStringLiteral("System tray initialization"));
    if (m_hooks.startTray)
        spawnLogged(m_hooks.startTray(), QStringLiteral("System tray initialization"));
}

QCoro::Task<> VpnAppState::startupCleanupAfterDelay()
{
    QPointer<VpnAppState> self(this);
    co_await delay(m_timings.startupCleanupDelay);
    if (!self || m_disposed)
        co_return;
    if (m_hooks.startupCleanup)
        spawnLogged(m_hooks.startupCleanup(), QStringLiteral("Startup cleanup"));
}

QCoro::Task<> VpnAppState::applyWindowStartPolicy()
{
    QPointer<VpnAppState> self(this);
    // A second connection would run onWindowClose twice for one close.
    if (!m_closeConnection)
        m_closeConnection = connect(&m_windows, &WindowManager::closeRequested, this, &VpnAppState::onWindowClose);
    // Caught on its own, so that a failure here still lets the window be shown.
    try {
        m_windows.setPreventClose(true);
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not enable prevent-close behavior: ")
                + textFormOf(std::current_exception()));
    }
    // Errors are kept and logged later because co_await is not allowed inside a catch block, and
    // the steps after this one still have to run.
    std::exception_ptr showError;
    try {
        co_await applyFixedWindowPolicy(m_windows);
        m_windows.setSkipTaskbar(false);
        m_windows.show();
        m_windows.focus();
        m_windows.setAlwaysOnTop(true);
    } catch (...) {
        showError = std::current_exception();
    }
    // After a failed show there is no always-on-top state to take back, so the pulse is skipped.
    if (!showError) {
        co_await delay(m_timings.startPolicyTopPulse);
        if (!self)
            co_return;
        try {
            m_windows.setAlwaysOnTop(false);
        } catch (...) {
            showError = std::current_exception();
        }
    }
    if (showError)
        logLine(QStringLiteral("⚠️ Could not force-show desktop window: ") + textFormOf(showError));
    if (!self)
        co_return;
    std::exception_ptr launchError;
    try {
        if (m_hooks.launchAtStartupSetup) {
            // The copy lives in this coroutine's frame. A coroutine lambda reads its captures from
            // its closure, which must therefore last until the task ends, even if this object goes
            // first.
            auto setup = m_hooks.launchAtStartupSetup;
            co_await setup();
        }
    } catch (...) {
        launchError = std::current_exception();
    }
    if (launchError)
        logLine(QStringLiteral("⚠️ Launch-at-startup setup failed: ") + textFormOf(launchError));
}

void VpnAppState::onWindowClose()
{
    // During a quit the window is closed for good and must not be hidden instead.
    if (m_quitting)
        return;
    try {
        if (!m_windows.preventClose())
            return;
        // Without a tray icon a hidden window could not be reached again.
        if (m_trayController && m_trayController->iconShown())
            m_windows.hide();
        else
            m_windows.minimize();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Window close handling failed: ") + textFormOf(std::current_exception()));
    }
}

QCoro::Task<> VpnAppState::startTray()
{
    if (!m_trayController || !m_hooks.tray)
        co_return;
    QPointer<VpnAppState> self(this);
    // Makes one callback per page. Route and properties are captured by value because the
    // callbacks are called long after startTray has returned.
    auto open = [this](QString route, QVariantMap properties) {
        return [this, route, properties]() { return openPageFromTray(route, properties); };
    };
    // Matched to the fields of DesktopTrayCallbacks by position. Many entries have the same type,
    // so the compiler would not notice two swapped ones. Two entries open the settings page.
    DesktopTrayCallbacks callbacks{
        [this]() { return trayConnect(); },
        [this]() { return trayDisconnect(); },
        [this]() { return trayReconnect(); },
        [this]() { return traySendDiagnostics(); },
        open(ui_routes::account, {}),
        open(ui_routes::account, {{QStringLiteral("openTopUp"), true}}),
        open(ui_routes::account, {{QStringLiteral("openAccountSecurity"), true}}),
        open(ui_routes::settings, {}),
        open(ui_routes::settings, {}),
        [this]() { return quitFromTray(); },
    };
    auto running = m_hooks.tray->running;
    // Holds its own copy of the hook; without a hook the tray counts as disconnected.
    std::function<bool()> connected = [running]() { return running ? running() : false; };
    std::function<QCoro::Task<DesktopTrayLabels>(bool)> labels = [this](bool c) { return loadTrayLabels(c); };
    co_await m_trayController->initTray(std::move(callbacks), std::move(connected), std::move(labels));
}

QCoro::Task<DesktopTrayLabels> VpnAppState::loadTrayLabels(bool connected)
{
    // Resolved from the stored choice on each call, so a menu rebuilt after a language change gets
    // the new texts.
    const AppLocalizations &l =
        lookupAppLocalizations(resolveAppLocale(m_appearance.locale(), systemPreferredLocales()));
    std::optional<QString> location;
    // Without the hook the location stays empty and trayLabelsFor is told there is none.
    if (m_hooks.tray && m_hooks.tray->trayLocationName)
        location = m_hooks.tray->trayLocationName();
    co_return trayLabelsFor(l, connected, location);
}

QCoro::Task<> VpnAppState::showWindowViaTray()
{
    if (m_trayController)
        co_await m_trayController->showAppWindow();
}

// Runs one VPN action for the tray, logs its failure instead of passing it on, and rebuilds the
// menu either way so that it matches the state reached. An empty step throws
// std::bad_function_call inside the try and is logged like other failures.
QCoro::Task<> VpnAppState::runTrayStep(std::function<QCoro::Task<>()> step, QString failureLine)
{
    QPointer<VpnAppState> self(this);
    std::exception_ptr failure;
    try {
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(failureLine, failure);
    if (self)
        rebuildTrayMenu();
}

QCoro::Task<> VpnAppState::trayConnect()
{
    // Already running means nothing to do. The tray hooks are used unchecked: startTray makes
    // these callbacks only when the hooks exist.
    if (m_hooks.tray->running && m_hooks.tray->running())
        co_return;
    co_await runTrayStep(m_hooks.tray->connectToTrayLocation, QStringLiteral("⚠️ Tray connect failed: "));
}

QCoro::Task<> VpnAppState::trayDisconnect()
{
    co_await runTrayStep(m_hooks.tray->disconnect, QStringLiteral("⚠️ Tray disconnect failed: "));
}

QCoro::Task<> VpnAppState::trayReconnect()
{
    QPointer<VpnAppState> self(this);
    // runTrayStep swallows a failed disconnect, so the connect below is tried in that case too.
    co_await trayDisconnect();
    if (!self)
        co_return;
    // Goes to the hook directly and not through trayConnect, whose running() check would end the
    // reconnect if the disconnect had failed. The hook made for reconnecting is preferred when
    // there is one.
    auto connect =
        m_hooks.tray->reconnectConnect ? m_hooks.tray->reconnectConnect : m_hooks.tray->connectToTrayLocation;
    co_await runTrayStep(std::move(connect), QStringLiteral("⚠️ Tray connect failed: "));
}

QCoro::Task<> VpnAppState::traySendDiagnostics()
{
    // One report at a time: a second click while the first is being sent does nothing.
    if (m_trayDiagnosticsBusy || !m_hooks.tray->sendDiagnostics)
        co_return;
    QPointer<VpnAppState> self(this);
    m_trayDiagnosticsBusy = true;
    rebuildTrayMenu();
    std::exception_ptr failure;
    try {
        auto send = m_hooks.tray->sendDiagnostics;
        co_await send();
        logLine(QStringLiteral("✅ Tray diagnostics report sent"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("⚠️ Tray diagnostics failed: "), failure);
    if (!self)
        co_return;
    // Reached after success and failure alike, so a failed report can be sent again.
    m_trayDiagnosticsBusy = false;
    rebuildTrayMenu();
}

QCoro::Task<> VpnAppState::openPageFromTray(QString route, QVariantMap properties)
{
    QPointer<VpnAppState> self(this);
    // The window comes up first and stays up even if the page below cannot be opened.
    co_await showWindowViaTray();
    if (!self)
        co_return;
    // The request is dropped, not queued, when the interface is not ready yet.
    if (!m_uiHost || !m_uiHost->ready()) {
        logLine(QStringLiteral("⚠️ Tray navigation requested before navigator is ready"));
        co_return;
    }
    QPointer<QuickUiHost> host = m_uiHost;
    co_await host->openAndWait(route, properties);
}

// The quit sequence for the tray's exit and for termination signals: VPN down, short pause, tray
// icon gone, window destroyed, loop ended. A step that fails is logged and the next one still
// runs, so an error in one part does not keep the process alive.
QCoro::Task<> VpnAppState::quitFromTray()
{
    if (m_quitting)
        co_return;
    // Set before the first await and not reset, so a repeated exit returns at once.
    m_quitting = true;
    QPointer<VpnAppState> self(this);
    logLine(QStringLiteral("🚪 Tray exit selected; stopping VPN before app shutdown..."));

    std::exception_ptr failure;
    try {
        if (m_hooks.tray && m_hooks.tray->shutdownForQuit) {
            auto shutdown = m_hooks.tray->shutdownForQuit;
            // The limit keeps a shutdown that hangs from blocking the quit.
            co_await withTimeout(shutdown(), m_timings.quitShutdownLimit,
                                 QStringLiteral("VPN shutdown did not finish in time"));
        }
        // Inside the try, so a failed shutdown skips the pause.
        co_await delay(m_timings.quitPause);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logError(QStringLiteral("⚠️ VPN shutdown before quit failed: "), failure);
    if (!self)
        co_return;

    try {
        if (m_trayController)
            co_await m_trayController->dispose();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not destroy tray status item: ") + textFormOf(std::current_exception()));
    }
    try {
        // Has to come before destroyWindow, or the close could be held back like an ordinary one.
        m_windows.setPreventClose(false);
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not disable prevent-close behavior: ")
                + textFormOf(std::current_exception()));
    }
    try {
        m_windows.destroyWindow();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not destroy app window: ") + textFormOf(std::current_exception()));
    }
    // Destroying the window does not end the loop, because runTavinVpn turns off quitting on the
    // last closed window. A hook, when given, replaces the plain quit.
    if (m_hooks.exitApplication)
        m_hooks.exitApplication();
    else
        QCoreApplication::quit();
}

QString VpnAppState::language() const
{
    // Worked out from the stored choice and the system's preferred locales on each call; nothing
    // is cached.
    return languageCodeOf(resolveAppLocale(m_appearance.locale(), systemPreferredLocales()));
}

// Arabic is the one right-to-left language known here; another would have to be added.
bool VpnAppState::rightToLeft() const { return language() == QLatin1String("ar"); }

QString VpnAppState::title() const { return applicationTitle(lookupAppLocalizations(language())); }

QWindow *VpnAppState::window() const { return m_windows.window(); }

void VpnAppState::openLink(const QString &url) { spawnLogged(openUrlExternally(url), QStringLiteral("Open link")); }

void VpnAppState::setNavigator(QQuickItem *navigator) { m_navigator = navigator; }

void VpnAppState::applyLanguage()
{
    // Standard controls and number formats follow the application language.
    const QString code = language();
    // Affects QLocale objects made from now on; existing ones keep their locale.
    QLocale::setDefault(QLocale(code));
    // There is no engine before build(), which sets m_engine first and then calls this.
    if (m_engine)
        m_engine->setUiLanguage(code);
}

void VpnAppState::onLocaleChanged()
{
    // Comes before the signal, so bindings that run again because of it already see the new
    // default locale.
    applyLanguage();
    emit languageChanged();
    rebuildTrayMenu();
}

void VpnAppState::rebuildTrayMenu()
{
    // Skipped during a quit, since quitFromTray disposes of this tray. The hook below is still
    // called.
    if (m_trayController && !m_quitting)
        spawnLogged(m_trayController->rebuildMenu(), QStringLiteral("Tray menu rebuild"));
    if (m_hooks.rebuildTrayMenu)
        m_hooks.rebuildTrayMenu();
}

// Loads the shell; false means there is no usable window. Routes, language, icons and screen
// services are set up before load(), because QML objects ask for them while Main.qml is being
// created.
bool VpnAppState::build(QQmlApplicationEngine &engine)
{
    m_engine = &engine;
    registerFrameRoutes();
    applyLanguage();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installAppIconProvider(engine, m_appIcons);
    provideScreenServices();
    // Applies to objects loaded afterwards, so it has to precede load().
    engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(this)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Frame/Main.qml")));
    // load() returns nothing; a failed load shows as an empty list of root objects.
    if (engine.rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return false;
    // Launch time is measured to this line (scripts/bench-app).
    auto first = std::make_shared<QMetaObject::Connection>();
    *first = connect(window, &QQuickWindow::frameSwapped, this, [this, first]() {
        // Disconnecting makes this run for the first frame alone. The connection sits behind a
        // shared pointer because it exists only after connect() has returned, when the lambda is
        // already made.
        QObject::disconnect(*first);
        logLine(QStringLiteral("🖼️ First frame shown"));
        tellOfDamagedSettings();
        warmUpMainPageOnceSignedIn();
    });
    m_windows.attach(window);
    return true;
}

// Called after the first frame, so there is a window to show the message in. Without damage to the
// stored settings it does nothing.
void VpnAppState::tellOfDamagedSettings()
{
    const std::optional<PreferencesStore::Damage> damage = PreferencesStore::instance().damage();
    if (!damage || !m_uiHost)
        return;
    const QString text = settingsResetText(*damage, PreferencesStore::instance().filePath(), currentAppLocalizations());
    m_uiHost->showSnack(text, SnackOptions::seconds(10, true));
}

void VpnAppState::warmUpMainPageOnceSignedIn()
{
    // Only the gate was compiled for the first frame. The signed-in page
    // follows on the loader's thread once there is a session to show it for
    // (its hand-off animation leaves the time); signed out, nothing of it is
    // compiled or kept.
    const auto signedIn = [](AuthGateStatus status) {
        // A session counts as signed in before its subscription is known and also without one.
        return status == AuthGateStatus::checkingSubscription || status == AuthGateStatus::authorized
            || status == AuthGateStatus::noSubscription;
    };
    SessionController &session = SessionController::instance();
    // With a session already there the warm-up starts at once, and its own trim makes the timer
    // below unnecessary.
    if (signedIn(session.status())) {
        startMainPageWarmup();
        return;
    }
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting =
        connect(&session, &SessionController::statusChanged, this, [this, waiting, signedIn](AuthGateStatus status) {
            // Other statuses leave the connection in place, so the wait lasts until the first
            // signed-in one.
            if (!signedIn(status))
                return;
            QObject::disconnect(*waiting);
            startMainPageWarmup();
        });
    // Start-up's passing allocations (the compiles, the first frame's
    // rasterising) leave free pages behind in the heap: they go back to the
    // system once the sign-in screen is in.
    QTimer::singleShot(kStartupTrimDelay, this, [this] {
        // Once the warm-up has begun, its status handler does the trimming when loading ends.
        if (!m_mainPageWarmup)
            malloc_trim(0);
    });
}

void VpnAppState::startMainPageWarmup()
{
    // The component is kept and doubles as the mark that the warm-up has been started, so later
    // calls return here.
    if (!m_engine || m_mainPageWarmup)
        return;
    m_mainPageWarmup = new QQmlComponent(m_engine, this);
    // Connected before loadUrl so that no status change is missed. Ready and Error both end the
    // loading, and both trim.
    connect(m_mainPageWarmup, &QQmlComponent::statusChanged, this, [](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading)
            malloc_trim(0);
    });
    // Loads and compiles the page without creating it; the asynchronous mode keeps that work from
    // blocking the interface.
    m_mainPageWarmup->loadUrl(mainPageUrl(), QQmlComponent::Asynchronous);
}

void VpnAppState::provideScreenServices()
{
    // Made before the shell loads: the gate is built while Main.qml loads.
    QPointer<QuickUiHost> ui = m_uiHost;
    // A plain pointer to a member, so the providers must not be used after this object is gone.
    AppIconCache *icons = &m_appIcons;
    // Destroys the old providers before new ones are made. With the next line alone the new set
    // would be built first and the old one destroyed after it.
    m_screenServices.reset();
    m_screenServices.reset(new ScreenServiceProviders{
        ScopedScreenServices<AuthGateServices>([ui] { return AuthGateServices::process(ui); }),
        ScopedScreenServices<HomeServices>([ui, icons] { return HomeServices::process(ui, icons); }),
        ScopedScreenServices<SettingsScreenServices>([ui] { return SettingsScreenServices::process(ui); }),
        ScopedScreenServices<ClientVersionGateServices>([ui] { return ClientVersionGateServices::process(ui); }),
        ScopedScreenServices<SupportChatServices>([] { return SupportChatServices{}; }),
        ScopedScreenServices<AccountScreenServices>([ui] { return AccountScreenServices::process(ui); }),
        ScopedScreenServices<DevicesPanelServices>([ui] { return DevicesPanelServices::process(ui); }),
        ScopedScreenServices<SupportSectionServices>([ui] { return SupportSectionServices::process(ui); }),
        ScopedScreenServices<SupportReportsServices>([ui] { return SupportReportsServices::process(ui); }),
    });
}

// Runs once, from the destructor at the latest. Setting m_disposed makes tasks still waiting out
// their delay return without starting the tray or the clean-up.
void VpnAppState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // From here on the window manager and the settings, which outlive this object, no longer call
    // into it for closes and language changes.
    disconnect(m_closeConnection);
    disconnect(m_localeConnection);
    if (m_trayController)
        spawnLogged(m_trayController->dispose(), QStringLiteral("Tray dispose"));
}

} // namespace tavin
