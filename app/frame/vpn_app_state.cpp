#include "vpn_app_state.h"

#include "core/logger.h"
#include "settings/app_localizations.h"
#include "settings/link_launcher.h"
#include "ui/quick_ui_host.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickWindow>

namespace tavin {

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

VpnAppState::VpnAppState(StartupHooks hooks, VpnAppTimings timings, WindowManager *windows, QObject *parent)
    : QObject(parent),
      m_appearance(AppearanceSettings::instance()),
      m_hooks(std::move(hooks)),
      m_timings(timings),
      m_windows(windows ? *windows : WindowManager::instance())
{
}

VpnAppState::~VpnAppState() { dispose(); }

void VpnAppState::initState()
{
    logLine(QStringLiteral("🎯 TavinVpnApp initState started"));
    try {
        logLine(QStringLiteral("✅ Settings already preloaded"));
        // The tray controller arrives with the tray; startTray below is its seam.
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
    QPointer<VpnAppState> self(this);
    co_await delay(m_timings.trayStartDelay);
    if (!self || m_disposed)
        co_return;
    logLine(QStringLiteral("🔔 Starting system tray initialization..."));
    m_trayStarted = true;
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
    if (!m_closeConnection)
        m_closeConnection = connect(&m_windows, &WindowManager::closeRequested, this, &VpnAppState::onWindowClose);
    try {
        m_windows.setPreventClose(true);
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not enable prevent-close behavior: ") + textFormOf(std::current_exception()));
    }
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
    // Start at login is managed by the settings screen; nothing to set up here.
}

void VpnAppState::onWindowClose()
{
    if (m_quitting)
        return;
    try {
        m_windows.hide();
    } catch (...) {
        logLine(QStringLiteral("⚠️ Could not hide the window: ") + textFormOf(std::current_exception()));
    }
}

QString VpnAppState::language() const
{
    return languageCodeOf(resolveAppLocale(m_appearance.locale(), systemPreferredLocales()));
}

bool VpnAppState::rightToLeft() const { return language() == QLatin1String("ar"); }

QString VpnAppState::title() const { return applicationTitle(lookupAppLocalizations(language())); }

QWindow *VpnAppState::window() const { return m_windows.window(); }

void VpnAppState::openLink(const QString &url) { spawnLogged(openUrlExternally(url), QStringLiteral("Open link")); }

void VpnAppState::setNavigator(QQuickItem *navigator) { m_navigator = navigator; }

void VpnAppState::applyLanguage()
{
    // Standard controls and number formats follow the application language.
    const QString code = language();
    QLocale::setDefault(QLocale(code));
    if (m_engine)
        m_engine->setUiLanguage(code);
}

void VpnAppState::onLocaleChanged()
{
    applyLanguage();
    emit languageChanged();
    rebuildTrayMenu();
}

void VpnAppState::rebuildTrayMenu()
{
    if (m_hooks.rebuildTrayMenu)
        m_hooks.rebuildTrayMenu();
}

void registerFrameRoutes()
{
    registerRoute(QStringLiteral("settings"), QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Frame/SettingsScreen.qml")));
    // Until the billing screens fill it.
    if (!registeredRoute(QStringLiteral("account")))
        registerRoute(QStringLiteral("account"), QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Ui/AccountPlaceholderPage.qml")));
}

bool VpnAppState::build(QQmlApplicationEngine &engine)
{
    m_engine = &engine;
    registerFrameRoutes();
    applyLanguage();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(this)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavin/Frame/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return false;
    m_uiHost = qobject_cast<QuickUiHost *>(window->property("uiHost").value<QObject *>());
    if (m_uiHost)
        setDefaultUiHost(m_uiHost);
    m_windows.attach(window);
    return true;
}

void VpnAppState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_closeConnection);
    disconnect(m_localeConnection);
}

} // namespace tavin
