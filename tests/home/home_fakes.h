/*
 * Stands in for the engine, route configurations, servers, session, settings and monitors behind
 * the home screen, each driven by public fields that a test sets and reads. A call first records
 * itself, then waits on its hold if one is set, then throws its scripted error or answers; a test
 * can thus stop an operation halfway, change the outcome and let it go on. HomeFakes owns one of
 * each with a manual clock and hands out HomeServices filled with pointers to them, so it must
 * outlive whatever uses those services.
 */
#pragma once

// Scripted fakes of the home screen's service interfaces, for the state's
// tests and its windows.

#include "home/home_services.h"

#include "core/async.h"
#include "settings/screen_hooks.h"
#include "common/manual_clock.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tavin::test {

// A configuration whose proxy endpoint the health monitor probes.
inline Json proxyConfig()
{
    return Json::parse(R"({"outbounds":[{"tag":"proxy","settings":{"vnext":[{"address":"10.0.0.1","port":443}]}}]})");
}

// Keeps the tunnel as two flags, running and stop requested. connect() and disconnect() change
// them at once but queue their signals, so a listener runs later from the event loop and a test
// has to let events through before it checks the effect.
class FakeEngine : public HomeEngine {
public:
    bool running() const override { return isRunning; }
    QString interfaceName() const override { return QStringLiteral("tavin0"); }
    bool stopRequested() const override { return stopFlag; }
    QCoro::Task<> checkNetworkConflicts() override
    {
        if (conflictError)
            std::rethrow_exception(conflictError);
        co_return;
    }
    QCoro::Task<HelperPermissionResult> ensureHelperPermission(bool allowPrompt) override
    {
        // Recorded before the error is thrown, so failed requests are listed too, in order.
        promptAllowed.push_back(allowPrompt);
        if (permissionError)
            std::rethrow_exception(permissionError);
        co_return permission;
    }
    QCoro::Task<> connect(Json config) override
    {
        // Recorded before the hold and the errors, so the size of configs counts attempts, not
        // successful starts.
        configs.push_back(config);
        if (connectHold) {
            // The local copy keeps the hold alive while the coroutine waits, even if the test
            // clears or replaces the field meanwhile. The other holds in these fakes are copied
            // for the same reason.
            auto hold = connectHold;
            co_await hold->wait();
        }
        // Read after the hold, so a test can decide on failure while the start is in flight.
        if (connectError)
            std::rethrow_exception(connectError);
        // The start returns without an error, yet the tunnel isn't up and no signal comes, so a
        // caller can't take a normal return as proof of a connection.
        if (overtake)
            co_return;
        isRunning = true;
        stopFlag = false;
        // Queued, as the real engine publishes.
        QMetaObject::invokeMethod(
            this, [this] { emit statusChanged(true); }, Qt::QueuedConnection);
    }
    QCoro::Task<> disconnect(bool userInitiated) override
    {
        // Listed on entry, so a test sees that a stop was asked for while the stop itself still
        // waits below.
        stops.push_back(userInitiated);
        if (disconnectHold) {
            auto hold = disconnectHold;
            co_await hold->wait();
        }
        // Queued behind a start that has not finished.
        if (connectHold && !connectHold->isCompleted()) {
            // With a start held, the stop is in stops already, but the running flag stays as it is
            // until that hold completes.
            auto hold = connectHold;
            co_await hold->wait();
        }
        // Only a stop by the user raises the flag; the next successful connect() lowers it. Its
        // signal is queued before statusChanged(false), so listeners hear of the request first and
        // can tell a wanted stop from a lost tunnel.
        if (userInitiated) {
            stopFlag = true;
            QMetaObject::invokeMethod(
                this, [this] { emit stopRequestedSignal(); }, Qt::QueuedConnection);
        }
        // Remembered before the flag is cleared, so stopping an engine that wasn't running sends
        // no status change.
        const bool was = isRunning;
        isRunning = false;
        if (was)
            QMetaObject::invokeMethod(
                this, [this] { emit statusChanged(false); }, Qt::QueuedConnection);
        co_return;
    }
    QCoro::Task<> repairNetworkState() override { co_return; }

    // The helper dies: the tunnel is down without a stop.
    void drop()
    {
        // The signal is emitted directly here, so listeners have run when drop() returns. stopFlag
        // is left alone, and nothing is added to stops.
        isRunning = false;
        emit statusChanged(false);
    }

    bool isRunning = false;
    bool stopFlag = false;
    bool overtake = false;
    std::exception_ptr conflictError;
    std::exception_ptr permissionError;
    std::exception_ptr connectError;
    std::shared_ptr<SharedResult<>> connectHold;
    std::shared_ptr<SharedResult<>> disconnectHold;
    HelperPermissionResult permission{true, {}};
    std::vector<Json> configs;
    std::vector<bool> stops;
    std::vector<bool> promptAllowed;
};

class FakeRouteConfigs : public HomeRouteConfigs {
public:
    QCoro::Task<Json> generate(QString, QString code, QString displayName, QString, QString, QStringList) override
    {
        // Counted before the hold and the error, so calls includes requests that are waiting or
        // have failed.
        ++calls;
        displayNames << displayName;
        if (hold) {
            auto h = hold;
            co_await h->wait();
        }
        if (error)
            std::rethrow_exception(error);
        Json config = proxyConfig();
        // Puts the location's code into the otherwise fixed configuration, so a test can tell from
        // the engine's configs which location was being connected.
        config["code"] = code.toStdString();
        co_return config;
    }
    int calls = 0;
    QStringList displayNames;
    std::exception_ptr error;
    std::shared_ptr<SharedResult<>> hold;
};

// A location whose name follows from its id, so entry(2) is "Loc 2". The code is "de" for each id,
// so entries can't be told apart by code.
inline ServerEntry entry(qint64 id, bool connectable = true, bool overQuota = false)
{
    ServerEntry e;
    e.id = id;
    e.name = QStringLiteral("Loc %1").arg(id);
    e.code = QStringLiteral("de");
    e.connectable = connectable;
    e.quotaLimitExceeded = overQuota;
    return e;
}

class FakeServers : public HomeServers {
public:
    QCoro::Task<QList<ServerEntry>> loadLocations() override
    {
        ++loads;
        if (loadHold) {
            auto hold = loadHold;
            co_await hold->wait();
        }
        if (loadError)
            std::rethrow_exception(loadError);
        // lists works as a queue whose last list stays: with {A, B} the first load returns A and
        // later loads return B. An empty queue gives an empty list of locations.
        co_return lists.empty() ? QList<ServerEntry>{} : (lists.size() > 1 ? takeFront() : lists.front());
    }
    // Latency by host; a host not listed is unreachable. A held host answers
    // when its hold completes.
    QCoro::Task<TcpConnectResult> measureLatency(QString host, int) override
    {
        probed << host;
        // A host without a hold gives a null pointer and is answered at once. The latency is
        // looked up after the wait, so it can be set while the probe is held.
        if (auto hold = probeHolds.value(host)) {
            co_await hold->wait();
        }
        if (latencies.contains(host))
            co_return TcpConnectResult::connectedAfter(latencies.value(host));
        co_return TcpConnectResult::unreachable();
    }
    QList<ServerEntry> takeFront()
    {
        // Needs a list that isn't empty; loadLocations() calls it only with at least two, so one
        // is left for the next load.
        auto list = lists.front();
        lists.erase(lists.begin());
        return list;
    }
    std::vector<QList<ServerEntry>> lists{{entry(1)}};
    int loads = 0;
    std::exception_ptr loadError;
    std::shared_ptr<SharedResult<>> loadHold;
    QHash<QString, int> latencies;
    QHash<QString, std::shared_ptr<SharedResult<>>> probeHolds;
    QStringList probed;
};

class FakeSession : public HomeSession {
public:
    AuthGateStatus status() const override { return current; }
    QCoro::Task<> refreshSession() override
    {
        ++fullChecks;
        if (hold) {
            auto h = hold;
            co_await h->wait();
        }
        // The check changes the status but emits nothing; a test that wants the home to react
        // emits statusChanged() itself.
        current = afterRefresh;
    }
    QCoro::Task<> refreshInBackground() override
    {
        // Unlike refreshSession(), this leaves the status as it was and is only counted.
        ++backgroundChecks;
        if (backgroundHold) {
            auto h = backgroundHold;
            co_await h->wait();
        }
    }
    void reset()
    {
        current = afterRefresh = AuthGateStatus::authorized;
        // Drops the holds without completing them. A check already waiting has its own copy and
        // stays suspended unless the test kept that hold and completes it.
        hold = backgroundHold = nullptr;
        fullChecks = backgroundChecks = 0;
    }
    AuthGateStatus current = AuthGateStatus::authorized;
    // Set this along with current: with only current changed, the first full check puts the status
    // back to authorized.
    AuthGateStatus afterRefresh = AuthGateStatus::authorized;
    std::shared_ptr<SharedResult<>> hold;
    // Holds the background check, so a connect stays in flight.
    std::shared_ptr<SharedResult<>> backgroundHold;
    int fullChecks = 0;
    int backgroundChecks = 0;
};

class FakeSettings : public HomeSettings {
public:
    bool autoReconnect() const override { return autoOn; }
    QCoro::Task<bool> readAutoReconnect() override { co_return autoOn; }
    QCoro::Task<> saveLastSuccessfulDiagnosticServer(DiagnosticServerCandidate candidate) override
    {
        saved.push_back(candidate);
        co_return;
    }
    bool autoOn = false;
    std::vector<DiagnosticServerCandidate> saved;
};

// Starts no real monitoring. It keeps the target and the callbacks it was given, so a test calls
// onUnstable or onChanged itself to play the monitor.
class FakeMonitors : public HomeMonitors {
public:
    void startHealth(const QString &host, int port, std::function<void()> unstable,
                     std::function<void(bool)> changed) override
    {
        healthTarget = host + QLatin1Char(':') + QString::number(port);
        onUnstable = std::move(unstable);
        onChanged = std::move(changed);
    }
    void stopHealth() override
    {
        // After a stop the callbacks are empty, and calling an empty std::function throws, so a
        // test must check that health monitoring is on before it fires one.
        healthTarget.clear();
        onUnstable = nullptr;
        onChanged = nullptr;
    }
    // A missing interface name is kept as "-", which tells monitoring without a name from
    // monitoring that was stopped and left the text empty.
    void startTraffic(std::optional<QString> name) override { trafficName = name.value_or(QStringLiteral("-")); }
    void stopTraffic() override { trafficName.clear(); }
    QString healthTarget;
    QString trafficName;
    std::function<void()> onUnstable;
    std::function<void(bool)> onChanged;
};

// The services over the fakes; the caller sets the timings and seams it needs.
inline HomeServices fakeServices(FakeEngine &engine, FakeRouteConfigs &routes, FakeServers &servers,
                                 FakeSession &session, FakeSettings &settings, FakeMonitors &monitors, UiHost *ui,
                                 const Clock *clock)
{
    // Billing, the routing settings and the app catalog aren't filled in here; a caller that needs
    // them sets them on the result.
    HomeServices s;
    s.engine = &engine;
    s.routeConfigs = &routes;
    s.servers = &servers;
    s.session = &session;
    s.settings = &settings;
    s.monitors = &monitors;
    s.ui = ui;
    s.clock = clock;
    return s;
}

// The services hold the addresses of these members, so the object must not be moved or destroyed
// while a state uses them.
struct HomeFakes {
    FakeEngine engine;
    FakeRouteConfigs routes;
    FakeServers servers;
    FakeSession session;
    FakeSettings settings;
    FakeMonitors monitors;
    ManualClock clock;

    HomeServices services(UiHost *ui)
    {
        return fakeServices(engine, routes, servers, session, settings, monitors, ui, &clock);
    }
    // With the routing screens' stores; taps give no feedback.
    HomeServices services(UiHost &ui, HomeRoutingSettings &routing, HomeAppCatalog &apps)
    {
        HomeServices s = services(&ui);
        s.routingSettings = &routing;
        s.apps = &apps;
        s.seams.tapFeedback = [] { return noOpAsync(); };
        return s;
    }
};

} // namespace tavin::test
