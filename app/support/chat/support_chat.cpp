/*
 * Runs a support conversation over a WebSocket, from the address check and sign-in token to a
 * message list kept current from JSON frames. SupportChatSocket opens the connection and turns
 * incoming data into frame, error and end signals; SupportChatController opens it when a join or
 * send needs it and handles those signals. A join or send waits on a SharedResult, registered
 * before connecting, which a matching frame, a socket failure, the end of the connection or
 * dispose completes. The controller's coroutines recheck its state after awaiting, because it may
 * be disposed or destroyed meanwhile.
 */
#include "support/chat/support_chat.h"

#include "backend/backend_api.h"
#include "backend/backend_endpoint.h"
#include "core/app_exception.h"
#include "core/logger.h"
#include "support/support_build_settings.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QWebSocket>

#include <chrono>
#include <cmath>

namespace tavin {

namespace {

const QString kDidNotRespond = QStringLiteral("support chat did not respond");
const QString kDidNotAcknowledge = QStringLiteral("support chat did not acknowledge the message");

// Reads a field under its snake case name and falls back to the camel case one when the first is
// missing or null. An empty string counts as present and does not fall back.
QJsonValue lookup(const QJsonObject &object, const char *snake, const char *camel = nullptr)
{
    const QJsonValue value = object.value(QLatin1String(snake));
    if ((value.isUndefined() || value.isNull()) && camel)
        return object.value(QLatin1String(camel));
    return value;
}

// A JSON string literal of the text.
QByteArray jsonString(const QString &text)
{
    // Qt writes only arrays and objects as documents, so the text goes into a one-element array
    // and the two brackets are cut off: a"b becomes ["a\"b"] and then "a\"b", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

qint64 epochMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// Accepts wss to any host, but plain ws only to this machine. The host is judged by its text, with
// no name lookup: a name other than localhost is no IP literal, gives a null QHostAddress and is
// refused.
bool isAllowedSupportChatUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss"))
        return true;
    if (scheme != QLatin1String("ws"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QUrl supportChatUrlFor(const QString &override, const QString &backendHost)
{
    const QString given = override.trimmed();
    QUrl url;
    if (!given.isEmpty()) {
        url = QUrl(given);
    } else {
        url.setScheme(QStringLiteral("wss"));
        url.setHost(backendHost);
        url.setPath(QStringLiteral("/user-manager/support/chat/ws"));
    }
    // Checked for both branches, so an override is held to the same rule as the built address.
    if (!isAllowedSupportChatUrl(url))
        throw StateError(QStringLiteral("support chat address must be wss, or ws to a loopback host"));
    return url;
}

QUrl supportChatUrl()
{
    return supportChatUrlFor(QString::fromUtf8(support_build::chatUrlOverride), defaultBackendEndpoint().host);
}

QString chatText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null: return {};
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a fraction or exponent, so an id sent as 42 reads "42". The
        // bound lies just under the qint64 limit of about 9.22e18, which keeps the cast defined;
        // larger values and fractions take the 17-digit form below.
        if (std::trunc(number) == number && std::abs(number) < 9.2e18)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// Gives 0 for whatever cannot be read as an integer. A number is rounded, so 1.5 gives 2; a string
// must be a whole decimal number, so " 17 " gives 17 but "1.5" gives 0.
qint64 chatInteger(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
            return 0;
        // Halves away from zero.
        return static_cast<qint64>(std::llround(number));
    }
    if (value.isBool())
        return 0;
    bool ok = false;
    const qint64 parsed = chatText(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

// A missing field means success, but an explicit null means failure. Other types go by their text,
// so "TRUE" succeeds while the number 1, read as "1", does not.
bool chatSuccess(const QJsonObject &frame)
{
    const QJsonValue value = frame.value(QLatin1String("success"));
    if (value.isUndefined())
        return true;
    if (value.isBool())
        return value.toBool();
    if (value.isNull())
        return false;
    return chatText(value).toLower() == QLatin1String("true");
}

std::optional<SupportChatMessage> readChatMessage(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QString id = chatText(lookup(object, "message_id", "messageId"));
    // A message without a usable id is dropped. The id is stored untrimmed, so code that looks
    // messages up by id has to trim it, as merge and the snapshot index do.
    if (id.trimmed().isEmpty())
        return std::nullopt;
    SupportChatMessage message;
    message.set_message_id(id.toStdString());
    message.set_ticket_id(chatText(lookup(object, "ticket_id", "ticketId")).toStdString());
    message.set_author_type(chatText(lookup(object, "author_type", "authorType")).toStdString());
    message.set_body(chatText(lookup(object, "body")).toStdString());
    message.set_source(chatText(lookup(object, "source")).toStdString());
    message.set_delivery_state(chatText(lookup(object, "delivery_state", "deliveryState")).toStdString());
    message.set_delivered_at_unix(chatInteger(lookup(object, "delivered_at_unix", "deliveredAtUnix")));
    message.set_read_at_unix(chatInteger(lookup(object, "read_at_unix", "readAtUnix")));
    message.set_created_at_unix(chatInteger(lookup(object, "created_at_unix", "createdAtUnix")));
    return message;
}

// Prefers the readable message and falls back to the error code; the result is empty when the
// frame has neither.
QString chatFrameErrorText(const QJsonObject &frame)
{
    const QString message = chatText(frame.value(QLatin1String("message"))).trimmed();
    if (!message.isEmpty())
        return message;
    return chatText(frame.value(QLatin1String("error_code"))).trimmed();
}

QByteArray chatJoinFrame() { return QByteArrayLiteral(R"({"type":"join","page_size":100,"page":1,"mark_read":true})"); }

// The three texts pass through jsonString, so quotes or line breaks in them cannot break the
// frame. Body hi, id app-5 and language en give
// {"type":"message","body":"hi","client_message_id":"app-5","locale":"en"}.
QByteArray chatMessageFrame(const QString &body, const QString &clientMessageId, const QString &languageCode)
{
    return QByteArrayLiteral(R"({"type":"message","body":)") + jsonString(body)
        + QByteArrayLiteral(R"(,"client_message_id":)") + jsonString(clientMessageId)
        + QByteArrayLiteral(R"(,"locale":)") + jsonString(languageCode) + '}';
}

// ---- SupportChatSocket ----

QCoro::Task<std::unique_ptr<SupportChatSocket>> SupportChatSocket::open(QUrl url, BackendApi *api,
                                                                        std::chrono::milliseconds readyLimit)
{
    co_await api->ensureTokensLoaded();
    // A missing token and a blank one both end as a session error, before any socket exists that
    // would need cleaning up.
    const QString token = api->accessToken().value_or(QString()).trimmed();
    if (token.isEmpty())
        throw SupportChatSessionError();
    // The token rides in the handshake: never over plain text off this machine.
    if (!isAllowedSupportChatUrl(url))
        throw StateError(QStringLiteral("support chat address must be wss, or ws to a loopback host"));

    auto *socket = new QWebSocket();
    auto ready = SharedResult<void>::create();
    // Both handlers are connected before open is called, so neither outcome can be missed. They
    // hold the shared result by value, which keeps it alive as long as the connections.
    const QMetaObject::Connection onConnected =
        QObject::connect(socket, &QWebSocket::connected, socket, [ready] { ready->complete(); });
    const QMetaObject::Connection onError =
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket, [ready, socket] {
            ready->fail(std::make_exception_ptr(
                TypedException(QStringLiteral("WebSocketChannelException"), socket->errorString())));
        });
    QNetworkRequest request(url);
    request.setRawHeader("authorization", QByteArrayLiteral("Bearer ") + token.toUtf8());
    socket->open(request);

    // The exception is kept rather than handled in the catch, so that the disconnects below run
    // for success and failure alike.
    std::exception_ptr failure;
    try {
        co_await withTimeout(awaitResult(ready), readyLimit, kDidNotRespond);
    } catch (...) {
        failure = std::current_exception();
    }
    // From here the wrapper's own handlers take over; on failure, the abort below can no longer
    // report into the result.
    QObject::disconnect(onConnected);
    QObject::disconnect(onError);
    if (failure) {
        // Ends the inner wait of a time-out.
        ready->fail(failure);
        socket->abort();
        // Until the wrapper is built nobody else owns the socket, so the failure path has to
        // dispose of it. Deletion waits for the event loop, in case this code was resumed from one
        // of the socket's signals.
        socket->deleteLater();
        std::rethrow_exception(failure);
    }
    co_return std::unique_ptr<SupportChatSocket>(new SupportChatSocket(socket));
}

SupportChatSocket::SupportChatSocket(QWebSocket *socket) : m_socket(socket)
{
    // The wrapper takes ownership, so the QWebSocket is destroyed together with it.
    m_socket->setParent(this);
    // Text frames arrive as a decoded QString and need no UTF-8 check; binary frames are raw bytes
    // and do.
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { deliver(text.toUtf8(), false); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray &bytes) { deliver(bytes, true); });
    // The peer closing the connection is its end, not an error.
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                if (error != QAbstractSocket::RemoteHostClosedError)
                    emit errorEvent(SupportChatError::connection, m_socket->errorString());
            });
    connect(m_socket, &QWebSocket::disconnected, this, &SupportChatSocket::end);
}

SupportChatSocket::~SupportChatSocket()
{
    // Signals are cut first, so the abort cannot call back into a half-destroyed object.
    // Destruction therefore emits no ended signal.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void SupportChatSocket::deliver(const QByteArray &utf8, bool checkUtf8)
{
    if (checkUtf8) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(utf8);
        if (decoder.hasError()) {
            emit errorEvent(SupportChatError::unreadableFrame, QStringLiteral("FormatException: Invalid UTF-8 byte"));
            return;
        }
    }
    // Wrapped in an array so that any JSON value parses; only objects are delivered.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + utf8 + ']', &error);
    // The size check catches input that parses only because of the brackets: an empty frame
    // becomes [] with no element, and 1,2 becomes an array of two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        emit errorEvent(SupportChatError::unreadableFrame,
                        QStringLiteral("FormatException: ")
                            + (error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not one JSON value")));
        return;
    }
    const QJsonValue value = document.array().first();
    // A valid value of another kind, such as 5 or "hi", is dropped without an error event.
    if (value.isObject())
        emit frameReceived(value.toObject());
}

void SupportChatSocket::send(const QByteArray &frame) { m_socket->sendTextMessage(QString::fromUtf8(frame)); }

void SupportChatSocket::close()
{
    // The socket's own signals are cut, so ended is emitted by the direct call below, before close
    // returns, and not again when the disconnect completes.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->close();
    end();
}

void SupportChatSocket::end()
{
    // Keeps ended to one emission per socket, whichever of close and the peer's disconnect comes
    // first.
    if (m_ended)
        return;
    m_ended = true;
    emit ended();
}

// ---- SupportChatController ----

SupportChatController::SupportChatController(SupportChatOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    if (!m_options.api)
        m_options.api = &BackendApi::instance();
    if (m_options.url.isEmpty()) {
        try {
            m_options.url = supportChatUrl();
        } catch (...) {
            // Construction goes on without an address. The URL stays empty, fails the check in
            // SupportChatSocket::open, and so shows up later as the error of a join or send.
            logError(QStringLiteral("⚠️ Support chat address refused: "), std::current_exception());
        }
    }
    if (!m_options.nowMicros)
        m_options.nowMicros = epochMicros;
}

SupportChatController::~SupportChatController() { dispose(); }

void SupportChatController::notify()
{
    if (!m_disposed)
        emit changed();
}

QCoro::Task<> SupportChatController::connectSocket()
{
    // Operations share one live socket; a new one is opened only after the last has ended.
    if (m_socket)
        co_return;
    if (m_disposed)
        throw StateError(QStringLiteral("support chat is closed"));
    // Every operation that finds no socket shares the one opening under way.
    QCoro::Task<> opening = m_opening.run([this] { return openSocket(); });
    // No member is touched after this await, since the controller may be gone when it resumes.
    co_await std::move(opening);
}

QCoro::Task<> SupportChatController::openSocket()
{
    QPointer<SupportChatController> self(this);
    std::unique_ptr<SupportChatSocket> socket =
        co_await SupportChatSocket::open(m_options.url, m_options.api, m_options.timings.ready);
    // Gone meanwhile: the socket closes with its owner here.
    if (!self)
        throw StateError(QStringLiteral("support chat is closed"));
    // dispose found no socket to close while this one was still opening, so it is closed here. The
    // exception tells the waiting join or send that no connection came about.
    if (m_disposed) {
        socket->close();
        throw StateError(QStringLiteral("support chat is closed"));
    }
    adopt(std::move(socket));
}

void SupportChatController::adopt(std::unique_ptr<SupportChatSocket> socket)
{
    m_socket = std::move(socket);
    connect(m_socket.get(), &SupportChatSocket::frameReceived, this, &SupportChatController::onFrame);
    connect(m_socket.get(), &SupportChatSocket::errorEvent, this, &SupportChatController::onSocketError);
    connect(m_socket.get(), &SupportChatSocket::ended, this, &SupportChatController::onSocketEnd);
}

QCoro::Task<> SupportChatController::join()
{
    if (m_disposed)
        co_return;
    // A second caller waits for the join under way instead of sending another frame. It learns the
    // outcome from the error state, as the task carries no result.
    if (m_joining) {
        if (auto pending = m_pendingJoin)
            co_await pending->wait();
        co_return;
    }
    QPointer<SupportChatController> self(this);
    m_joining = true;
    clearError();
    auto pending = SharedResult<void>::create();
    // Registered before connecting, so that a socket failure, the end of the connection or dispose
    // can release the wait at any point from here on.
    m_pendingJoin = pending;
    notify();

    std::optional<std::pair<SupportChatError, QString>> failure;
    try {
        co_await connectSocket();
        if (!self)
            co_return;
        // The socket may have ended before this resumed. In that case the pending result was
        // completed along with it, and the wait below ends at once.
        if (m_socket)
            m_socket->send(chatJoinFrame());
        // A refusal by the server also completes the wait normally: onFrame has recorded the error
        // by then, so failure stays empty and does not overwrite it.
        co_await withTimeout(awaitResult(pending), m_options.timings.join, kDidNotRespond);
    } catch (const TimeoutException &) {
        failure = {SupportChatError::notResponding, kDidNotRespond};
    } catch (const SupportChatSessionError &error) {
        failure = {SupportChatError::noSession, error.textForm()};
    } catch (...) {
        failure = {SupportChatError::connection, textFormOf(std::current_exception())};
    }
    // Ends the inner wait of a time-out; a late snapshot still replaces the messages.
    pending->complete();
    // Both checks are needed: the pointer covers a destroyed controller, the flag one that was
    // disposed but still exists, including while its destructor runs.
    if (!self || m_disposed)
        co_return;
    if (failure)
        setError(failure->first, failure->second);
    if (m_pendingJoin == pending)
        m_pendingJoin.reset();
    m_joining = false;
    notify();
}

// Sends one message and returns true only once the server has acknowledged it. Blank text, a send
// already under way or a disposed controller gives false at once, with the error state untouched.
QCoro::Task<bool> SupportChatController::send(QString body, QString languageCode)
{
    const QString text = body.trimmed();
    if (text.isEmpty() || m_sending || m_disposed)
        co_return false;
    QPointer<SupportChatController> self(this);
    m_sending = true;
    clearError();
    // The id travels as client_message_id and comes back in the reply, which is how resolveSend
    // finds this call. A clock value of 5 gives "app-5".
    const QString id = QStringLiteral("app-") + QString::number(m_options.nowMicros());
    auto completion = SharedResult<bool>::create();
    m_pendingSends.insert(id, completion);
    notify();

    bool accepted = false;
    std::optional<std::pair<SupportChatError, QString>> failure;
    try {
        co_await connectSocket();
        if (!self)
            co_return false;
        // When the socket ended, the completion was already set to false, and waiting on it would
        // return false with no error. Throwing gives the user a reason.
        if (!m_socket)
            throw StateError(QStringLiteral("support chat connection closed"));
        m_socket->send(chatMessageFrame(text, id, languageCode));
        accepted = co_await withTimeout(awaitResult(completion), m_options.timings.acknowledgement, kDidNotAcknowledge);
    } catch (const TimeoutException &) {
        failure = {SupportChatError::notAcknowledged, kDidNotAcknowledge};
    } catch (const SupportChatSessionError &error) {
        failure = {SupportChatError::noSession, error.textForm()};
    } catch (...) {
        failure = {SupportChatError::connection, textFormOf(std::current_exception())};
    }
    // The answer has already been read into accepted; this releases an inner wait still hanging
    // after a time-out.
    completion->complete(false);
    if (!self)
        co_return false;
    if (failure) {
        // With the entry gone, a late acknowledgement finds nothing to resolve, although its
        // message is still merged into the list.
        m_pendingSends.remove(id);
        accepted = false;
        if (!m_disposed)
            setError(failure->first, failure->second);
    }
    m_sending = false;
    notify();
    co_return accepted;
}

void SupportChatController::dispose()
{
    if (m_disposed)
        return;
    // Set before the waits are released, so that coroutines resumed by the next two calls see it
    // and notify stays silent.
    m_disposed = true;
    completeJoin();
    failAllSends();
    if (m_socket) {
        // Cut before closing, or the ended signal would run onSocketEnd in the middle of dispose.
        // Release and deleteLater let the socket outlive a signal handler that may have led here.
        disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->close();
        m_socket.release()->deleteLater();
    }
}

void SupportChatController::completeJoin()
{
    if (m_pendingJoin)
        m_pendingJoin->complete();
}

void SupportChatController::resolveSend(const QString &id, bool accepted)
{
    if (id.isEmpty())
        return;
    // Taking the entry out makes the first answer count; a repeated or unknown id yields an empty
    // pointer and is ignored.
    if (auto completion = m_pendingSends.take(id))
        completion->complete(accepted);
}

void SupportChatController::failAllSends()
{
    // The map is emptied before any completion, because a resumed send may remove its own entry,
    // which must not happen to the container being walked.
    const auto pending = std::exchange(m_pendingSends, {});
    for (const auto &completion : pending)
        completion->complete(false);
}

void SupportChatController::clearError()
{
    m_errorText.reset();
    m_errorKind = SupportChatError::none;
}

void SupportChatController::setError(SupportChatError kind, QString text)
{
    // The user reads a plain sentence for these; the detail stays here.
    if (kind == SupportChatError::connection || kind == SupportChatError::unreadableFrame)
        logLine(QStringLiteral("⚠️ Support chat failed: ") + text);
    m_errorText = std::move(text);
    m_errorKind = kind;
}

// One message in place or at the end, through the id index: a burst of
// frames costs each frame the same, whatever the length of the conversation.
// The list changes in place only where no reader holds it (copy on write).
void SupportChatController::merge(const SupportChatMessage &message)
{
    const QString id = QString::fromStdString(message.message_id()).trimmed();
    if (!id.isEmpty()) {
        // The index maps a trimmed id to its row, so a repeated id replaces that row and keeps its
        // place. A message with a blank id is not indexed and is appended below.
        if (const auto found = m_rowOfId.constFind(id); found != m_rowOfId.cend()) {
            m_messages[*found] = message;
            emit messageMerged(*found, false);
            return;
        }
        // The size before appending is the row the message will get: with three messages held, the
        // new one is row 3.
        m_rowOfId.insert(id, m_messages.size());
    }
    m_messages.append(message);
    emit messageMerged(m_messages.size() - 1, true);
}

// Applies one server frame by its type, compared in lower case; an unknown type changes nothing
// and notifies nobody. Errors are recorded before waits are released, so a resumed join or send
// finds the state already settled.
void SupportChatController::onFrame(const QJsonObject &frame)
{
    if (m_disposed)
        return;
    const QString type = chatText(frame.value(QLatin1String("type"))).toLower();
    const QString clientId = chatText(frame.value(QLatin1String("client_message_id")));
    if (type == QLatin1String("snapshot")) {
        // A failed snapshot leaves the current messages in place, while a successful one without a
        // message list empties the conversation.
        if (chatSuccess(frame)) {
            QList<SupportChatMessage> next;
            const QJsonValue list = frame.value(QLatin1String("messages"));
            if (list.isArray()) {
                for (const QJsonValue &entry : list.toArray()) {
                    if (auto message = readChatMessage(entry))
                        next.append(*message);
                }
            }
            QList<SupportChatMessage> previous = std::exchange(m_messages, std::move(next));
            m_rowOfId.clear();
            for (qsizetype row = 0; row < m_messages.size(); ++row) {
                const QString id = QString::fromStdString(m_messages.at(row).message_id()).trimmed();
                // For a duplicate id the first row stays in the index, so a later merge updates
                // that one.
                if (!m_rowOfId.contains(id))
                    m_rowOfId.insert(id, row);
            }
            clearError();
            // The list and its index are both complete before the signal; listeners get the old
            // list to compare with the new one.
            emit messagesReplaced(previous);
        } else {
            setError(SupportChatError::server, chatFrameErrorText(frame));
        }
        completeJoin();
        notify();
    } else if (type == QLatin1String("message")) {
        const bool success = chatSuccess(frame);
        if (success) {
            if (auto message = readChatMessage(frame.value(QLatin1String("support_message"))))
                merge(*message);
            clearError();
        } else {
            setError(SupportChatError::server, chatFrameErrorText(frame));
        }
        // Resolved after the merge, so the sent message is in the list when send returns. Messages
        // from others carry no matching id and resolve nothing.
        resolveSend(clientId, success);
        notify();
    } else if (type == QLatin1String("error")) {
        setError(SupportChatError::server, chatFrameErrorText(frame));
        // Only the send named by the frame fails here, whereas a pending join is released by any
        // error frame.
        resolveSend(clientId, false);
        completeJoin();
        notify();
    }
}

// Releases all waits but keeps m_socket, which onSocketEnd lets go of once the connection has
// ended.
void SupportChatController::onSocketError(SupportChatError kind, const QString &text)
{
    setError(kind, text);
    completeJoin();
    failAllSends();
    notify();
}

void SupportChatController::onSocketEnd()
{
    // Called from the socket's own signal: it goes later.
    if (m_socket) {
        disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket.release()->deleteLater();
    }
    // With m_socket now empty, the next join or send opens a new connection. The end itself sets
    // no error; pending sends simply come back false.
    completeJoin();
    failAllSends();
    notify();
}

} // namespace tavin
