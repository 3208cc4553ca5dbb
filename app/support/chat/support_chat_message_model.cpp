/*
 * Presents the controller's messages as list rows, reading each cell from the controller on
 * demand. The controller changes its list before it signals, so m_rows keeps the old count until a
 * begin/end pair here moves it. A snapshot is compared row by row with the list before it, while a
 * single merged message touches one row.
 */
#include "support/chat/support_chat_message_model.h"

namespace tavin {

bool isOwnChatMessage(const SupportChatMessage &message)
{
    return QString::fromStdString(message.author_type()).trimmed().toLower() == QLatin1String("user");
}

namespace {

// What a row shows; a message that differs elsewhere is the same row.
bool sameRow(const SupportChatMessage &a, const SupportChatMessage &b)
{
    // Ownness is compared, not the raw author type, so "user" turning into "USER" is no change.
    return a.message_id() == b.message_id() && a.body() == b.body() && isOwnChatMessage(a) == isOwnChatMessage(b);
}

} // namespace

SupportChatMessageModel::SupportChatMessageModel(const SupportChatController *controller, QObject *parent)
    : QAbstractListModel(parent), m_controller(controller), m_rows(int(controller->messageCount()))
{
    connect(controller, &SupportChatController::messagesReplaced, this, &SupportChatMessageModel::onReplaced);
    connect(controller, &SupportChatController::messageMerged, this, &SupportChatMessageModel::onMerged);
}

int SupportChatMessageModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant SupportChatMessageModel::data(const QModelIndex &index, int role) const
{
    // After a shorter snapshot the views may still ask for rows the controller has dropped, so
    // both counts bound the read.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= m_controller->messageCount())
        return {};
    const SupportChatMessage &message = m_controller->messageAt(index.row());
    switch (role) {
    case MessageIdRole: return QString::fromStdString(message.message_id());
    case Qt::DisplayRole:
    case BodyRole: return QString::fromStdString(message.body());
    case OwnRole: return isOwnChatMessage(message);
    }
    return {};
}

QHash<int, QByteArray> SupportChatMessageModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {BodyRole, "body"}, {OwnRole, "own"}};
}

void SupportChatMessageModel::onReplaced(const QList<SupportChatMessage> &previous)
{
    const int count = int(m_controller->messageCount());
    // Rows both lists hold: only those that show something else change.
    const int common = std::min({count, m_rows, int(previous.size())});
    int first = -1;
    int last = -1;
    for (int row = 0; row < common; ++row) {
        if (!sameRow(previous.at(row), m_controller->messageAt(row))) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // One range spans the first to the last difference: changes in rows 1 and 4 also refresh 2 and
    // 3.
    if (first >= 0)
        emit dataChanged(index(first), index(last));
    // Length changes are taken at the tail: going from 5 rows to 3 removes rows 3 and 4.
    if (count < m_rows) {
        beginRemoveRows({}, count, m_rows - 1);
        m_rows = count;
        endRemoveRows();
    } else if (count > m_rows) {
        beginInsertRows({}, m_rows, count - 1);
        m_rows = count;
        endInsertRows();
    }
}

void SupportChatMessageModel::onMerged(qsizetype row, bool appended)
{
    // With 3 rows known, an append at row 3 is an insert; a row below m_rows only refreshes.
    if (appended && row == m_rows) {
        beginInsertRows({}, m_rows, m_rows);
        ++m_rows;
        endInsertRows();
    } else if (row < m_rows) {
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

} // namespace tavin
