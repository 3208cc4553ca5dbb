#pragma once

// The support chat page in a window test: the session's access token in the
// harness keyring, the chat's TLS WebSocket peer (`server`) and the screen
// services the page makes its state over; the page opens on the window's host.

#include "common/private_keyring.h"
#include "common/test_chat_server.h"

#include "backend/backend_api.h"
#include "core/screen_services.h"
#include "support/chat/support_chat_screen_state.h"
#include "support/support_routes.h"
#include "ui/quick_ui_host.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>

#include <memory>

namespace tavin::test {

inline QJsonObject chatMessage(const QString &id, const char *author, const QString &body)
{
    return QJsonObject{{"message_id", id}, {"author_type", author}, {"body", body}};
}

// The conversation the server answers the join with.
inline QByteArray chatSnapshot(const QJsonArray &messages)
{
    return QJsonDocument(QJsonObject{{"type", "snapshot"}, {"messages", messages}}).toJson(QJsonDocument::Compact);
}

struct ChatWindowRig {
    ChatWindowRig()
    {
        clearSessionEntries(*keyring);
        runSync(keyring->write(QStringLiteral("grpc_access_token"), QStringLiteral("window-token")));
    }
    ~ChatWindowRig() { clearSessionEntries(*keyring); }
    ChatWindowRig(const ChatWindowRig &) = delete;
    ChatWindowRig &operator=(const ChatWindowRig &) = delete;

    // Opens the chat page on `host`; the page's state, or null.
    SupportChatScreenState *open(QuickUiHost &host)
    {
        const RouteHandle route = host.open(support_routes::chat);
        QQuickItem *screen = host.contentOf(route);
        return screen ? screen->property("state").value<SupportChatScreenState *>() : nullptr;
    }

    // A message the server pushes while the chat is open.
    void pushLive(const QString &id, const char *author, const QString &text)
    {
        server.push(QJsonDocument(QJsonObject{{"type", "message"}, {"support_message", chatMessage(id, author, text)}})
                        .toJson(QJsonDocument::Compact));
    }

    // The server takes every message, carrying it back with the id "m-<count>".
    void acknowledgeEveryMessage()
    {
        server.onMessage = [this](const QJsonObject &frame) -> QList<QByteArray> {
            return {TestChatServer::acknowledgement(frame, QStringLiteral("m-%1").arg(server.received().size()))};
        };
    }

    std::shared_ptr<KeychainSecureStorage> keyring = privateKeyring();
    TestChatServer server;
    BackendApi api;
    ScopedScreenServices<SupportChatServices> services{[this] { return SupportChatServices{&api, server.url(), {}}; }};
};

} // namespace tavin::test
