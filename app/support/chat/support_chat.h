#pragma once

// The in-app support chat: a WebSocket to the backend host carrying JSON
// objects as text frames. The client joins (the server answers with a
// snapshot of the conversation), sends messages the server acknowledges, and
// takes in whatever the server pushes. One controller per open chat screen;
// nothing outlives it and nothing is stored.

#include "core/app_exception.h"
#include "core/async.h"
#include "core/single_flight.h"

#include "usermanager.pb.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace tavin {

class BackendApi;

using SupportChatMessage = usermanager::SupportDialogMessageInfo;

// The chat's address: the build's override when set, else
// wss://<backend host>/user-manager/support/chat/ws. Throws StateError for an
// override that is neither wss nor ws to a loopback host (the access token
// rides in the handshake).
QUrl supportChatUrl();
QUrl supportChatUrlFor(const QString &override, const QString &backendHost);
bool isAllowedSupportChatUrl(const QUrl &url);

// Lenient readers of frame values; they never fail.
QString chatText(const QJsonValue &value);
qint64 chatInteger(const QJsonValue &value);
// Absent: true; a boolean as it is; null false; else its text is "true" in any case.
bool chatSuccess(const QJsonObject &frame);
// A message object (snake_case keys, then camelCase); none without a message id.
std::optional<SupportChatMessage> readChatMessage(const QJsonValue &value);
// The trimmed "message", else the trimmed "error_code".
QString chatFrameErrorText(const QJsonObject &frame);

// What kind of failure the chat's error text tells of: the server's own text,
// one of the chat's time-outs, a missing session, or a failure inside the
// connection (the handshake, the network, a frame that cannot be decoded),
// whose printed text is for the log rather than the user.
enum class SupportChatError { none, server, notResponding, notAcknowledged, noSession, connection, unreadableFrame };

// Opening the chat without an access token ("Bad state: support chat requires an active session").
class SupportChatSessionError : public StateError {
public:
    SupportChatSessionError() : StateError(QStringLiteral("support chat requires an active session")) {}
};

// The frames the client sends, keys in this order.
QByteArray chatJoinFrame();
QByteArray chatMessageFrame(const QString &body, const QString &clientMessageId, const QString &languageCode);

// One open connection: decoded objects, error events and the end.
class SupportChatSocket : public QObject {
    Q_OBJECT

public:
    // Loads the stored tokens when none are held; fails with
    // SupportChatSessionError without an access token, with
    // TimeoutException when the handshake is not done within readyLimit, else
    // with the connection's error.
    static QCoro::Task<std::unique_ptr<SupportChatSocket>> open(QUrl url, BackendApi *api,
                                                                std::chrono::milliseconds readyLimit);
    ~SupportChatSocket() override;

    void send(const QByteArray &frame);
    // Stops listening, closes the connection, then ends the events (once).
    void close();

signals:
    void frameReceived(const QJsonObject &frame);
    // A frame that is not UTF-8 or not JSON (unreadableFrame), or an error of
    // the connection (connection).
    void errorEvent(SupportChatError kind, const QString &text);
    void ended();

private:
    explicit SupportChatSocket(QWebSocket *socket);
    void deliver(const QByteArray &utf8, bool checkUtf8);
    void end();

    QWebSocket *m_socket;
    bool m_ended = false;
};

struct SupportChatTimings {
    std::chrono::milliseconds ready{10000};
    std::chrono::milliseconds join{12000};
    std::chrono::milliseconds acknowledgement{15000};
};

struct SupportChatOptions {
    // Null: the process-wide one.
    BackendApi *api = nullptr;
    // Empty: supportChatUrl().
    QUrl url;
    SupportChatTimings timings;
    // Microseconds since the epoch, for client message ids.
    std::function<qint64()> nowMicros;
};

class SupportChatController : public QObject {
    Q_OBJECT

public:
    explicit SupportChatController(SupportChatOptions options = {}, QObject *parent = nullptr);
    ~SupportChatController() override;

    // Never fail: failures end in errorText (and false for send).
    QCoro::Task<> join();
    QCoro::Task<bool> send(QString body, QString languageCode);
    // Ends the chat: the join and every send complete, the socket closes, no
    // further notification.
    void dispose();

    // A change never alters a list already read: it is replaced, or changed
    // only where nobody else holds it.
    QList<SupportChatMessage> messages() const { return m_messages; }
    qsizetype messageCount() const { return m_messages.size(); }
    const SupportChatMessage &messageAt(qsizetype row) const { return m_messages.at(row); }
    const std::optional<QString> &errorText() const { return m_errorText; }
    SupportChatError errorKind() const { return m_errorKind; }
    bool isJoining() const { return m_joining; }
    bool isSending() const { return m_sending; }
    bool disposed() const { return m_disposed; }
    bool hasSocket() const { return m_socket != nullptr; }

signals:
    // After every change, once the finer signals below have gone out.
    void changed();
    // A snapshot replaced the messages; `previous` is the list before.
    void messagesReplaced(const QList<SupportChatMessage> &previous);
    // A message frame's message replaced the one at `row`, or was appended there.
    void messageMerged(qsizetype row, bool appended);

private:
    QCoro::Task<> connectSocket();
    QCoro::Task<> openSocket();
    void adopt(std::unique_ptr<SupportChatSocket> socket);
    void onFrame(const QJsonObject &frame);
    void onSocketError(SupportChatError kind, const QString &text);
    void setError(SupportChatError kind, QString text);
    void clearError();
    void onSocketEnd();
    void resolveSend(const QString &id, bool accepted);
    void failAllSends();
    void completeJoin();
    void merge(const SupportChatMessage &message);
    void notify();

    SupportChatOptions m_options;
    std::unique_ptr<SupportChatSocket> m_socket;
    SingleFlight<> m_opening;
    std::shared_ptr<SharedResult<void>> m_pendingJoin;
    QHash<QString, std::shared_ptr<SharedResult<bool>>> m_pendingSends;
    bool m_disposed = false;
    bool m_joining = false;
    bool m_sending = false;
    std::optional<QString> m_errorText;
    SupportChatError m_errorKind = SupportChatError::none;
    QList<SupportChatMessage> m_messages;
    // The row of each trimmed message id (its first, as a snapshot may repeat one).
    QHash<QString, qsizetype> m_rowOfId;
};

} // namespace tavin
