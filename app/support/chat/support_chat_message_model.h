#pragma once

// The chat screen's list model: rows read from the controller's messages (the
// model keeps no copy) and announced as the controller changes them, so a
// view adds a row for an appended message and remakes only a row that changed,
// never the whole list.

#include "support/chat/support_chat.h"

#include <QAbstractListModel>

namespace tavin {

class SupportChatMessageModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, BodyRole, OwnRole };

    explicit SupportChatMessageModel(const SupportChatController *controller, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void onReplaced(const QList<SupportChatMessage> &previous);
    void onMerged(qsizetype row, bool appended);

    const SupportChatController *m_controller;
    // The rows the views know of; the controller's list may be ahead of it
    // for the moment between its change and the announcement.
    int m_rows = 0;
};

// Own messages are those whose author type, trimmed and lower-cased, is "user".
bool isOwnChatMessage(const SupportChatMessage &message);

} // namespace tavin
