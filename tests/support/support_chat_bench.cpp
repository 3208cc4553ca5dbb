// Benchmark (not a test): the support chat screen opened on a 500-message
// snapshot from the TLS WebSocket peer; prints the time from the snapshot's
// arrival until the list is drawn and scrolled to its end, and the longest
// event-loop stall meanwhile ("draw_scroll_ms=<n> longest_stall_ms=<n>").
// Run by scripts/bench-support-chat under a display.
#include "common/private_keyring.h"
#include "common/quick_window.h"
#include "common/run_sync.h"
#include "common/test_chat_server.h"
#include "test_https_server.h"

#include "backend/backend_api.h"
#include "core/screen_services.h"
#include "settings/appearance_settings.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/support_routes.h"
#include "ui/quick_ui_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Seeds a session token, points the chat at a local server whose join reply is the prepared
// snapshot, then opens the chat route inside a real window. Two signal handlers share the
// measuring state: the chat's changed signal starts the clocks once all the messages are in, and
// the window's frameSwapped signal records the first frame that shows the end of the list. The
// main loop pumps events until that frame or a time limit. The exit code is 0 for a measurement, 1
// for a timeout and 2 when the QML fails to load.
Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

using namespace tavin;
using namespace tavin::test;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestHttpsServer::trustTestCaByDefault();
    registerSupportRoutes();
    auto keyring = privateKeyring();
    // Written before the route opens, because the chat reads its token from the keyring and does
    // not connect without one.
    runSync(keyring->write(QStringLiteral("grpc_access_token"), QStringLiteral("bench-token")));

    TestChatServer server;
    QJsonArray messages;
    // Varies authors and row heights: every third message, from m0 on, is the user's, and the
    // phrase repeats 1 to 7 times, so m6 has seven copies and m7 is back to one.
    for (int i = 0; i < 500; ++i) {
        messages.append(QJsonObject{{"message_id", QStringLiteral("m%1").arg(i)},
                                    {"author_type", i % 3 ? "support" : "user"},
                                    {"body", QStringLiteral("Message %1: ").arg(i) +
                                                 QString(QStringLiteral("words of a reply ")).repeated(1 + i % 7)}});
    }
    server.onJoin = {QJsonDocument(QJsonObject{{"type", "snapshot"}, {"messages", messages}}).toJson()};

    BackendApi api;
    // Declared before the window, so the services are in place when the route opens and are
    // destroyed after the window. The factory hands out pointers to locals, which therefore have
    // to outlive the screen.
    ScopedScreenServices<SupportChatServices> services([&] { return SupportChatServices{&api, server.url(), {}}; });
    QuickWindow window;
    if (!window.load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml")))
        return 2;
    auto *host = window.rootObject<QuickUiHost>("host");
    const RouteHandle route = host->open(support_routes::chat);
    QQuickItem *screen = host->contentOf(route);
    auto *chat = screen->property("state").value<SupportChatScreenState *>();
    QQuickItem *list = window.find(QStringLiteral("supportChatList"));

    // The longest gap between 5 ms ticks is the longest stall of the event loop.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    bool measuring = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Gaps before the snapshot arrives are not counted, but the timer restarts on each tick
        // either way.
        if (measuring)
            longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start(5);

    QElapsedTimer sinceSnapshot;
    qint64 drawnAt = -1;
    QObject::connect(chat, &SupportChatScreenState::changed, [&] {
        // Earlier notifications, such as those sent while joining, carry fewer messages and are
        // passed over; the flag keeps later ones from restarting the clocks.
        if (!measuring && chat->messages().size() == 500) {
            measuring = true;
            sinceTick.restart();
            sinceSnapshot.start();
        }
    });
    QObject::connect(window.view.get(), &QQuickWindow::frameSwapped, [&] {
        if (!measuring || drawnAt >= 0)
            return;
        // The largest scroll offset: content 30000 high in a list 600 high gives 29400, and
        // contentY from 29399 counts as the end. A list not yet laid out has no positive offset,
        // so its frames are skipped.
        const qreal end = list->property("contentHeight").toReal() - list->height();
        if (end > 0 && list->property("contentY").toReal() >= end - 1)
            drawnAt = sinceSnapshot.elapsed();
    });
    QElapsedTimer limit;
    limit.start();
    // After 20 s without such a frame drawnAt is still -1, which is printed and turned into exit
    // code 1.
    while (drawnAt < 0 && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    clearSessionEntries(*keyring);
    std::printf("draw_scroll_ms=%lld longest_stall_ms=%lld\n", static_cast<long long>(drawnAt),
                static_cast<long long>(longestStall));
    return drawnAt >= 0 ? 0 : 1;
}
