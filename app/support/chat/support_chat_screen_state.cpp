#include "support/chat/support_chat_screen_state.h"

#include "core/screen_services.h"
#include "settings/app_localizations.h"

#include <QPointer>
#include <QVariantMap>

namespace tavin {

SupportChatScreenState::SupportChatScreenState(QObject *parent)
    : SupportChatScreenState(ScreenServices<SupportChatServices>::make(), parent)
{
}

SupportChatScreenState::SupportChatScreenState(SupportChatServices services, QObject *parent)
    : QObject(parent),
      m_controller(new SupportChatController({services.api, services.url, services.timings, {}}, this))
{
    connect(m_controller, &SupportChatController::changed, this, &SupportChatScreenState::onControllerChanged);
    spawnLogged(m_controller->join(), QStringLiteral("Support chat join"));
}

SupportChatScreenState::~SupportChatScreenState()
{
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->dispose();
}

void SupportChatScreenState::onControllerChanged()
{
    QVariantList list;
    for (const SupportChatMessage &message : m_controller->messages()) {
        const QString author = QString::fromStdString(message.author_type()).trimmed().toLower();
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(message.message_id())},
                                {QStringLiteral("body"), QString::fromStdString(message.body())},
                                {QStringLiteral("own"), author == QLatin1String("user")}});
    }
    if (list != m_messages) {
        m_messages = std::move(list);
        emit messagesChanged();
    }
    emit changed();
}

QString SupportChatScreenState::mode() const
{
    if (!m_controller->messages().isEmpty())
        return QStringLiteral("list");
    return m_controller->isJoining() ? QStringLiteral("loading") : QStringLiteral("intro");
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

QCoro::Task<bool> SupportChatScreenState::sendMessageTask(QString text)
{
    QPointer<SupportChatScreenState> self(this);
    // The language of the texts the screen shows.
    const QString language = currentAppLocalizations().localeName();
    const bool accepted = co_await m_controller->send(text, language);
    if (self && accepted)
        emit messageAccepted();
    co_return accepted;
}

} // namespace tavin
