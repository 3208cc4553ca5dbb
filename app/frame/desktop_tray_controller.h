#pragma once

// The tray icon and its menu. The icon exists only while a StatusNotifier host
// (the panel) is registered: Qt picks its D-Bus tray when the icon is created,
// so the icon is created after the host appears and made anew when a watcher
// returns. The menu is one QMenu of eleven actions, updated in place; only the
// latest rebuild applies.

#include "settings/app_localizations.h"

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

namespace tavin {

enum class DesktopTrayMenuEntryType { label, separator };

enum class DesktopTrayMenuAction {
    showWindow,
    hideWindow,
    connect,
    disconnect,
    reconnect,
    sendDiagnostics,
    openAccount,
    openAccountTopUp,
    openAccountSecurity,
    settings,
    openSettings,
    quit,
};

struct DesktopTrayMenuEntry {
    QString label;
    DesktopTrayMenuEntryType type = DesktopTrayMenuEntryType::label;
    std::optional<DesktopTrayMenuAction> action;
    bool enabled = true;

    friend bool operator==(const DesktopTrayMenuEntry &, const DesktopTrayMenuEntry &) = default;
};

struct DesktopTrayMenuState {
    bool connected = false;
};

struct DesktopTrayLabels {
    QString status;
    QString location;
    QString showWindow;
    QString connect;
    QString disconnect;
    QString reconnect;
    QString settings;
    QString exit;
};

// Indices 2 to 11 of DesktopTrayMenuAction, in that order.
struct DesktopTrayCallbacks {
    std::function<QCoro::Task<>()> connect;
    std::function<QCoro::Task<>()> disconnect;
    std::function<QCoro::Task<>()> reconnect;
    std::function<QCoro::Task<>()> sendDiagnostics;
    std::function<QCoro::Task<>()> openAccount;
    std::function<QCoro::Task<>()> openAccountTopUp;
    std::function<QCoro::Task<>()> openAccountSecurity;
    std::function<QCoro::Task<>()> openSettings;
    std::function<QCoro::Task<>()> openSettingsSecond;
    std::function<QCoro::Task<>()> quit;
};

// The labels in the language of `localizations`; `location` is the display
// name of the tray location, none for "not selected".
DesktopTrayLabels trayLabelsFor(const AppLocalizations &localizations, bool connected,
                                const std::optional<QString> &location);

// Whether a tray host is there: a StatusNotifierWatcher with a registered
// host, or else an XEmbed tray manager (the _NET_SYSTEM_TRAY_S<n> selection
// has an owner; a manager that starts later announces itself with MANAGER).
class TrayHostWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayHostWatcher(QObject *parent = nullptr);
    ~TrayHostWatcher() override;
    bool hostAvailable() const { return m_available; }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Starts watching and asks once.
    void start();

signals:
    void availabilityChanged(bool available);

private slots:
    void onHostRegistered();

private:
    void query();
    void setAvailable(bool available);
    void setStatusNotifierHost(bool available);
    bool xembedManagerPresent() const;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_available = false;
    bool m_statusNotifierHost = false;
    bool m_started = false;
};

class DesktopTrayController : public QObject {
    Q_OBJECT
public:
    struct Window {
        std::function<void()> show;
        std::function<void()> focus;
        std::function<void()> hide;
    };

    explicit DesktopTrayController(Window window, QObject *parent = nullptr);
    ~DesktopTrayController() override;

    QCoro::Task<> initTray(DesktopTrayCallbacks callbacks, std::function<bool()> connectedProvider,
                           std::function<QCoro::Task<DesktopTrayLabels>(bool)> labelsProvider);
    QCoro::Task<> rebuildMenu();
    static std::vector<DesktopTrayMenuEntry> buildEntries(const DesktopTrayLabels &labels, DesktopTrayMenuState state);
    // Applies the entries to the menu's actions in place (creating them once).
    void toMenuItems(const std::vector<DesktopTrayMenuEntry> &entries);
    QCoro::Task<> dispatch(DesktopTrayMenuAction action);
    QCoro::Task<> onTrayEvent(QString eventName);
    QCoro::Task<> showAppWindow();
    QCoro::Task<> hideAppWindow();
    QCoro::Task<> dispose();

    bool initialized() const { return m_initialized; }
    // The icon is on the panel (a tray host exists).
    bool iconShown() const { return m_icon != nullptr; }
    bool trayHostAvailable() const { return m_hosts.hostAvailable(); }
    QMenu *menu() const { return m_menu.get(); }
    const std::vector<DesktopTrayMenuEntry> &entries() const { return m_entries; }

    // <exe dir>/data/tavin_assets/assets/tray/icon.png, else the built-in one.
    static QIcon trayIcon();

signals:
    void iconShownChanged(bool shown);
    void menuRebuilt();

private:
    void onAvailability(bool available);
    void createIcon();
    void destroyIcon();
    QCoro::Task<> runAction(DesktopTrayMenuAction action);

    Window m_window;
    DesktopTrayCallbacks m_callbacks;
    std::function<bool()> m_connectedProvider;
    std::function<QCoro::Task<DesktopTrayLabels>(bool)> m_labelsProvider;
    TrayHostWatcher m_hosts;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    std::vector<QAction *> m_actions;
    std::vector<DesktopTrayMenuEntry> m_entries;
    bool m_initialized = false;
    quint64 m_rebuildGeneration = 0;
};

} // namespace tavin
