#pragma once

// The support chat's peer: a TLS QWebSocketServer (certificate of the test
// PKI, on the Qt thread) that records each connection's handshake headers and
// every frame it receives, and answers by script: frames sent after each join,
// a function that answers each message frame, and frames the test pushes at
// any time. Clients trust the test CA through TestHttpsServer::trustTestCaByDefault.

#include "test_pki.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <memory>

namespace tavin::test {

class TestChatServer {
public:
    TestChatServer()
        : m_server(std::make_unique<QWebSocketServer>(QStringLiteral("chat"), QWebSocketServer::SecureMode))
    {
        const auto &pki = TestPki::instance();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(pki.server.certificate)));
        tls.setPrivateKey(QSslKey(QByteArray::fromStdString(pki.server.privateKey), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(tls);
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server.get(), &QWebSocketServer::newConnection, m_server.get(), [this] {
            while (QWebSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("wss://localhost:%1/user-manager/support/chat/ws").arg(m_server->serverPort()));
    }

    // Sent, in order, after every join frame.
    QList<QByteArray> onJoin;
    // The frames that answer a message frame (none: silence).
    std::function<QList<QByteArray>(const QJsonObject &)> onMessage;

    int connections() const { return int(m_handshakes.size()); }
    // The "authorization" header of each handshake, in order.
    QList<QByteArray> authorizations() const { return m_handshakes; }
    const QList<QJsonObject> &received() const { return m_received; }
    // The raw text of every frame received.
    const QList<QString> &receivedTexts() const { return m_texts; }
    int openSockets() const
    {
        int open = 0;
        for (const auto &socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

    void push(const QByteArray &text)
    {
        for (const auto &socket : m_sockets)
            if (socket)
                socket->sendTextMessage(QString::fromUtf8(text));
    }
    void pushBinary(const QByteArray &bytes)
    {
        for (const auto &socket : m_sockets)
            if (socket)
                socket->sendBinaryMessage(bytes);
    }
    // The server ends every connection.
    void closeAll()
    {
        for (const auto &socket : m_sockets)
            if (socket)
                socket->close();
    }

    // A message frame's answer that carries the message back as support_message.
    static QByteArray acknowledgement(const QJsonObject &message, const QString &messageId)
    {
        QJsonObject supportMessage{{"message_id", messageId}, {"author_type", "user"}, {"body", message.value("body")}};
        return QJsonDocument(QJsonObject{{"type", "message"},
                                         {"success", true},
                                         {"client_message_id", message.value("client_message_id")},
                                         {"support_message", supportMessage}})
            .toJson(QJsonDocument::Compact);
    }

private:
    void accept(QWebSocket *socket)
    {
        socket->setParent(m_server.get());
        m_sockets.append(socket);
        m_handshakes.append(socket->request().rawHeader("authorization"));
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString &text) {
            m_texts.append(text);
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            m_received.append(frame);
            QList<QByteArray> answers;
            if (frame.value("type") == QLatin1String("join"))
                answers = onJoin;
            else if (frame.value("type") == QLatin1String("message") && onMessage)
                answers = onMessage(frame);
            for (const QByteArray &answer : answers)
                socket->sendTextMessage(QString::fromUtf8(answer));
        });
    }

    std::unique_ptr<QWebSocketServer> m_server;
    QList<QPointer<QWebSocket>> m_sockets;
    QList<QByteArray> m_handshakes;
    QList<QJsonObject> m_received;
    QList<QString> m_texts;
};

} // namespace tavin::test
