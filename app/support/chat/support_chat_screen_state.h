#pragma once

// The support chat page's state: owns one SupportChatController while the
// page is shown, joins at once, and disposes it when the page goes (which
// closes the connection). QML makes it over ScreenServices<SupportChatServices>.

#include "settings/live_text.h"
#include "support/chat/support_chat.h"
#include "support/chat/support_chat_message_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
    Q_PROPERTY(bool joining READ joining NOTIFY joiningChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The failure as the notice shows it, in the language of the moment;
    // empty without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The conversation, rows {messageId, body, own}, announced row by row.
    Q_PROPERTY(QAbstractItemModel *messages READ messages CONSTANT)
    // "loading" (joining, nothing shown yet), "list" or "intro".
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    // The newest message that arrived while the page is open ("Support: …",
    // "You: …" for an own message the server took), for a screen reader to
    // announce once: never one a snapshot brought (the history), and one per
    // burst of frames handled together. Empty until one arrives; it goes
    // through empty when the same words arrive again, so each is announced.
    Q_PROPERTY(QString arrival READ arrival NOTIFY arrivalChanged)

public:
    explicit SupportChatScreenState(QObject *parent = nullptr);
    explicit SupportChatScreenState(SupportChatServices services, QObject *parent = nullptr);
    ~SupportChatScreenState() override;

    bool joining() const { return m_joining; }
    bool sending() const { return m_sending; }
    QString errorText() const { return m_errorText; }
    SupportChatMessageModel *messages() const { return m_model; }
    QString mode() const { return m_mode; }
    QString arrival() const { return m_arrival; }
    SupportChatController &controller() { return *m_controller; }

    // The refresh button: joins again (ignored while a join runs).
    Q_INVOKABLE void refresh();
    // The composer's send: the text as typed; messageAccepted when the server took it.
    Q_INVOKABLE void sendMessage(const QString &text);
    QCoro::Task<bool> sendMessageTask(QString text);

signals:
    void joiningChanged();
    void sendingChanged();
    void errorTextChanged();
    void modeChanged();
    void arrivalChanged();
    // Every change of the controller: the screen scrolls to the end after the next frame.
    void updated();
    // The field may be cleared.
    void messageAccepted();

private:
    void onControllerChanged();
    void showError();
    void noteArrival(qsizetype row, bool appended);
    void announceArrival();

    SupportChatController *m_controller;
    SupportChatMessageModel *m_model;
    bool m_joining = false;
    bool m_sending = false;
    LiveText m_error;
    QString m_errorText;
    QString m_mode;
    QString m_arrival;
    // The arrival waiting for the end of the current burst.
    std::optional<QString> m_pendingArrival;
};

} // namespace tavin
