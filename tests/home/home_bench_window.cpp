// The home screen for scripts/bench-app: the home in the application's window
// over the real VPN service (the fake helper as a real child, ready at once)
// and the local TLS test backend, in this process or, with --backend-port N,
// tavin_test_backend_server on localhost (its CA trusted through
// GRPC_DEFAULT_SSL_ROOTS_FILE_PATH). Reads commands on standard input, one a
// line: "connect", "hide", "show", "quit"; prints "HOME READY" once the
// locations are in and the first frame is shown, "CONNECTED" after a
// connect, and the scene graph in use.
#include "frame/scene_graph_backend.h"
#include "home/home_page_state.h"
#include "settings/theme_palette.h"
#include "ui/quick_ui_host.h"

#include "common/bench_window.h"
#include "home/home_peers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_HomePlugin)

using namespace tavin;
using namespace tavin::test;

namespace {

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software: return QStringLiteral("software");
    case QSGRendererInterface::OpenGL: return QStringLiteral("opengl");
    case QSGRendererInterface::Vulkan: return QStringLiteral("vulkan");
    default: return QString::number(int(api));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    chooseSceneGraphBackend();
    std::optional<BackendEndpoint> external;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--backend-port")); at > 0 && at + 1 < arguments.size())
        external = BackendEndpoint{QStringLiteral("localhost"), arguments[at + 1].toInt()};
    else
        TestPki::instance();

    HomePeerSet peers({"de", "fr", "gb"}, external);

    QQuickView view;
    view.setTitle(QStringLiteral("Tavin VPN"));
    view.setColor(ThemePalette::background());
    if (!loadBenchWindow(view, QStringLiteral(TAVIN_HOME_TEST_QML "/HomeBench.qml"))) {
        say(QStringLiteral("QML failed: ") + view.errors().value(0).toString());
        return 1;
    }
    QuickUiHost *host = benchHost(view);

    HomeServices services = peers.services(host);
    HomePageState state(services);
    view.rootObject()->setProperty("homeState", QVariant::fromValue(&state));
    view.show();

    bool announced = false;
    auto announce = [&] {
        if (announced || state.locationsLoading() || !view.isExposed())
            return;
        announced = true;
        say(QStringLiteral("scene graph in use: ") + graphicsApiName(view.rendererInterface()->graphicsApi()));
        say(QStringLiteral("HOME READY"));
    };
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, announce);
    QObject::connect(&state, &HomePageState::locationsLoadingChanged, &app, announce);
    QObject::connect(&state, &HomePageState::connectedChanged, &app, [&] {
        if (state.connected())
            say(QStringLiteral("CONNECTED"));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString &command : QString::fromUtf8(buffer, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (command == QLatin1String("connect"))
                state.toggle();
            else if (command == QLatin1String("hide"))
                view.hide();
            else if (command == QLatin1String("show"))
                view.show();
            else if (command == QLatin1String("quit"))
                app.quit();
        }
    });

    const int code = app.exec();
    if (peers.vpn->running())
        QCoro::waitFor(peers.vpn->disconnect());
    return code;
}
