/*
 * Holds the chat screen's state: it builds the controller and the list model over it, joins at
 * once, and on each controller change brings its own joining, sending, error and mode values up to
 * date. Messages from the other side also take a second path, through a zero-delay timer, to
 * become the arrival text. Sending runs as a coroutine that signals only when the message was
 * accepted.
 */
#include "support/chat/support_chat_screen_state.h"

#include "core/changed_value.h"
#include "core/screen_services.h"
#include "settings/app_localizations.h"
#include "settings/appearance_settings.h"
#include "support/support_texts.h"

#include <QPointer>
#include <QTimer>

namespace tavin {

namespace {

// The notice's text: the server's own as sent, the chat's fixed texts in the
// language of the moment, a plain sentence for a failure inside the connection.
LiveText shownError(const SupportChatController &controller)
{
    switch (controller.errorKind()) {
    case SupportChatError::none: return {};
    case SupportChatError::server: return LiveText(controller.errorText().value_or(QString()).trimmed());
    case SupportChatError::notResponding: return LiveText(support_texts::chatDidNotRespond);
    case SupportChatError::notAcknowledged: return LiveText(support_texts::chatDidNotAcknowledge);
    case SupportChatError::noSession: return LiveText(support_texts::chatNeedsSession);
    case SupportChatError::connection: return LiveText(support_texts::chatConnectionFailed);
    case SupportChatError::unreadableFrame: return LiveText(support_texts::chatUnreadableFrame);
    }
    return {};
}

} // namespace

SupportChatScreenState::SupportChatScreenState(QObject *parent)
    : SupportChatScreenState(ScreenServices<SupportChatServices>::make(), parent)
{
}

// The model connects to messageMerged in its own constructor, ahead of the connection below, so a
// new row is already in the list when noteArrival runs.
SupportChatScreenState::SupportChatScreenState(SupportChatServices services, QObject *parent)
    : QObject(parent),
      m_controller(new SupportChatController({services.api, services.url, services.timings, {}}, this)),
      m_model(new SupportChatMessageModel(m_controller, this))
{
    connect(m_controller, &SupportChatController::changed, this, &SupportChatScreenState::onControllerChanged);
    connect(m_controller, &SupportChatController::messageMerged, this, &SupportChatScreenState::noteArrival);
    // A language switch changes no controller state, so the error text is worked out again here.
    onLanguageChange(this, [this] { showError(); });
    onControllerChanged();
    spawnLogged(m_controller->join(), QStringLiteral("Support chat join"));
}

SupportChatScreenState::~SupportChatScreenState()
{
    // Disconnecting first keeps anything dispose() sets off from reaching a half-destroyed object.
    // The controller is a child, so it still exists here and is deleted later by the QObject
    // destructor.
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->dispose();
}

void SupportChatScreenState::onControllerChanged()
{
    setIfChanged(this, m_joining, m_controller->isJoining(), &SupportChatScreenState::joiningChanged);
    setIfChanged(this, m_sending, m_controller->isSending(), &SupportChatScreenState::sendingChanged);
    m_error.assign(shownError(*m_controller));
    showError();
    // Messages outrank joining: a repeated join with messages on screen keeps "list", and
    // "loading" shows only while there are none.
    const QString mode = m_controller->messageCount() > 0 ? QStringLiteral("list")
        : m_controller->isJoining()                       ? QStringLiteral("loading")
                                                          : QStringLiteral("intro");
    setIfChanged(this, m_mode, mode, &SupportChatScreenState::modeChanged);
    emit updated();
}

void SupportChatScreenState::showError()
{
    setIfChanged(this, m_errorText, m_error.text(), &SupportChatScreenState::errorTextChanged);
}

void SupportChatScreenState::noteArrival(qsizetype row, bool appended)
{
    if (!appended)
        return;
    const SupportChatMessage &message = m_controller->messageAt(row);
    // The user's own message is not read back: they just wrote it.
    if (isOwnChatMessage(message))
        return;
    // Read before the text is overwritten, so a second arrival replaces the waiting text without
    // starting another timer.
    const bool scheduled = m_pendingArrival.has_value();
    m_pendingArrival = support_texts::messageFromSupport.current().arg(QString::fromStdString(message.body()));
    // The frames of one read come in one go: the newest of them is announced.
    if (!scheduled)
        QTimer::singleShot(0, this, &SupportChatScreenState::announceArrival);
}

void SupportChatScreenState::announceArrival()
{
    QString next = m_pendingArrival.value_or(QString());
    // Cleared before any signal goes out, so an arrival noted by a handler schedules its own
    // timer.
    m_pendingArrival.reset();
    if (next.isEmpty())
        return;
    // The same text twice in a row would count as no change, so it is emptied first and
    // arrivalChanged fires again.
    if (next == m_arrival)
        setIfChanged(this, m_arrival, QString(), &SupportChatScreenState::arrivalChanged);
    setIfChanged(this, m_arrival, std::move(next), &SupportChatScreenState::arrivalChanged);
}

void SupportChatScreenState::refresh()
{
    if (!m_controller->isJoining())
        spawnLogged(m_controller->join(), QStringLiteral("Support chat join"));
}

void SupportChatScreenState::sendMessage(const QString &text)
{
    spawnLogged(sendMessageTask(text), QStringLiteral("Support chat send"));
}

// The text is taken by value because the coroutine outlives the reference passed to sendMessage.
QCoro::Task<bool> SupportChatScreenState::sendMessageTask(QString text)
{
    // The destructor's dispose() completes pending sends, so the wait below may end when this
    // object is gone; members are touched only after checking self.
    QPointer<SupportChatScreenState> self(this);
    // The language of the texts the screen shows.
    const QString language = currentAppLocalizations().localeName();
    const bool accepted = co_await m_controller->send(text, language);
    if (self && accepted)
        emit messageAccepted();
    co_return accepted;
}

} // namespace tavin
