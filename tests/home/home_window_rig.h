#pragma once

// The home page's window rig: a window QML of tests/home/qml (HomeWindow.qml:
// the page under the navigation host) sized to its view, in the test's
// language, over the fakes with four locations (Frankfurt, London and Paris
// with their latencies, Amsterdam not connectable), the home routes
// registered as the frame does.

#include "home/home_page_state.h"
#include "home/home_routes.h"
#include "settings/appearance_settings.h"
#include "ui/quick_ui_host.h"

#include "home_fakes.h"
#include "common/quick_window.h"

#include <QQuickItem>

#include <chrono>
#include <memory>

namespace tavin::test {

inline ServerEntry sampleLocation(qint64 id, const char *code, const char *name, const char *mode, const char *host)
{
    ServerEntry e;
    e.id = id;
    e.code = QString::fromLatin1(code);
    e.name = QString::fromLatin1(name);
    e.mode = QString::fromLatin1(mode);
    if (host) {
        e.proxyAddress = QString::fromLatin1(host);
        e.proxyPort = 443;
    }
    return e;
}

inline QList<ServerEntry> sampleLocations()
{
    ServerEntry blocked = sampleLocation(4, "NL", "Amsterdam", "", nullptr);
    blocked.connectable = false;
    return {sampleLocation(1, "DE", "Frankfurt", "TAVIN_5G", "de.example"),
            sampleLocation(2, "GB", "London", "GAMING", "gb.example"),
            sampleLocation(3, "FR", "Paris", "", "fr.example"), blocked};
}

class HomeWindowRig : protected QuickWindow {
protected:
    // Publishes `code` and loads `qmlFile`, whose root holds `host` and takes the state as `home`.
    ::testing::AssertionResult openHome(const char *code, const QString &qmlFile)
    {
        language = QString::fromLatin1(code);
        AppearanceSettings::instance().publishLocale(normalizeAppLanguage(language));
        registerHomeRoutes();
        fakes.servers.lists = {sampleLocations()};
        fakes.servers.latencies = {{QStringLiteral("de.example"), 38},
                                   {QStringLiteral("gb.example"), 72},
                                   {QStringLiteral("fr.example"), 131},
                                   {QStringLiteral("10.0.0.1"), 24}};
        if (auto loaded = load(qmlFile, true); !loaded)
            return loaded;
        host = rootObject<QuickUiHost>("host");
        if (!host)
            return ::testing::AssertionFailure() << "the window's root holds no host";
        return ::testing::AssertionSuccess();
    }

    void closeHome()
    {
        view.reset();
        state.reset();
        AppearanceSettings::instance().publishLocale(std::nullopt);
    }

    // A new home state over the fakes (quick connect steps, no tap feedback,
    // the session clock's tick as given), given to the page.
    void makeState(std::chrono::milliseconds sessionTick = std::chrono::seconds(1))
    {
        using namespace std::chrono_literals;
        HomeServices services = fakes.services(host);
        services.timings.minimumConnecting = 60ms;
        services.timings.minimumDisconnecting = 60ms;
        services.timings.sessionTick = sessionTick;
        services.seams.tapFeedback = [] { return noOpAsync(); };
        state = std::make_unique<HomePageState>(std::move(services));
        view->rootObject()->setProperty("home", QVariant::fromValue(static_cast<QObject *>(state.get())));
    }

    QString language;
    HomeFakes fakes;
    QuickUiHost *host = nullptr;
    std::unique_ptr<HomePageState> state;
};

} // namespace tavin::test
