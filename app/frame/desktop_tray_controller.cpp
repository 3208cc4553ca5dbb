/*
 * Shows the system tray icon with its menu and keeps both current. TrayHostWatcher finds out over
 * D-Bus and X11 whether something can host an icon, and its signal creates or destroys the icon.
 * The menu is separate from the icon: rebuildMenu asks the providers for the state and the labels,
 * turns them into entries and updates the actions. A chosen action goes through dispatch to its
 * handler, after which the menu is normally rebuilt. initTray must come first, because rebuilds
 * and host changes are ignored until it has set m_initialized.
 */
#include "frame/desktop_tray_controller.h"

#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "settings/frame_texts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace tavin {

namespace {

// Used below as the bus name and also as the D-Bus interface name, for the property as well as for
// the signal.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

// The result holds finished strings, so a change of language needs the labels made again.
DesktopTrayLabels trayLabelsFor(const AppLocalizations &l, bool connected, const std::optional<QString> &location)
{
    DesktopTrayLabels labels;
    labels.status = frame_texts::trayStatusPrefix.in(l)
        + (connected ? frame_texts::trayConnected : frame_texts::trayDisconnected).in(l);
    labels.location =
        frame_texts::trayLocationPrefix.in(l) + (location ? *location : frame_texts::trayNoLocation.in(l));
    labels.showWindow = frame_texts::trayShowWindow.in(l);
    labels.connect = frame_texts::trayConnect.in(l);
    labels.disconnect = frame_texts::trayDisconnect.in(l);
    labels.reconnect = frame_texts::trayReconnect.in(l);
    labels.settings = frame_texts::traySettings.in(l);
    labels.exit = frame_texts::trayExit.in(l);
    return labels;
}

TrayHostWatcher::TrayHostWatcher(QObject *parent) : QObject(parent) {}

TrayHostWatcher::~TrayHostWatcher()
{
    // Only start() installs the filter, and at exit the application object may already be gone.
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayHostWatcher::xembedManagerPresent() const
{
    // The X11 interface is null on other platforms such as Wayland, which then counts as having no
    // XEmbed tray.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // An XEmbed tray manager owns the selection named after its screen number; the one asked for
    // here is _NET_SYSTEM_TRAY_S0.
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(0);
    // The argument 1 means "only if it exists": the atom is not created, and a result of none
    // shows that no client has named this selection yet. The replies are malloc'd by xcb and
    // belong to the caller.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // The reply is null when the request failed, which counts as no owner; free() accepts that
    // null.
    const bool present = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return present;
}

bool TrayHostWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // A tray manager that starts after us announces itself on the root window.
    if (eventType != "xcb_generic_event_t" || m_statusNotifierHost || m_available)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client and must be masked out first: 161 & ~0x80 is
    // 33, a client message. Its type is not examined, so any client message leads to a new probe.
    // The call is queued to keep the X round trips out of the event filter.
    if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE)
        QMetaObject::invokeMethod(
            this, [this]() { setStatusNotifierHost(false); }, Qt::QueuedConnection);
    // False lets Qt go on handling the event.
    return false;
}

// All paths of the watcher end here. The XEmbed probe, which waits for the X server, runs only
// when there is no StatusNotifier host.
void TrayHostWatcher::setStatusNotifierHost(bool available)
{
    m_statusNotifierHost = available;
    // Qt prefers the StatusNotifier tray; without one it embeds in an XEmbed tray.
    setAvailable(available || xembedManagerPresent());
}

void TrayHostWatcher::start()
{
    // A second run would connect the signals again and double every query.
    if (m_started)
        return;
    m_started = true;
    // Installed before the bus is checked, so an XEmbed manager that starts later is noticed even
    // without a session bus.
    QCoreApplication::instance()->installNativeEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        logLine(QStringLiteral("⚠️ No session bus; only an XEmbed tray can show the icon"));
        setStatusNotifierHost(false);
        return;
    }
    m_watcher = new QDBusServiceWatcher(
        watcherService, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    // A registered watcher does not yet mean a host, so it is asked; one that has gone needs no
    // question.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this]() { query(); });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this]() { setStatusNotifierHost(false); });
    // The watcher service can be up before a host registers with it, so its own signal is followed
    // too. QDBusConnection::connect takes a slot by name, hence onHostRegistered beside query.
    bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(onHostRegistered()));
    // Asked after the connections are made, so a host that registers in between is not missed.
    query();
}

void TrayHostWatcher::onHostRegistered() { query(); }

void TrayHostWatcher::query()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asynchronous, so a slow watcher does not block the event loop. After 3000 ms the call ends
    // as an error, which counts as no host.
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, 3000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        // Deleted later, since this code runs inside the object's own signal.
        w->deleteLater();
        setStatusNotifierHost(!reply.isError() && reply.value().variant().toBool());
    });
}

void TrayHostWatcher::setAvailable(bool available)
{
    // A repeated equal report emits nothing, so a further query does not make the icon anew.
    setIfChanged(this, m_available, available, &TrayHostWatcher::availabilityChanged);
}

DesktopTrayController::DesktopTrayController(Window window, QObject *parent)
    : QObject(parent), m_window(std::move(window))
{
    connect(&m_hosts, &TrayHostWatcher::availabilityChanged, this, &DesktopTrayController::onAvailability);
}

// The icon is a child object, which QObject would delete only after m_menu is gone; removing it
// here detaches it from a menu that still exists.
DesktopTrayController::~DesktopTrayController() { destroyIcon(); }

QIcon DesktopTrayController::trayIcon()
{
    const QString packaged =
        QCoreApplication::applicationDirPath() + QStringLiteral("/data/tavin_assets/assets/tray/icon.png");
    // A file next to the executable wins over the built-in resource. QIcon reports no error for a
    // missing file, so its presence is checked first.
    if (QFileInfo(packaged).isFile())
        return QIcon(packaged);
    return QIcon(QStringLiteral(":/assets/tray/icon.png"));
}

QCoro::Task<> DesktopTrayController::initTray(DesktopTrayCallbacks callbacks, std::function<bool()> connectedProvider,
                                              std::function<QCoro::Task<DesktopTrayLabels>(bool)> labelsProvider)
{
    m_callbacks = std::move(callbacks);
    m_connectedProvider = std::move(connectedProvider);
    m_labelsProvider = std::move(labelsProvider);
    logLine(QStringLiteral("Tray icon path: assets/tray/icon.png"));
    try {
        // Made before the watcher starts, because createIcon hands this menu to the icon.
        m_menu = std::make_unique<QMenu>();
        // Set before start(), which can emit availabilityChanged at once when there is no session
        // bus; onAvailability would drop that signal while the flag is false.
        m_initialized = true;
        // The icon waits for a tray host; it is created (and made anew) as hosts come and go.
        m_hosts.start();
        logLine(QStringLiteral("✅ System tray initialized successfully"));
    } catch (...) {
        logError(QStringLiteral("❌ Error initializing system tray: "), std::current_exception());
        co_return;
    }
    // The icon may already be showing the empty menu; the same QMenu is filled in place.
    co_await rebuildMenu();
}

void DesktopTrayController::onAvailability(bool available)
{
    if (!m_initialized)
        return;
    if (available) {
        // A watcher that returns gets a new icon: the old registration died with it.
        destroyIcon();
        createIcon();
    } else {
        destroyIcon();
    }
}

void DesktopTrayController::createIcon()
{
    try {
        m_icon = new QSystemTrayIcon(trayIcon(), this);
        m_icon->setToolTip(QStringLiteral("Tavin VPN"));
        // The icon does not take ownership, so one menu can serve each icon in turn.
        m_icon->setContextMenu(m_menu.get());
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                spawnLogged(onTrayEvent(QStringLiteral("click")), QStringLiteral("Tray event"));
            else if (reason == QSystemTrayIcon::Context)
                spawnLogged(onTrayEvent(QStringLiteral("right-click")), QStringLiteral("Tray event"));
        });
        m_icon->show();
        emit iconShownChanged(true);
    } catch (...) {
        logError(QStringLiteral("❌ Error initializing system tray: "), std::current_exception());
        destroyIcon();
    }
}

void DesktopTrayController::destroyIcon()
{
    if (!m_icon)
        return;
    m_icon->hide();
    // Only detached: the menu and its actions stay for the next icon.
    m_icon->setContextMenu(nullptr);
    delete m_icon;
    m_icon = nullptr;
    emit iconShownChanged(false);
}

QCoro::Task<> DesktopTrayController::rebuildMenu()
{
    if (!m_initialized)
        co_return;
    // The controller may be deleted while the labels are awaited; this pointer then turns null and
    // is tested before a member is touched.
    QPointer<DesktopTrayController> self(this);
    // Marks this run. If run 4 still waits for its labels when run 5 starts, run 4 later finds 5
    // in the member and drops its result, so old labels cannot replace newer ones.
    const quint64 generation = ++m_rebuildGeneration;
    const bool connected = m_connectedProvider ? m_connectedProvider() : false;
    // A copy in the coroutine frame: a lambda coroutine reads its captures from the callable,
    // which must live through the await even if the member is replaced or destroyed.
    auto provider = m_labelsProvider;
    DesktopTrayLabels labels;
    // Not inside a conditional: g++ 12 mishandles co_await in one.
    if (provider)
        labels = co_await provider(connected);
    // A newer rebuild started meanwhile: its (fresher) flag wins.
    if (!self || !m_initialized || generation != m_rebuildGeneration)
        co_return;
    toMenuItems(buildEntries(labels, DesktopTrayMenuState{connected}));
    emit menuRebuilt();
}

// Count and order are the same for both states; apart from the texts only the enabled flags
// differ. When connected, disconnect and reconnect can be chosen; otherwise connect can. The two
// leading text lines are permanently disabled and have no action.
std::vector<DesktopTrayMenuEntry> DesktopTrayController::buildEntries(const DesktopTrayLabels &labels,
                                                                      DesktopTrayMenuState state)
{
    using A = DesktopTrayMenuAction;
    using T = DesktopTrayMenuEntryType;
    const DesktopTrayMenuEntry separator{QString(), T::separator, std::nullopt, true};
    return {
        {labels.status, T::label, std::nullopt, false},
        {labels.location, T::label, std::nullopt, false},
        separator,
        {labels.showWindow, T::label, A::showWindow, true},
        {labels.connect, T::label, A::connect, !state.connected},
        {labels.disconnect, T::label, A::disconnect, state.connected},
        {labels.reconnect, T::label, A::reconnect, state.connected},
        separator,
        {labels.settings, T::label, A::settings, true},
        separator,
        {labels.exit, T::label, A::quit, true},
    };
}

void DesktopTrayController::toMenuItems(const std::vector<DesktopTrayMenuEntry> &entries)
{
    if (!m_menu)
        return;
    // The same entries in the same order every time: the actions are made once and updated.
    if (m_actions.size() != entries.size()) {
        // Actions are matched to entries by position and only the count is compared, so lists of
        // equal length must have their separators in the same places. clear() deletes the actions
        // the menu owns, so the stored pointers go with them.
        m_menu->clear();
        m_actions.clear();
        for (const DesktopTrayMenuEntry &entry : entries) {
            QAction *action = entry.type == DesktopTrayMenuEntryType::separator ? m_menu->addSeparator()
                                                                                : m_menu->addAction(QString());
            m_actions.push_back(action);
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const DesktopTrayMenuEntry &entry = entries[i];
        QAction *action = m_actions[i];
        if (entry.type == DesktopTrayMenuEntryType::separator)
            continue;
        action->setText(entry.label);
        action->setEnabled(entry.enabled);
        // The action survives rebuilds, so without this each rebuild would add a connection and
        // one click would run the action several times.
        QObject::disconnect(action, &QAction::triggered, this, nullptr);
        if (entry.action) {
            // Copied, because `entry` refers to the caller's list, which may be gone by the time
            // of the click.
            const DesktopTrayMenuAction what = *entry.action;
            connect(action, &QAction::triggered, this,
                    [this, what]() { spawnLogged(dispatch(what), QStringLiteral("Tray action")); });
        }
    }
    m_entries = entries;
}

QCoro::Task<> DesktopTrayController::runAction(DesktopTrayMenuAction action)
{
    using A = DesktopTrayMenuAction;
    // The callback is copied into the coroutine frame, so it stays alive while its task is awaited
    // even if the controller goes away.
    std::function<QCoro::Task<>()> handler;
    switch (action) {
    // The two window actions are handled by the controller itself and need no callback.
    case A::showWindow: co_await showAppWindow(); co_return;
    case A::hideWindow: co_await hideAppWindow(); co_return;
    case A::connect: handler = m_callbacks.connect; break;
    case A::disconnect: handler = m_callbacks.disconnect; break;
    case A::reconnect: handler = m_callbacks.reconnect; break;
    case A::sendDiagnostics: handler = m_callbacks.sendDiagnostics; break;
    case A::openAccount: handler = m_callbacks.openAccount; break;
    case A::openAccountTopUp: handler = m_callbacks.openAccountTopUp; break;
    case A::openAccountSecurity: handler = m_callbacks.openAccountSecurity; break;
    // settings and openSettings have a callback each; the menu from buildEntries uses the first.
    case A::settings: handler = m_callbacks.openSettings; break;
    case A::openSettings: handler = m_callbacks.openSettingsSecond; break;
    case A::quit: handler = m_callbacks.quit; break;
    }
    // An action whose callback was not set does nothing.
    if (handler)
        co_await handler();
}

QCoro::Task<> DesktopTrayController::dispatch(DesktopTrayMenuAction action)
{
    // The handler may lead to the controller's deletion, so the object is checked before the
    // rebuild.
    QPointer<DesktopTrayController> self(this);
    co_await runAction(action);
    // The state may have changed through the action, so the menu is made current, except when
    // quitting. An exception from the handler skips this and leaves through the task.
    if (self && action != DesktopTrayMenuAction::quit)
        co_await rebuildMenu();
}

QCoro::Task<> DesktopTrayController::onTrayEvent(QString eventName)
{
    logLine(QStringLiteral("Tray event: ") + eventName);
    if (eventName == QLatin1String("click"))
        logLine(QStringLiteral("Left click on tray - showing menu"));
    else if (eventName == QLatin1String("right-click"))
        logLine(QStringLiteral("Right click on tray - showing menu"));
    else
        co_return;
    // Both kinds of click open the same menu at the pointer; other event names have returned
    // above.
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

QCoro::Task<> DesktopTrayController::showAppWindow()
{
    // Shown before it is focused, since a hidden window cannot take the focus.
    if (m_window.show)
        m_window.show();
    if (m_window.focus)
        m_window.focus();
    co_return;
}

QCoro::Task<> DesktopTrayController::hideAppWindow()
{
    if (m_window.hide)
        m_window.hide();
    co_return;
}

// Afterwards changes of the tray host are ignored, and a rebuild still waiting for its labels
// drops them. An existing icon stays until the destructor runs.
QCoro::Task<> DesktopTrayController::dispose()
{
    // Nothing is removed from the tray; the controller only stops rebuilding.
    if (m_initialized)
        m_initialized = false;
    co_return;
}

} // namespace tavin
