/*
 * Takes the process from main to a running event loop and reports what goes wrong on the way.
 * runTavinVpn makes the Qt application, claims the single instance and starts the loop; the first
 * timer shot then runs startUp, which prepares the window manager and the settings, loads the
 * shell and connects signals and later launches to it. Errors are caught at three levels: around
 * the start-up, around each event in notify, and in the terminate handler for the rest.
 */
#include "startup.h"

#include "backend/client_version_policy_service.h"
#include "core/logger.h"
#include "settings/analytics_service.h"
#include "settings/appearance_settings.h"
#include "frame/scene_graph_backend.h"
#include "frame/signal_quit_notifier.h"
#include "frame/single_instance_guard.h"
#include "frame/window_manager.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <exception>
#include <optional>
#include <thread>

namespace tavin {

namespace {

// Set by installUiErrorHook; uiErrorHandler passes messages on to it.
QtMessageHandler previousHandler = nullptr;

// The earlier handler runs first and sees messages of each type; the log takes just critical and
// fatal ones.
void uiErrorHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtCriticalMsg || type == QtFatalMsg)
        Logger::instance().writeError(QStringLiteral("🚨 Qt error: "), message);
}

void logQmlWarnings(const QList<QQmlError> &warnings)
{
    for (const QQmlError &warning : warnings)
        Logger::instance().writeError(QStringLiteral("🚨 Qt Quick error: "), warning.toString());
}

// Lives on the stack of runTavinVpn for as long as the loop runs, because startUp keeps a
// reference to it across its awaits. The guard belongs to runTavinVpn and the state to the
// application object; both are plain pointers here.
struct StartupRun {
    QQmlApplicationEngine engine;
    SingleInstanceGuard *guard = nullptr;
    VpnAppState *state = nullptr;
    std::optional<QCoro::Task<>> task;
};

QCoro::Task<> startUp(StartupRun &run, StartupHooks hooks)
{
    try {
        // Before the window and any session restore: every backend call from
        // here on reports version errors to the policy, and features ask it.
        ClientVersionPolicyService::installProcessWide();

        WindowManager &windows = WindowManager::instance();
        logLine(QStringLiteral("🪟 Initializing window manager..."));
        co_await windows.ensureInitialized();
        // Spawned, not awaited: the window is attached further down, in build(), and waiting for
        // it here would hold up the code that makes it.
        spawnLogged(
            windows.waitUntilReadyToShow(WindowOptions{}, []() { return onWindowReady(WindowManager::instance()); }),
            QStringLiteral("Window ready"));

        // Awaited before the shell is built, so the first frame already has the stored appearance
        // and language.
        co_await preloadAppearanceSettings(AppearanceSettings::instance());
        logLine(QStringLiteral("✅ Settings preloaded before app run"));

        co_await AnalyticsService::instance().initialize();
        logLine(QStringLiteral("✅ Google Analytics initialized when supported"));

        logLine(QStringLiteral("🎯 Starting app..."));
        // The application object owns the state. The hooks are moved into it and are empty here
        // afterwards.
        run.state = new VpnAppState(std::move(hooks), VpnAppTimings{}, &windows, qApp);
        // Connected before build() so that warnings from loading Main.qml are logged too.
        QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, &logQmlWarnings);
        // False when Main.qml yields no root object or its root is not a window; the throw ends in
        // the catch below, which exits with status 1.
        if (!run.state->build(run.engine))
            throw StateError(QStringLiteral("the application shell could not be loaded"));
        // Needs the window that build() attached, since it shows it.
        run.state->initState();
        // Termination signals run the same quit sequence as the tray's Exit.
        auto *signals_ = new SignalQuitNotifier(run.state);
        QObject::connect(signals_, &SignalQuitNotifier::signalReceived, run.state, [state = run.state](int number) {
            // A second Ctrl+C during the VPN shutdown neither restarts nor cuts short the quit.
            if (state->quitting()) {
                logLine(QStringLiteral("🚪 Signal %1 ignored; already quitting").arg(number));
                return;
            }
            logLine(QStringLiteral("🚪 Signal %1 received").arg(number));
            spawnLogged(state->quitFromTray(), QStringLiteral("Quit"));
        });
        if (run.guard) {
            QObject::connect(run.guard, &SingleInstanceGuard::showRequested, qApp, [] {
                logLine(QStringLiteral("🪟 Another launch asked for the window, showing..."));
                // Caught here so that an exception does not travel through Qt's signal delivery.
                try {
                    WindowManager::instance().show();
                    WindowManager::instance().focus();
                } catch (...) {
                    logLine(QStringLiteral("⚠️ Could not show the window: ")
                            + textFormOf(std::current_exception()));
                }
            });
        }
    } catch (...) {
        logError(QStringLiteral("🚨 Fatal error in main: "), std::current_exception());
        QCoreApplication::exit(1);
    }
}

} // namespace

TavinApplication::TavinApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TavinApplication::notify(QObject *receiver, QEvent *event)
{
    // Qt delivers events through notify, so a throwing handler ends its own event and not the
    // loop.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        logError(QStringLiteral("🚨 Platform Error: "), std::current_exception());
        return false;
    }
}

void startFontConfigurationWarmup()
{
    // fontconfig initialises its process-wide configuration once, whichever
    // thread comes first; Qt's font database later finds it loaded.
    std::thread([] { FcInit(); }).detach();
}

// Call it once: a second call would store uiErrorHandler as its own predecessor, and it would then
// call itself without end.
void installUiErrorHook() { previousHandler = qInstallMessageHandler(uiErrorHandler); }

void installPlatformErrorHook()
{
    std::set_terminate([] {
        // There may be no exception, for example when a joinable std::thread is destroyed.
        if (auto error = std::current_exception())
            logError(QStringLiteral("🚨 Platform Error: "), error);
        else
            Logger::instance().writeError(QStringLiteral("🚨 Platform Error: "), QStringLiteral("terminate called"));
        // A terminate handler must not return.
        std::abort();
    });
}

int runTavinVpn(int argc, char **argv, StartupHooks hooks)
{
    try {
        QCoreApplication::setApplicationName(QStringLiteral("tavin-vpn"));
        QGuiApplication::setDesktopFileName(QStringLiteral("tavin-vpn"));
        TavinApplication app(argc, argv);
        logLine(QStringLiteral("✅ Qt application initialized"));
        // The window hides on close; the process ends through the tray's quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        QQuickStyle::setStyle(QStringLiteral("Material"));

        SingleInstanceGuard guard;
        // Comes before the engine and the window manager, so a forwarded launch leaves without
        // having started either.
        if (guard.claim() == SingleInstanceGuard::Claim::forwarded) {
            logLine(QStringLiteral("🔁 Tavin VPN is already running; asked it to show its window"));
            return 0;
        }

        // Has to come before the first Qt Quick window, which fixes the rendering backend for the
        // process.
        chooseSceneGraphBackend();

        // Declared after app and guard, so the engine is destroyed while both still exist.
        StartupRun run;
        run.guard = &guard;
        // Started from the running loop, so a failure can end it with a status.
        QTimer::singleShot(0, &app, [&run, &hooks]() { run.task.emplace(startUp(run, std::move(hooks))); });
        return app.exec();
    } catch (...) {
        logError(QStringLiteral("🚨 Fatal error in main: "), std::current_exception());
        return 1;
    }
}

} // namespace tavin
