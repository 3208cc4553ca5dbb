// The home screen's locations: loading with the default selection, the
// latency sweeps, the selected location's probe and the picker sheet.
#include "home/home_page_state.h"

#include "home/connect_cycle_tools.h"
#include "home/home_layout_texts.h"
#include "home/home_routes.h"
#include "home/location_labels.h"

#include "connection/xray/share_link_config_builder.h"
#include "core/async.h"
#include "core/changed_value.h"
#include "core/logger.h"
#include "ui/ui_host.h"
#include "ui/ui_routes.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace tavin {

namespace {

const AppLocalizations &lang() { return currentAppLocalizations(); }

void logLocationFailure(const QString &line, std::exception_ptr error)
{
    static TaggedLogger log(QStringLiteral("HomePage"));
    log.logError(line, error);
}

// A missing latency stays missing, so a failed probe is never mistaken for one of 0 ms. A present
// one is fitted into int: -5 becomes 0, and 3000000000 becomes INT_MAX.
std::optional<int> latencyOf(const TcpConnectResult &result)
{
    if (!result.latencyMs)
        return std::nullopt;
    return int(std::clamp<qint64>(*result.latencyMs, 0, INT_MAX));
}

} // namespace

QVariantList HomePageState::locationViews() const
{
    QVariantList views;
    for (const ServerEntry &entry : m_locations)
        views << locationViewOf(entry, lang());
    return views;
}

QVariantMap HomePageState::selectedLocationView() const
{
    return m_selectedLocation ? locationViewOf(*m_selectedLocation, lang()) : QVariantMap();
}

void HomePageState::setSelectedLocation(const std::optional<ServerEntry> &entry)
{
    setIfChanged(this, m_selectedLocation, entry, &HomePageState::selectedLocationChanged);
}

void HomePageState::setLocationPickerOpen(bool v)
{
    setIfChanged(this, m_locationPickerOpen, v, &HomePageState::locationPickerOpenChanged);
}

void HomePageState::setLocationsReloading(bool v)
{
    setIfChanged(this, m_locationsReloading, v, &HomePageState::locationsReloadingChanged);
}

void HomePageState::setLocationsLoadFailed(bool v)
{
    setIfChanged(this, m_locationsLoadFailed, v, &HomePageState::locationsLoadErrorChanged);
}

QString HomePageState::locationsLoadError() const
{
    return m_locationsLoadFailed ? home_layout_texts::loadFailed.in(lang()) : QString();
}

void HomePageState::reloadLocations()
{
    // While connected the list stays as it is. The reloading flag goes up before the spawned task
    // first waits, so a second tap already finds it set and starts nothing.
    if (!m_connected && !m_locationsReloading)
        spawnLogged(reloadLocationsShown(), QStringLiteral("Loading locations"));
}

QCoro::Task<> HomePageState::reloadLocationsShown()
{
    // The screen can be destroyed while this task waits. The guarded pointer then reads null, and
    // no member may be touched after a co_await without asking it first.
    QPointer<HomePageState> self(this);
    setLocationsReloading(true);
    QElapsedTimer stopwatch;
    stopwatch.start();
    // loadLocations() turns a failed request into a snack bar and returns normally, so the
    // reloading flag is taken down below after a failure too.
    co_await loadLocations(true);
    // A failure against a backend that is down comes at once: the card still shows the work.
    if (self)
        co_await waitAtLeast(stopwatch, m_services.timings.minimumReload);
    if (self)
        setLocationsReloading(false);
}

void HomePageState::chooseLocation()
{
    if (!m_connected && !m_locationPickerOpen && !m_locations.isEmpty())
        spawnLogged(openLocationPicker(), QStringLiteral("Location picker"));
}

QCoro::Task<> HomePageState::loadLocations(bool showError)
{
    QPointer<HomePageState> self(this);
    // Loads may overlap. If the first takes number 1 and the second 2, the first comes back, sees
    // 2 and leaves without touching the list, the error or the loading flag: those now belong to
    // the second.
    const quint64 generation = ++m_locationsGeneration;
    setLocationsLoading(true);
    HomeServers *servers = m_services.servers;
    Outcome<QList<ServerEntry>> loaded = co_await outcomeOf(servers->loadLocations());
    // A newer load shows its own list.
    if (!self || generation != m_locationsGeneration)
        co_return;
    if (loaded.failure) {
        setLocationsLoading(false);
        logLocationFailure(QStringLiteral("Failed to load locations: "), loaded.failure);
        setLocationsLoadFailed(true);
        if (showError)
            showSnack(home_layout_texts::loadFailed.in(lang()), true);
        co_return;
    }
    // Ids that do not read as a positive number (the built-in fallback's
    // country codes among them) are no location of the backend.
    QList<ServerEntry> entries;
    for (const ServerEntry &entry : std::as_const(*loaded.value)) {
        if (entry.id > 0)
            entries << entry;
    }
    setLocationsLoadFailed(false);
    // Moves only when a list is really shown, unlike m_locationsGeneration, which counts every
    // start. If list 3 is on screen and load 4 fails, this stays 3 and the sweep of list 3 may
    // still publish its results.
    m_shownLocationsGeneration = generation;
    m_locations = entries;
    emit locationsChanged();
    // The selection is chosen anew from the fresh list; an earlier pick is not carried over.
    // Callers that reload must read m_selectedLocation again afterwards.
    setSelectedLocation(chooseDefaultServer(entries));
    setLocationsLoading(false);
    spawnLogged(measureAllLatencies(entries, generation), QStringLiteral("Measuring location latencies"));
    spawnLogged(measureSelectedLatency(), QStringLiteral("Measuring the selected location"));
}

QCoro::Task<> HomePageState::measureAllLatencies(QList<ServerEntry> entries, quint64 listGeneration)
{
    QPointer<HomePageState> self(this);
    HomeServers *servers = m_services.servers;
    // Every probe starts here (tasks run at once); the results are taken in list order.
    std::vector<std::optional<QCoro::Task<TcpConnectResult>>> probes;
    probes.reserve(size_t(entries.size()));
    for (const ServerEntry &entry : std::as_const(entries)) {
        // An entry without an address or port gets an empty slot, so that probes[i] still belongs
        // to entries[i]. It later goes into the results unchanged.
        if (entry.proxyAddress && entry.proxyPort)
            probes.emplace_back(servers->measureLatency(*entry.proxyAddress, *entry.proxyPort));
        else
            probes.emplace_back(std::nullopt);
    }
    QList<ServerEntry> results;
    results.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!probes[size_t(i)]) {
            results << entries[i];
            continue;
        }
        // Waiting in list order costs no extra time, as the probes already run side by side: with
        // 100, 300 and 200 ms the loop ends after about 300, not 600.
        const TcpConnectResult result = co_await std::move(*probes[size_t(i)]);
        results << entries[i].withLatency(latencyOf(result));
    }
    // A sweep of an older list never overwrites a newer one.
    if (!self || listGeneration != m_shownLocationsGeneration)
        co_return;

    std::optional<ServerEntry> selected;
    // The selection may have changed during the sweep, so it is looked up by id at this point, and
    // the copy taken is the one with the measured latency. Only if the id is not in the results
    // does the default choice decide.
    if (m_selectedLocation) {
        for (const ServerEntry &entry : std::as_const(results)) {
            if (entry.id == m_selectedLocation->id) {
                selected = entry;
                break;
            }
        }
    }
    if (!selected)
        selected = chooseDefaultServer(results);
    m_locations = results;
    emit locationsChanged();
    setSelectedLocation(selected);
    // The sweep leaves no latency for an entry without an address or with a failed probe. The
    // selected one then gets a second try through the endpoint of its route config.
    if (!m_selectedLocation || !m_selectedLocation->latencyMs)
        spawnLogged(measureSelectedLatency(), QStringLiteral("Measuring the selected location"));
}

QCoro::Task<> HomePageState::measureSelectedLatency()
{
    // Callers may start this after any change of selection: without a location, or with one
    // already measured, it ends here and sends no request.
    if (!m_selectedLocation || m_selectedLocation->latencyMs)
        co_return;
    const ServerEntry entry = *m_selectedLocation;
    if (isUnavailableLocation(entry)) {
        setLocationLatency(entry.id, std::nullopt);
        co_return;
    }
    // Each probe takes the next number, and only the holder of the highest may write. If location
    // A took 5 and a switch to B took 6, A's late answer is dropped.
    const quint64 generation = ++m_latencyGeneration;
    QPointer<HomePageState> self(this);
    const auto newest = [self, generation] { return self && self->m_latencyGeneration == generation; };
    HomeServers *servers = m_services.servers;
    const auto limit = m_services.timings.selectedLatencyLimit;
    try {
        // The limit covers the wait for the route config only; the probe that follows runs outside
        // it. A timeout lands in the catch below like any other failure and leaves the latency
        // unknown.
        const Json config = co_await withTimeout(routeConnectionConfigFor(entry), limit);
        if (!newest())
            co_return;
        const std::optional<ProxyEndpoint> endpoint = proxyEndpointOf(config);
        if (!endpoint) {
            setLocationLatency(entry.id, std::nullopt);
            co_return;
        }
        const TcpConnectResult result = co_await servers->measureLatency(endpoint->host, endpoint->port);
        if (newest())
            setLocationLatency(entry.id, latencyOf(result));
    } catch (...) {
        logLocationFailure(QStringLiteral("Failed to measure selected server latency: "), std::current_exception());
        if (newest())
            setLocationLatency(entry.id, std::nullopt);
    }
}

// The selected location is a copy of its own, not a reference into m_locations, so the value has
// to be written in both places. Without the second write the card would keep the old latency while
// the picker shows the new one.
void HomePageState::setLocationLatency(qint64 id, std::optional<int> latency)
{
    bool changed = false;
    for (ServerEntry &entry : m_locations) {
        if (entry.id == id) {
            entry = entry.withLatency(latency);
            changed = true;
        }
    }
    if (changed)
        emit locationsChanged();
    if (m_selectedLocation && m_selectedLocation->id == id)
        setSelectedLocation(m_selectedLocation->withLatency(latency));
}

QCoro::Task<> HomePageState::openLocationPicker()
{
    QPointer<HomePageState> self(this);
    setLocationPickerOpen(true);
    // The sheet reads the rows from this state and closes with the picked id.
    QVariantMap properties;
    properties.insert(QStringLiteral("home"), QVariant::fromValue(static_cast<QObject *>(this)));
    UiHost *ui = m_services.ui;
    const QString route = home_routes::locations;
    const RouteOptions options = RouteOptions::contentSheet(sheet_heights::locationPicker);
    // The open flag stays up for the whole wait, which is what stops chooseLocation() from opening
    // a second sheet over this one.
    const RouteResult picked = co_await ui->openAndWait(route, properties, options);
    if (!self)
        co_return;
    setLocationPickerOpen(false);
    // A sheet closed without a pick leaves the selection as it was.
    if (!picked || !picked->isValid())
        co_return;
    bool ok = false;
    const qint64 id = picked->toLongLong(&ok);
    if (!ok)
        co_return;
    // The id is looked up in the present list, which a load or sweep may have replaced while the
    // sheet was open. An id no longer in it changes nothing.
    for (const ServerEntry &entry : std::as_const(m_locations)) {
        if (entry.id == id) {
            setSelectedLocation(entry);
            spawnLogged(measureSelectedLatency(), QStringLiteral("Measuring the selected location"));
            break;
        }
    }
}

void HomePageState::requestDisconnect() { spawnLogged(disconnect(), QStringLiteral("Disconnecting")); }

void HomePageState::openSettings() { m_services.ui->open(ui_routes::settings); }

void HomePageState::openAccount() { openAccountScreen(false); }

} // namespace tavin
