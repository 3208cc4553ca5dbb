// Every edit is stored at once and then re-applied; an edit whose write fails
// shows what is stored again, so the screen never claims more than a connect
// will use.

#include "home/routing/routing_panel_state.h"

#include "home/home_routes.h"

#include "home/routing/app_selection_screen_state.h"
#include "home/routing/exceptions_sheet_state.h"
#include "home/routing/routing_model.h"
#include "home/routing/routing_texts.h"

#include "connection/split_tunnel/quick_service_presets.h"
#include "connection/split_tunnel/split_tunnel_policy.h"
#include "core/app_exception.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "ui/ui_host.h"

#include <QQmlEngine>

namespace tavin {

namespace {

const AppLocalizations &lang() { return currentAppLocalizations(); }

// Inverse of appBypassModeOf(): the view speaks one enum, the settings and the policy the other.
// Both must be extended together, since a mode without a case falls through to Off here and to
// disabled there.
AppRoutingMode appRoutingModeOf(AppBypassMode mode)
{
    switch (mode) {
    case AppBypassMode::bypassSelected: return AppRoutingMode::EverythingExcept;
    case AppBypassMode::vpnOnlySelected: return AppRoutingMode::OnlySelected;
    case AppBypassMode::disabled: break;
    }
    return AppRoutingMode::Off;
}

AppBypassMode appBypassModeOf(AppRoutingMode mode)
{
    switch (mode) {
    case AppRoutingMode::EverythingExcept: return AppBypassMode::bypassSelected;
    case AppRoutingMode::OnlySelected: return AppBypassMode::vpnOnlySelected;
    case AppRoutingMode::Off: break;
    }
    return AppBypassMode::disabled;
}

// Drops ids without a preset and folds the rest, so they match the tiles, which compare exactly.
// With "telegram" as a preset key, stored " Telegram" and "telegram" become one "telegram".
QStringList knownServiceIds(const QStringList &stored)
{
    // Preset order is not the stored order: keep the stored one.
    const QSet<QString> known = QuickServicePresets::knownKeys(stored);
    QStringList ids;
    for (const QString &id : stored) {
        const QString key = id.trimmed().toLower();
        if (known.contains(key) && !ids.contains(key))
            ids << key;
    }
    return ids;
}

// Exact comparison, first occurrence kept. The list is used as an ordered set, and a repeated
// country would show twice in the summary.
QStringList distinct(const QStringList &items)
{
    QStringList kept;
    for (const QString &item : items) {
        if (!kept.contains(item))
            kept << item;
    }
    return kept;
}

// Awaits every task, then rethrows the first failure.
QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> writes)
{
    // No early exit on failure: when this returns or throws, each write has ended. A caller can
    // then read the settings back or show old values without a write still landing behind it.
    // Later failures are dropped in favour of the first.
    std::exception_ptr first;
    for (auto &write : writes) {
        Outcome<void> done = co_await outcomeOf(std::move(write));
        if (done.failure && !first)
            first = done.failure;
    }
    if (first)
        std::rethrow_exception(first);
}

// The selection screen's loaders: they outlive nothing but the screen, and
// the panel may be gone by the time they are called.
QCoro::Task<std::optional<QByteArray>> iconFor(QPointer<RoutingPanelState> panel, InstalledApp app)
{
    // An icon is optional, so a panel that is gone means no icon and not an error.
    if (!panel)
        co_return std::nullopt;
    // The shared result is held here, so the wait stays valid if the panel is destroyed in the
    // meantime.
    auto pending = panel->appIcon(app);
    co_return co_await pending->wait();
}

QCoro::Task<InstalledAppPage> pageFor(QPointer<RoutingPanelState> panel, int page, QString query)
{
    // Thrown and not answered with an empty page, which would look like a search without matches.
    if (!panel)
        throw StateError(QStringLiteral("The routing panel is gone"));
    co_return co_await panel->loadInstalledAppsPage(page, query);
}

// The panel's tiles and the selection screen ask for the same size and radius, so both build the
// same image URL for an application.
constexpr int kTileIconSize = 36;
constexpr int kTileIconRadius = 10;

} // namespace

// A cache handed in is used as it is and its ownership is left alone; without one the panel makes
// its own as a child object. The cache and language signals both lead to viewChanged because
// view() builds icon URLs and translated texts anew on each call.
RoutingPanelState::RoutingPanelState(RoutingPanelServices services, RoutingPanelHooks hooks, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_hooks(std::move(hooks))
{
    m_routing.appIconCache = m_services.appIcons ? m_services.appIcons : new AppIconCache(this);
    QObject::connect(m_routing.appIconCache, &AppIconCache::stored, this, &RoutingPanelState::viewChanged);
    QObject::connect(&AppearanceSettings::instance(), &AppearanceSettings::localeChanged, this,
                     &RoutingPanelState::viewChanged);
}

void RoutingPanelState::start()
{
    // Without settings nothing is loaded, the application list included. The loads below overlap
    // and may end in either order; the application settings and the list each prime the icons when
    // done, so the later one finds both halves.
    if (!m_services.settings)
        return;
    spawnLogged(loadBypassSettings(), QStringLiteral("Reading bypass settings"));
    spawnLogged(loadAppRoutingSettings(), QStringLiteral("Reading app routing settings"));
    if (m_services.apps)
        spawnLogged(loadInstalledApps(), QStringLiteral("Loading installed apps"));
}

// Called after a successful write, so a live connection is not given values that were not stored.
// The hook may be unset, and its failure is logged without undoing the saved edit.
void RoutingPanelState::reapply()
{
    if (m_hooks.reapply)
        spawnLogged(m_hooks.reapply(), QStringLiteral("Re-applying routing settings"));
}

// --- what the panel shows ---

QString RoutingPanelState::exceptionsSummary() const
{
    return tavin::exceptionsSummary(m_routing.bypassServiceIds, m_routing.bypassCountries, m_routing.bypassDomains,
                                    m_routing.bypassIpRules, lang());
}

QString RoutingPanelState::perAppRoutingSummary() const
{
    return tavin::perAppRoutingSummary(m_routing.appBypassMode, int(m_routing.excludedApps.size()), lang());
}

QString RoutingPanelState::perAppRoutingHint() const
{
    return tavin::perAppRoutingHint(m_routing.appBypassMode, lang());
}

RoutingPanelView RoutingPanelState::view() const
{
    const AppLocalizations &l = lang();
    const bool locked = this->locked();
    QVariantList regions;
    for (const QString &code : offeredRegions())
        regions << QVariantMap{{QStringLiteral("code"), code},
                               {QStringLiteral("label"), regionLabel(code, l)},
                               {QStringLiteral("selected"), m_routing.bypassCountries.contains(code)}};

    // Pointers into installedApps, valid only while that list is not changed. They are used within
    // this call and must not be kept.
    QHash<QString, const InstalledApp *> byId;
    for (const InstalledApp &app : m_routing.installedApps)
        byId.insert(app.id.toLower(), &app);
    const bool removable = !locked && isAppRoutingEnabled();
    QVariantList selected;
    // An application the catalog has not delivered yet is shown with its id as both name and
    // subtitle. The order of the tiles is that of the stored selection.
    for (const QString &id : m_routing.excludedApps) {
        QString name = id;
        QString subtitle = id;
        std::optional<QString> detail;
        if (const InstalledApp *app = byId.value(id.toLower())) {
            name = app->name;
            detail = app->detail;
            // A detail equal to the name would repeat it: for name "Editor", detail "Editor" and
            // id "editor.desktop" the subtitle is "editor.desktop". A detail such as "Text tools"
            // would be shown itself.
            subtitle = (!app->detail || *app->detail == app->name) ? id : *app->detail;
        }
        // Computed even when an icon is cached, so the tile has a picture to show while its URL is
        // empty.
        const AppCategoryStyle style = categoryStyleFor(name, detail);
        selected << QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("iconUrl"), m_routing.appIconCache->imageUrl(id, kTileIconSize, kTileIconRadius)},
            {QStringLiteral("glyph"), style.glyph},
            {QStringLiteral("glyphColor"), style.color},
            {QStringLiteral("removable"), removable}};
    }

    RoutingPanelView view;
    view.locked = locked;
    view.panelTitle = routing_texts::panelTitle.in(l);
    view.panelSubtitle = routing_texts::panelSubtitle.in(l);
    view.panelGlyph = QStringLiteral("⇄");
    view.exceptionsTitle = routing_texts::openDirectly.in(l);
    view.exceptionsSummary = exceptionsSummary();
    view.exceptionsExpanded = m_routing.exceptionsSectionExpanded;
    view.exceptionsGlyph = QStringLiteral("⚑");
    view.regionCardTitle = routing_texts::openDirectly.in(l);
    view.regionLine = directRegionLine(m_routing.bypassCountries, l);
    view.regionsActive = !m_routing.bypassCountries.isEmpty();
    view.regions = regions;
    view.configureText = locked ? routing_texts::afterDisconnecting.in(l) : routing_texts::configure.in(l);
    view.appRoutingTitle = routing_texts::vpnByApp.in(l);
    view.appRoutingSummary = perAppRoutingSummary();
    view.appRoutingExpanded = m_routing.appRoutingSectionExpanded;
    view.appRoutingGlyph = perAppGlyph();
    view.perAppTitle = routing_texts::perAppRouting.in(l);
    view.perAppLine = isAppRoutingEnabled() ? routing_texts::perAppOn.in(l) : routing_texts::perAppOff.in(l);
    view.perAppEnabled = isAppRoutingEnabled();
    view.mode = appRoutingModeOf(m_routing.appBypassMode);
    view.everythingExcept = routing_texts::everythingExceptSelected.in(l);
    view.onlySelected = routing_texts::onlySelected.in(l);
    // The hint explains the mode only while no application is selected; after that the tiles take
    // its place.
    view.hint = m_routing.excludedApps.isEmpty() ? perAppRoutingHint() : QString();
    view.selectedApps = selected;
    view.installedAppsLoading = m_routing.installedAppsLoading;
    view.chooseAppsText = routing_texts::chooseApps.in(l);
    view.chooseAppsEnabled = !locked && isAppRoutingEnabled();
    return view;
}

// Whether a section is open lives in memory only: nothing is written and nothing re-applied.
void RoutingPanelState::toggleExceptionsSection()
{
    m_routing.exceptionsSectionExpanded = !m_routing.exceptionsSectionExpanded;
    emit viewChanged();
}

void RoutingPanelState::toggleAppRoutingSection()
{
    m_routing.appRoutingSectionExpanded = !m_routing.appRoutingSectionExpanded;
    emit viewChanged();
}

// The tap methods return at once and leave the work to a coroutine, whose escaping exceptions are
// logged under the given text. Failures the user should see are reported inside the coroutines.
void RoutingPanelState::tapDirectRegion(const QString &code)
{
    spawnLogged(toggleDirectRegion(code), QStringLiteral("Toggling a bypass region"));
}
void RoutingPanelState::tapConfigureExceptions()
{
    spawnLogged(openExceptionsSheet(), QStringLiteral("Editing routing exceptions"));
}
void RoutingPanelState::tapPerAppRouting(bool on)
{
    spawnLogged(setPerAppRoutingEnabled(on), QStringLiteral("Switching per-app routing"));
}
void RoutingPanelState::tapAppBypassMode(AppRoutingMode mode)
{
    spawnLogged(setAppBypassMode(appBypassModeOf(mode)), QStringLiteral("Choosing the app routing mode"));
}
void RoutingPanelState::tapRemoveSelectedApp(const QString &id)
{
    spawnLogged(removeSelectedApp(id), QStringLiteral("Removing a selected app"));
}
void RoutingPanelState::tapChooseApps() { spawnLogged(chooseApps(), QStringLiteral("Choosing apps")); }

// Only reports; the caller restores the lists. showError must be set, for unlike reapply it is
// called without a check.
void RoutingPanelState::saveFailed(std::exception_ptr failure)
{
    logError(QStringLiteral("⚠️ Could not save routing settings: "), failure);
    m_hooks.showError(routing_texts::saveFailed.in(lang()));
}

// --- loading at start ---

QCoro::Task<> RoutingPanelState::loadBypassSettings()
{
    // The pattern of the coroutines here: the object may be destroyed during any co_await, so a
    // guarded pointer is tested before members are touched again, and the service pointer is
    // copied to a local for use in between.
    QPointer<RoutingPanelState> self(this);
    HomeRoutingSettings *settings = m_services.settings;
    // All four lists are read before any is assigned. A read that throws leaves the shown lists
    // untouched, which restoreStoredExceptions() relies on when it falls back to the previous
    // ones.
    const QStringList countries = distinct(co_await settings->readBypassCountries());
    const QStringList domains = co_await settings->readBypassDomains();
    const QStringList ipRules = co_await settings->readBypassIpRules();
    const QStringList serviceIds = knownServiceIds(co_await settings->readBypassServiceIds());
    if (!self)
        co_return;
    m_routing.bypassCountries = countries;
    m_routing.bypassDomains = domains;
    m_routing.bypassIpRules = ipRules;
    m_routing.bypassServiceIds = serviceIds;
    emit viewChanged();
}

QCoro::Task<> RoutingPanelState::loadAppRoutingSettings()
{
    QPointer<RoutingPanelState> self(this);
    HomeRoutingSettings *settings = m_services.settings;
    const QStringList apps = co_await settings->readExcludedApps();
    const QString mode = co_await settings->readAppBypassMode();
    if (!self)
        co_return;
    m_routing.excludedApps = apps;
    m_routing.appBypassMode = appBypassModeFromName(mode);
    primeSelectedAppIcons();
    emit viewChanged();
}

QCoro::Task<> RoutingPanelState::loadInstalledApps()
{
    // The flag is set before the first suspension, so a second call during the load returns here
    // instead of listing twice.
    if (m_routing.installedAppsLoading || m_routing.installedAppsLoaded || !m_services.apps)
        co_return;
    QPointer<RoutingPanelState> self(this);
    m_routing.installedAppsLoading = true;
    emit viewChanged();
    HomeAppCatalog *catalog = m_services.apps;
    Outcome<QList<InstalledApp>> listed = co_await outcomeOf(catalog->listInstalledApps());
    if (!self)
        co_return;
    // Cleared on failure too, so the busy sign goes away. A failed listing does not set
    // installedAppsLoaded, which lets a later call try again.
    m_routing.installedAppsLoading = false;
    if (listed.failure) {
        logError(QStringLiteral("⚠️ Could not list installed apps: "), listed.failure);
    } else {
        // Merged and not assigned, because a page loaded during the wait may have added
        // applications already.
        m_routing.installedApps = mergeInstalledApps(m_routing.installedApps, *listed.value);
        m_routing.installedAppsLoaded = true;
        primeSelectedAppIcons();
    }
    emit viewChanged();
}

// The selected tiles show the applications' own icons through the cache.
void RoutingPanelState::primeSelectedAppIcons()
{
    QHash<QString, const InstalledApp *> byId;
    for (const InstalledApp &app : m_routing.installedApps)
        byId.insert(app.id.toLower(), &app);
    // Called for its effect on the cache; the returned results are ignored. Selected ids without a
    // known record are skipped and get their turn when a later list or page brings them, as both
    // paths call this again.
    for (const QString &id : m_routing.excludedApps) {
        if (const InstalledApp *app = byId.value(id.toLower()))
            appIcon(*app);
    }
}

// --- regions and the Exceptions sheet ---

QCoro::Task<> RoutingPanelState::toggleDirectRegion(QString code)
{
    // While locked, a tap on a region is ignored without a message.
    if (locked() || !m_services.settings)
        co_return;
    QPointer<RoutingPanelState> self(this);
    const QStringList previous = m_routing.bypassCountries;
    QStringList next = previous;
    if (next.contains(code))
        next.removeAll(code);
    else
        next << code;
    // Shown before the write so that the tile answers at once. The old list is kept for a failed
    // write, and it goes back before the error is shown, so the message appears over the stored
    // state.
    m_routing.bypassCountries = next;
    emit viewChanged();
    HomeRoutingSettings *settings = m_services.settings;
    Outcome<void> saved = co_await outcomeOf(settings->saveBypassCountries(next));
    if (!self)
        co_return;
    if (saved.failure) {
        m_routing.bypassCountries = previous;
        emit viewChanged();
        saveFailed(saved.failure);
        co_return;
    }
    reapply();
}

QCoro::Task<> RoutingPanelState::openExceptionsSheet()
{
    if (locked() || !m_services.settings)
        co_return;
    QPointer<RoutingPanelState> self(this);
    auto *sheet = new ExceptionsSheetState(m_routing.bypassCountries, m_routing.bypassServiceIds,
                                           m_routing.bypassDomains, m_routing.bypassIpRules);
    // The object has no parent here, and the QML engine could otherwise take ownership and collect
    // it while C++ still uses it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    const QString name = home_routes::exceptions;
    const RouteHandle route = m_services.ui->openWithState(name, QStringLiteral("sheet"), sheet,
                                                           RouteOptions::contentSheet(sheet_heights::exceptions));
    const RouteResult closed = co_await route.result();
    // No result means that the sheet was dismissed; its copies are dropped and the settings stay
    // as they were.
    if (!self || !closed)
        co_return;
    const std::optional<RoutingExceptions> result = RoutingExceptions::fromVariant(*closed);
    if (!result)
        co_return;

    // Unlike a region tap, nothing is shown in advance: m_routing changes after all four writes
    // have succeeded. The copy serves the case where the stored lists cannot be read back either.
    const HomeRoutingState previous = m_routing;
    HomeRoutingSettings *settings = m_services.settings;
    std::vector<QCoro::Task<>> writes;
    writes.push_back(settings->saveBypassCountries(result->countries));
    writes.push_back(settings->saveBypassDomains(result->domains));
    writes.push_back(settings->saveBypassIpRules(result->ipRules));
    writes.push_back(settings->saveBypassServiceIds(result->serviceIds));
    // Waiting for all four matters for the failure path, which reads the settings again and must
    // not race a write still under way.
    Outcome<void> saved = co_await outcomeOf(awaitAll(std::move(writes)));
    if (!self)
        co_return;
    if (saved.failure) {
        saveFailed(saved.failure);
        co_await restoreStoredExceptions(previous);
        co_return;
    }
    m_routing.bypassCountries = result->countries;
    m_routing.bypassDomains = result->domains;
    m_routing.bypassIpRules = result->ipRules;
    m_routing.bypassServiceIds = result->serviceIds;
    emit viewChanged();
    reapply();
}

// Some of the four writes may have landed: show what is stored, or the
// previous lists when even reading fails.
QCoro::Task<> RoutingPanelState::restoreStoredExceptions(HomeRoutingState previous)
{
    QPointer<RoutingPanelState> self(this);
    Outcome<void> reread = co_await outcomeOf(loadBypassSettings());
    // On success loadBypassSettings() has already put the stored lists in place and emitted
    // viewChanged, so nothing is left to do.
    if (!self || !reread.failure)
        co_return;
    logError(QStringLiteral("⚠️ Could not read routing settings back: "), reread.failure);
    m_routing.bypassCountries = previous.bypassCountries;
    m_routing.bypassDomains = previous.bypassDomains;
    m_routing.bypassIpRules = previous.bypassIpRules;
    m_routing.bypassServiceIds = previous.bypassServiceIds;
    emit viewChanged();
}

// --- per-app routing ---

QCoro::Task<> RoutingPanelState::setPerAppRoutingEnabled(bool on)
{
    if (!m_services.settings)
        co_return;
    // Checked apart from the settings so that the user is told why the switch did not move.
    if (locked()) {
        m_hooks.showError(routing_texts::disconnectToChangeApps.in(lang()));
        co_return;
    }
    const AppBypassMode current = m_routing.appBypassMode;
    // Switching on from disabled picks bypassSelected; switching on with vpnOnlySelected active
    // keeps it. The mode is not remembered across off: vpnOnlySelected, then off, then on ends at
    // bypassSelected.
    const AppBypassMode next = !on           ? AppBypassMode::disabled
        : current == AppBypassMode::disabled ? AppBypassMode::bypassSelected
                                             : current;
    // The selection stays while the mode changes, even to disabled, so only the mode is written.
    co_await storeAppRouting(m_routing.excludedApps, next, false);
}

QCoro::Task<> RoutingPanelState::setAppBypassMode(AppBypassMode mode)
{
    // Choosing Off takes the same path as the switch, including its message while locked.
    if (mode == AppBypassMode::disabled) {
        co_await setPerAppRoutingEnabled(false);
        co_return;
    }
    if (locked() || !m_services.settings)
        co_return;
    co_await storeAppRouting(m_routing.excludedApps, mode, false);
}

QCoro::Task<> RoutingPanelState::removeSelectedApp(QString id)
{
    if (locked() || !isAppRoutingEnabled() || !m_services.settings)
        co_return;
    QStringList next = m_routing.excludedApps;
    // Compared exactly: the id has to be the stored spelling, which is what view() puts in each
    // tile.
    next.removeAll(id);
    co_await storeAppRouting(next, m_routing.appBypassMode, true);
}

// Shows the new list and mode, stores them, then re-applies; a failed write
// shows the previous ones again.
QCoro::Task<> RoutingPanelState::storeAppRouting(QStringList apps, AppBypassMode mode, bool withApps)
{
    QPointer<RoutingPanelState> self(this);
    // Taken before the new values go in, as both are shown ahead of the write and both return if
    // it fails.
    const QStringList previousApps = m_routing.excludedApps;
    const AppBypassMode previousMode = m_routing.appBypassMode;
    m_routing.excludedApps = apps;
    m_routing.appBypassMode = mode;
    primeSelectedAppIcons();
    emit viewChanged();
    HomeRoutingSettings *settings = m_services.settings;
    std::vector<QCoro::Task<>> writes;
    // The list is written only when the caller changed it; a mere mode change leaves the stored
    // selection alone.
    if (withApps)
        writes.push_back(settings->saveExcludedApps(apps));
    writes.push_back(settings->saveAppBypassMode(nameOf(mode)));
    Outcome<void> saved = co_await outcomeOf(awaitAll(std::move(writes)));
    if (!self)
        co_return;
    if (saved.failure) {
        m_routing.excludedApps = previousApps;
        m_routing.appBypassMode = previousMode;
        emit viewChanged();
        saveFailed(saved.failure);
        co_return;
    }
    reapply();
}

QCoro::Task<> RoutingPanelState::chooseApps()
{
    if (locked() || !m_services.apps || !m_services.settings)
        co_return;
    if (!isAppRoutingEnabled()) {
        m_hooks.showError(QString::fromUtf8(routing_texts::helperNeeded));
        co_return;
    }
    QPointer<RoutingPanelState> self(this);
    // Loaded before the screen opens, so a failing or empty catalog gives a message instead of a
    // blank screen. The first unfiltered page also carries placeholders for saved applications, so
    // it counts as empty only when there are none of those either.
    Outcome<InstalledAppPage> first = co_await outcomeOf(loadInstalledAppsPage(1, QString()));
    if (!self)
        co_return;
    if (first.failure) {
        logError(QStringLiteral("⚠️ Could not load the first page of apps: "), first.failure);
        m_hooks.showError(routing_texts::appListFailed.in(lang()));
        co_return;
    }
    if (first.value->items.isEmpty()) {
        m_hooks.showError(routing_texts::noAppsFound.in(lang()));
        co_return;
    }

    AppSelectionLoaders loaders;
    // The lambdas are not coroutines themselves: they pass the guarded pointer by value to a free
    // coroutine, whose frame owns it. A coroutine lambda would read its captures through the
    // closure, which might be gone after a suspension.
    loaders.iconLoader = [self](InstalledApp app) { return iconFor(self, std::move(app)); };
    loaders.pageLoader = [self](int page, QString query) { return pageFor(self, page, std::move(query)); };
    // Guarded separately from the panel, since a cache handed in has a lifetime of its own.
    QPointer<AppIconCache> cache(m_routing.appIconCache);
    loaders.iconUrl = [cache](const InstalledApp &app) {
        return cache ? cache->imageUrl(app.id, kTileIconSize, kTileIconRadius) : QString();
    };
    // Asked again because the mode may have been switched off while the first page was loading.
    const AppBypassMode mode = isAppRoutingEnabled() ? m_routing.appBypassMode : AppBypassMode::bypassSelected;
    auto *screen = new AppSelectionScreenState(*first.value, m_routing.excludedApps, mode, std::move(loaders),
                                               m_services.appSelectionTimings);
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    const QString name = home_routes::appSelection;
    const RouteHandle route = m_services.ui->openWithState(name, QStringLiteral("screen"), screen,
                                                           RouteOptions::fixedSheet(sheet_heights::appSelection));
    const RouteResult closed = co_await route.result();
    // A dismissal or a result of another type changes nothing. An empty list does convert and is
    // saved, which clears the selection.
    if (!self || !closed || !closed->canConvert<QStringList>())
        co_return;
    co_await saveSelectedApps(closed->toStringList());
}

QCoro::Task<> RoutingPanelState::saveSelectedApps(QStringList ids)
{
    if (!m_services.settings)
        co_return;
    SplitTunnelPolicy policy;
    // The mode is read when the result is saved, not when the screen was opened. If routing is off
    // by then, saving a selection turns it on as bypassSelected.
    policy.mode = isAppRoutingEnabled() ? m_routing.appBypassMode : AppBypassMode::bypassSelected;
    policy.apps = ids;
    // Taken before normalising, so the chosen mode is what gets stored, while the applications
    // come from the normalised policy.
    const AppBypassMode mode = policy.mode;
    const SplitTunnelPolicy normalized = policy.normalizedFor(AppBypassPlatform::linux);
    try {
        // Normalising has dropped every invalid id; the check stays as the last word.
        normalized.validate(AppBypassPlatform::linux);
    } catch (const FormatException &) {
        m_hooks.showError(routing_texts::invalidAppId.in(lang()));
        co_return;
    }
    co_await storeAppRouting(normalized.apps, mode, true);
}

// --- installed applications and icons ---

QCoro::Task<InstalledAppPage> RoutingPanelState::loadInstalledAppsPage(int page, QString query)
{
    QPointer<RoutingPanelState> self(this);
    HomeAppCatalog *catalog = m_services.apps;
    // Reaches chooseApps() as a failed outcome and the selection screen as a failed page request.
    if (!catalog)
        throw StateError(QStringLiteral("No application catalog"));
    InstalledAppPage loaded = co_await catalog->loadPage(page, query);
    // The page is returned even when the panel has gone, just without the merge. A failed load
    // throws before this point and leaves the known applications as they were.
    if (self) {
        m_routing.installedApps = mergeInstalledApps(m_routing.installedApps, loaded.items);
        m_routing.installedAppsLoaded = true;
        primeSelectedAppIcons();
        emit viewChanged();
    }
    InstalledAppPage result = loaded;
    // Only the first page without a search gets placeholders; on a later page they would repeat,
    // and in search results they would show applications that do not match. The installed list was
    // merged above, so names from this very page are available.
    if (self && query.trimmed().isEmpty() && page == 1)
        result.items = withSavedAppPlaceholders(loaded.items, m_routing.excludedApps, m_routing.installedApps);
    co_return result;
}

std::shared_ptr<SharedResult<std::optional<QByteArray>>> RoutingPanelState::appIcon(const InstalledApp &app)
{
    using Pending = SharedResult<std::optional<QByteArray>>;
    // Cache and pending loads share this lower-case key, so ids that differ only in case lead to
    // one load.
    const QString key = app.id.toLower();
    AppIconCache *cache = m_routing.appIconCache;
    if (cache->has(key)) {
        auto done = Pending::create();
        done->complete(std::optional<QByteArray>(cache->bytes(key)));
        return done;
    }
    // Bytes that came with the record spare a catalog call. They are cached first, so the tile's
    // URL works from then on.
    if (app.icon && !app.icon->isEmpty()) {
        cache->store(key, *app.icon);
        auto done = Pending::create();
        done->complete(app.icon);
        return done;
    }
    // Callers that ask during a load share its result instead of starting another.
    if (const auto pending = m_routing.appIconLoads.value(key))
        return pending;
    auto pending = Pending::create();
    // Entered before the load is started: a coroutine may finish without suspending, and its
    // removal must find the entry. Inserted afterwards, a finished load would stay in the table
    // and be handed out for good.
    m_routing.appIconLoads.insert(key, pending);
    if (!m_services.apps) {
        m_routing.appIconLoads.remove(key);
        pending->complete(std::nullopt);
        return pending;
    }
    spawnLogged(runIconLoad(app, key, pending), QStringLiteral("Loading an app icon"));
    return pending;
}

QCoro::Task<> RoutingPanelState::runIconLoad(InstalledApp app, QString key,
                                             std::shared_ptr<SharedResult<std::optional<QByteArray>>> pending)
{
    QPointer<RoutingPanelState> self(this);
    HomeAppCatalog *catalog = m_services.apps;
    Outcome<std::optional<QByteArray>> loaded = co_await outcomeOf(catalog->loadIcon(app));
    if (self) {
        // Three cases leave the cache alone: the load failed, it gave no icon, or it gave empty
        // bytes. The cache holds non-empty images, so a hit there can be used as one.
        if (loaded.value && *loaded.value && !(*loaded.value)->isEmpty())
            m_routing.appIconCache->store(key, **loaded.value);
        // A cached icon answers every later call; nothing cached: a later call tries again.
        m_routing.appIconLoads.remove(key);
    }
    // Done last, so that a waiter that wakes finds the icon in the cache, and done even without
    // the panel, since the selection screen may still be waiting and would otherwise never resume.
    if (loaded.failure)
        pending->fail(loaded.failure);
    else
        pending->complete(*loaded.value);
}

} // namespace tavin
