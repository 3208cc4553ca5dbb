// Benchmark (not a test): the support chat screen against the TLS WebSocket
// peer, which runs on a thread of its own so that its sending costs the
// window nothing. Two scenarios, one per process (memory is read from RSS):
//   snapshot N  the chat opens and the peer answers its join with an
//               N-message snapshot; prints the time from the snapshot's
//               sending until the list is drawn at its end and the longest
//               event-loop stall meanwhile;
//   burst N     the chat is open on a short conversation; the peer pushes N
//               message frames within 0.1 s; prints the time from the first
//               push until the last message is drawn at the end of the list,
//               the longest stall, the RSS growth over the RSS before the chat
//               opened, and the RSS left after the chat closed.
// Run by scripts/bench-support-chat under a display.
#include "common/private_keyring.h"
#include "common/quick_window.h"
#include "common/run_sync.h"
#include "common/test_chat_server.h"
#include "test_https_server.h"

#include "backend/backend_api.h"
#include "core/screen_services.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/support_routes.h"
#include "ui/quick_ui_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tavin_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavin_SupportPlugin)

using namespace tavin;
using namespace tavin::test;
using Steady = std::chrono::steady_clock;

namespace {

QJsonObject messageObject(int i, const char *author)
{
    return QJsonObject{
        {"message_id", QStringLiteral("m%1").arg(i)},
        {"author_type", author},
        {"body",
         QStringLiteral("Message %1: ").arg(i) + QString(QStringLiteral("words of a reply ")).repeated(1 + i % 7)}};
}

QByteArray snapshotFrame(int count)
{
    QJsonArray messages;
    for (int i = 0; i < count; ++i)
        messages.append(messageObject(i, i % 3 ? "support" : "user"));
    return QJsonDocument(QJsonObject{{"type", "snapshot"}, {"messages", messages}}).toJson(QJsonDocument::Compact);
}

double rssMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

qint64 msSince(Steady::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
}

// Runs `f` on the peer's thread and waits for it.
template <typename F>
void onPeer(QObject *context, F &&f)
{
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

// The longest gap between 5 ms ticks of the window's event loop while `measuring`.
struct StallMeter {
    StallMeter()
    {
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            if (measuring)
                longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
        });
        ticker.start(5);
    }
    void start()
    {
        measuring = true;
        sinceTick.restart();
    }
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    bool measuring = false;
};

// Turns the event loop until `done` or `seconds` pass.
template <typename F>
bool spin(F done, int seconds)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString scenario = args.value(1, QStringLiteral("snapshot"));
    const int count = args.value(2, QStringLiteral("500")).toInt();
    const int initial = scenario == QLatin1String("burst") ? 20 : count;

    TestHttpsServer::trustTestCaByDefault();
    registerSupportRoutes();
    auto keyring = privateKeyring();
    runSync(keyring->write(QStringLiteral("grpc_access_token"), QStringLiteral("bench-token")));

    QThread peerThread;
    peerThread.start();
    QObject peerContext;
    peerContext.moveToThread(&peerThread);
    std::unique_ptr<TestChatServer> server;
    QUrl url;
    onPeer(&peerContext, [&] {
        server = std::make_unique<TestChatServer>();
        if (scenario == QLatin1String("burst"))
            server->onJoin = {snapshotFrame(initial)};
        url = server->url();
    });

    // The peer goes on its own thread, however main ends.
    struct PeerStop {
        QObject *context;
        QThread *thread;
        std::unique_ptr<TestChatServer> *server;
        ~PeerStop()
        {
            onPeer(context, [this] { server->reset(); });
            thread->quit();
            thread->wait();
        }
    } peerStop{&peerContext, &peerThread, &server};

    BackendApi api;
    ScopedScreenServices<SupportChatServices> services([&] { return SupportChatServices{&api, url, {}}; });
    QuickWindow window;
    if (!window.load(QStringLiteral(TAVIN_SUPPORT_TEST_QML "/ContactsWindow.qml")))
        return 2;
    spin([] { return false; }, 1);
    const double rssBefore = rssMegabytes();

    auto *host = window.rootObject<QuickUiHost>("host");
    const RouteHandle route = host->open(support_routes::chat);
    QQuickItem *screen = host->contentOf(route);
    auto *chat = screen->property("state").value<SupportChatScreenState *>();
    SupportChatController &controller = chat->controller();
    QQuickItem *list = window.find(QStringLiteral("supportChatList"));
    StallMeter stalls;

    // Drawn: a frame reached the screen with every expected message in the
    // list and the list at its end.
    int expected = initial;
    Steady::time_point start;
    bool started = false;
    qint64 drawnAt = -1;
    // Queued to this thread: the render thread emits frameSwapped.
    const QMetaObject::Connection onFrame = QObject::connect(window.view.get(), &QQuickWindow::frameSwapped, &app, [&] {
        if (!started || drawnAt >= 0 || controller.messages().size() != expected)
            return;
        if (list->isVisible() && list->property("atYEnd").toBool() && lastRowInView(list, expected))
            drawnAt = msSince(start);
    });

    if (scenario == QLatin1String("snapshot")) {
        // The snapshot goes out once the join frame has come in.
        auto joinSeen = [&] {
            bool seen = false;
            onPeer(&peerContext, [&] { seen = !server->received().isEmpty(); });
            return seen;
        };
        if (!spin(joinSeen, 30))
            return 1;
        const QByteArray snapshot = snapshotFrame(count);
        started = true;
        start = Steady::now();
        stalls.start();
        QMetaObject::invokeMethod(&peerContext, [&] { server->push(snapshot); });
        spin([&] { return drawnAt >= 0; }, 120);
        std::printf("snapshot_%d draw_scroll_ms=%lld longest_stall_ms=%lld\n", count, static_cast<long long>(drawnAt),
                    static_cast<long long>(stalls.longest));
    } else {
        // The short conversation drawn and settled first.
        started = true;
        start = Steady::now();
        if (!spin([&] { return drawnAt >= 0; }, 30))
            return 1;
        spin([] { return false; }, 1);
        drawnAt = -1;
        expected = initial + count;

        // The peer pushes `count` frames in 20 steps of 5 ms.
        std::atomic<qint64> pushedInMs{-1};
        QByteArrayList frames;
        for (int i = 0; i < count; ++i) {
            frames << QJsonDocument(QJsonObject{{"type", "message"},
                                                {"success", true},
                                                {"support_message", messageObject(initial + i, "support")}})
                          .toJson(QJsonDocument::Compact);
        }
        start = Steady::now();
        stalls.start();
        QMetaObject::invokeMethod(&peerContext, [&] {
            const Steady::time_point began = Steady::now();
            auto *timer = new QTimer();
            auto next = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, [&, timer, next, began] {
                const int steps = 20;
                const int end = std::min<int>(frames.size(), *next + (frames.size() + steps - 1) / steps);
                for (; *next < end; ++*next)
                    server->push(frames.at(*next));
                if (*next >= frames.size()) {
                    pushedInMs = msSince(began);
                    timer->deleteLater();
                }
            });
            timer->start(5);
        });
        const bool shown = spin([&] { return drawnAt >= 0; }, 180);
        const double rssShown = rssMegabytes();

        // The chat closes; what it held goes with the next turns.
        QObject::disconnect(onFrame);
        host->removeRoute(route);
        spin([] { return false; }, 2);
        const double rssClosed = rssMegabytes();
        std::printf("burst_%d pushed_in_ms=%lld last_shown_ms=%lld longest_stall_ms=%lld rss_before_mb=%.1f "
                    "rss_growth_mb=%.1f rss_after_close_mb=%+.1f\n",
                    count, static_cast<long long>(pushedInMs.load()), static_cast<long long>(shown ? drawnAt : -1),
                    static_cast<long long>(stalls.longest), rssBefore, rssShown - rssBefore, rssClosed - rssBefore);
    }

    clearSessionEntries(*keyring);
    return drawnAt >= 0 ? 0 : 1;
}
