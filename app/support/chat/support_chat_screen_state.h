#pragma once

// The support chat page's state: owns one SupportChatController while the
// page is shown, joins at once, and disposes it when the page goes (which
// closes the connection). QML makes it over ScreenServices<SupportChatServices>.

#include "support/chat/support_chat.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavin {

struct SupportChatServices {
    // Null: the process-wide BackendApi.
    BackendApi *api = nullptr;
    // Empty: the build's chat address.
    QUrl url;
    SupportChatTimings timings;
};

class SupportChatScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // Trimmed; empty without an error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{id, body, own}] in display order; announced only when it differs, so
    // the list's delegates are not rebuilt when only the flags change.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    // "loading" (joining, nothing shown yet), "list" or "intro".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)

public:
    explicit SupportChatScreenState(QObject *parent = nullptr);
    explicit SupportChatScreenState(SupportChatServices services, QObject *parent = nullptr);
    ~SupportChatScreenState() override;

    bool joining() const { return m_controller->isJoining(); }
    bool sending() const { return m_controller->isSending(); }
    QString errorText() const { return m_controller->errorText().value_or(QString()).trimmed(); }
    QVariantList messages() const { return m_messages; }
    QString mode() const;
    SupportChatController &controller() { return *m_controller; }

    // The refresh button: joins again (ignored while a join runs).
    Q_INVOKABLE void refresh();
    // The composer's send: the text as typed; messageAccepted when the server took it.
    Q_INVOKABLE void sendMessage(const QString &text);
    QCoro::Task<bool> sendMessageTask(QString text);

signals:
    void changed();
    void messagesChanged();
    // The field may be cleared.
    void messageAccepted();

private:
    void onControllerChanged();

    SupportChatController *m_controller;
    QVariantList m_messages;
};

} // namespace tavin
