// dependency_floor: what the libraries under the first screen take on their
// own, with none of the application (scripts/bench-app measures it beside
// tavin-app). A dark Material window with a sign-in card's controls on the
// software scene graph (without a GPU), a tray icon with its menu, a TLS gRPC
// channel connecting, a protobuf message and a keyring read: each the least
// the application's start does with it. Logs the application's first-frame
// line.
#include "usermanager.pb.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <qt6keychain/keychain.h>

#include <cstdio>

namespace {

const char *const windowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 420
    height: 760
    visible: true
    title: "Dependency floor"
    Material.theme: Material.Dark
    Column {
        anchors.centerIn: parent
        spacing: 12
        Label { text: "Sign in"; font.pixelSize: 24 }
        TextField { placeholderText: "E-mail"; width: 300 }
        TextField { placeholderText: "Password"; echoMode: TextInput.Password; width: 300 }
        Button { text: "Continue"; highlighted: true; width: 300 }
        ComboBox { model: ["English", "Русский"]; width: 300 }
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    // As the application chooses without a GPU, unless the environment chose.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QQmlApplicationEngine engine;
    engine.loadData(windowQml);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("🖼️ First frame shown\n");
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);

    QSystemTrayIcon tray;
    QMenu menu;
    menu.addAction(QStringLiteral("Show"));
    menu.addAction(QStringLiteral("Quit"));
    tray.setContextMenu(&menu);
    tray.setIcon(QIcon::fromTheme(QStringLiteral("network-vpn")));
    tray.show();

    usermanager::AuthenticateRequest request;
    request.set_email("floor@example.test");
    const std::string bytes = request.SerializeAsString();

    QKeychain::ReadPasswordJob read(QStringLiteral("tavin-dependency-floor"));
    read.setAutoDelete(false);
    read.setKey(QStringLiteral("absent"));
    read.start();

    // The application's backend channel, pointed at a name that never answers.
    std::shared_ptr<grpc::Channel> channel;
    QTimer::singleShot(200, &app, [&channel] {
        channel = grpc::CreateChannel("backend.invalid:443", grpc::SslCredentials({}));
        channel->GetState(true);
    });
    return app.exec();
}
